#pragma once

// The C interface of the declension library (libpadeg.so, PADEG.DLL on Windows). The program binds
// both functions by name at run time; texts are zero-terminated Windows-1251.

#include <stdint.h>

#if defined(_WIN32)
// On Windows the module-definition file padeg.def names the exports, which also keeps them free of
// the decoration __stdcall would add on 32-bit builds.
#define PADEG_CALL __stdcall
#define PADEG_EXPORT
#else
#define PADEG_CALL
#define PADEG_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Result codes of GetFIOPadegFSAS.
enum {
    PADEG_OK = 0,
    PADEG_BAD_CASE = -1,
    // -2 (invalid gender) belongs to the contract but is never returned: this function finds the
    // gender itself and declines by the gender-neutral rules when it cannot tell.
    PADEG_BAD_GENDER = -2,
    PADEG_BUFFER_TOO_SMALL = -3,
    PADEG_BAD_ARGUMENT = -4, // a null pointer or a negative capacity
    PADEG_FAILURE = -5       // out of memory
};

// 1 masculine, 2 feminine, 0 when the text does not tell (also for an empty or null text).
// Takes a full name "Surname Name Patronymic" or a single name part of any kind.
PADEG_EXPORT int32_t PADEG_CALL GetSex(const char *name);

// Writes the full name "Surname Name Patronymic" in the case (1 nominative .. 6 prepositional) to
// buffer. *length is the capacity in bytes on entry and the length of the result, without its
// terminating zero, on return. The result and its terminating zero must fit in the capacity,
// otherwise PADEG_BUFFER_TOO_SMALL is returned, nothing is written and *length is set to the
// capacity needed. An empty name gives PADEG_OK and an empty result.
PADEG_EXPORT int32_t PADEG_CALL GetFIOPadegFSAS(const char *fullName, int32_t grammaticalCase, char *buffer,
                                                int32_t *length);

#ifdef __cplusplus
}
#endif
