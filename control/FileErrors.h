#pragma once

// Why a file could not be read or written, in the user's words (the system's own after
// "Подробности:"): for the windows that save a file of their own.
#include "RegularFile.h"
