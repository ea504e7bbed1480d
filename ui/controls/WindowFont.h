#pragma once

#include <QString>

namespace quorvan {

// The windows are laid out for Tahoma 8 pt. Windows has it; elsewhere the metric-compatible
// copies of the Wine project (Debian's fonts-wine) stand in, registered from beside the program or
// from the package's own folder, which the system's font configuration does not read.
// Returns true when Tahoma is what the windows now use; otherwise the system font stays.
bool UseWindowFont();

// Where a Tahoma file may be found, in order of preference.
QStringList WindowFontFolders();

// Qt's own texts (file dialogs, standard buttons, context menus) in Russian: from beside the
// program, else from Qt's translations folder. Nothing changes when neither has them.
void LoadQtRussianTranslation();

} // namespace quorvan
