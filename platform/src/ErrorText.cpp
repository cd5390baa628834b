/*
 * Turns errno values into German sentences for the user, and frames one with the folder it
 * concerns.
 */
#include "platform/ErrorText.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

std::string ErrorText::german(int error)
{
    switch (error) {
    // 0 stands for a failure that came without an errno.
    case 0: return "Unbekannter Fehler";
    case ENOSPC: return "Auf dem Datenträger ist kein Speicherplatz mehr verfügbar";
    case EDQUOT: return "Das Speicherkontingent auf dem Datenträger ist erschöpft";
    case EIO: return "Ein-/Ausgabefehler";
    // EACCES and EPERM share one text, so the user sees no difference between them.
    case EACCES:
    case EPERM: return "Keine Berechtigung";
    case EROFS: return "Der Datenträger ist nur lesbar eingebunden";
    case ENOENT: return "Die Datei oder der Ordner ist nicht vorhanden";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Ordner";
    case EISDIR: return "Dort steht ein Ordner";
    case EEXIST: return "Das Ziel existiert bereits";
    case ENOTEMPTY: return "Der Ordner ist nicht leer";
    case ENAMETOOLONG: return "Der Pfad ist zu lang";
    case EBUSY: return "Die Datei oder der Ordner wird gerade verwendet";
    // Every file call of the program's own opens a link's place without following it.
    case ELOOP: return "Dort steht eine symbolische Verknüpfung, der nicht gefolgt wird";
    case EFBIG: return "Die Datei ist zu groß";
    case ENOTSUP: return "Die Operation wird nicht unterstützt";
    case EMFILE:
    case ENFILE: return "Zu viele offene Dateien";
    default: break;
    }
    // strerror_r in its GNU form: the text may live in the buffer or elsewhere.
    char buffer[256] = {};
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    // An errno outside the list for which strerror_r gives no text becomes, for example, "Fehler
    // 123".
    return text && *text ? std::string(text) : "Fehler " + std::to_string(error);
}

std::string ErrorText::folderAndCause(const std::string& path, int error)
{
    std::error_code ignored;
    // The error code is ignored, so a path that cannot be examined counts as no folder, and its
    // parent is shown. For example, "/a/b.txt" gives "Ordner: /a", while "/a" itself, if a folder,
    // is shown as it is.
    const std::string folder = std::filesystem::is_directory(path, ignored)
        ? path
        : std::filesystem::path(path).parent_path().string();
    return "Ordner: " + folder + "\nGrund: " + german(error) + ".";
}

} // namespace platform
