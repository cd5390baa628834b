#pragma once
// Qt's own texts (standard buttons, file dialogs, print preview) in German like the program's:
// Qt's translations "qtbase_de" from Qt's translation folder (Debian: qt6-translations-l10n).

namespace platform {

class QtTranslations {
public:
    // Installs the German translator into the running application once; it goes with the
    // application. False without an application or when the translations are not installed
    // (Qt's texts then stay English).
    static bool installGerman();
};

} // namespace platform
