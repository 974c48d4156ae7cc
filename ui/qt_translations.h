#pragma once
// Qt's own texts (context menus, standard buttons and dialogs, tooltips) in Italian, whatever the locale.

namespace velandra::ui {

// Loads Qt's Italian catalogues into the running application; false when none is installed.
// Call it once, before the first window is built.
bool installItalianQtTranslations();

} // namespace velandra::ui
