#pragma once
// The authors' general helpers without state: German date texts,
// the field reader for separators of any length, file listing and search, folder copy, move
// and delete, folder-tree comparison, path splitting and folder browsing.
//
// Strings are UTF-8; dates are platform::DateTime; paths are built with "/" (a trailing "\"
// is accepted where the original cut one). Every operation may be called without an object and
// from any thread (BrowseForFolder runs its dialog on the GUI thread). No operation changes
// the process's working folder, except MoveFolder and DeleteFolder when it lies inside the
// folder they move or delete (see there).

#include "platform/DateTime.h"

#include <string>
#include <string_view>
#include <vector>

class CKel_Standard1 {
public:
    CKel_Standard1() = default;
    virtual ~CKel_Standard1() = default;

    // ---- date and calendar texts ----

    // Month 1-12: long "Januar" ... "Dezember" ("März"), short "Jan." ... "Dez." ("Mrz.",
    // "Mai", "Sept."); true. Other months: false, out unchanged.
    static bool GetMonthName(std::string& out, int month, bool shortForm);
    // Day 1 = Sunday ... 7 = Saturday: long "Sonntag" ... "Samstag", short "So." ... "Sa.";
    // true. Other days: false, out unchanged.
    static bool GetWeekdayName(std::string& out, int day, bool shortForm);
    // Days of the date's month (February by leap year); -1 for an invalid date.
    static int GetDaysInMonth(const platform::DateTime& date);
    // "dd.mm.yyyy" (day and month with two digits, the year as a plain number), e.g.
    // "05.03.2006"; an invalid date gives "". Always true.
    static bool FormatDate(const platform::DateTime& date, std::string& out);
    // The weekday's short name, one blank, then FormatDate: "Mo. 03.04.2006"; an invalid date
    // gives "". Always true.
    static bool FormatDateLong(const platform::DateTime& date, std::string& out);
    // Reads "day.month.year" (fields read like atoi; trailing text and a line end after the
    // year ignored) into date at 00:00:00. False, date unchanged, when a field is missing,
    // day not 1-31, month not 1-12, year negative, or the day does not exist in the years
    // 100..9999 (31.2.2006, 1.2.06).
    static bool ParseDate(std::string_view text, platform::DateTime& date);
    // Reads the long form "So. 01.02.2006": fields 2, 3 and 4 split at "." are joined with
    // points and read by ParseDate; false (date unchanged) when one of them is missing.
    static bool ParseDateLong(std::string_view text, platform::DateTime& date);

    // ---- field reader for separators of any length ----

    // As CTokenizer::GetToken, except that after a separator the rest of the text begins
    // behind the whole separator ("x::y" at "::": field 2 is "y").
    static bool GetToken(std::string_view text, std::string_view separator, int n, std::string& out);

    // ---- files and folders ----

    // Appends the bare names of the files (not folders, not links to folders) in folder whose
    // name matches "*.<extension>" (Windows wildcards, letter case ignored; "*" matches every
    // file), sorted by name. Returns the number added; -1 when the folder cannot be read.
    static int ListFiles(const std::string& folder, std::string_view extension,
                         std::vector<std::string>& names);
    // Recursive search (links to folders are neither entered nor listed): a file is taken when extension is
    // "*" or the text after its name's last point (a name without a point: the whole name)
    // equals extension, letter case ignored. Appends bare names and full paths (folder + "/" +
    // relative path), folder by folder in name order. Returns the number found; -1 when the
    // folder or any folder of the tree cannot be read (the lists then still get what was found).
    static int SearchFiles(const std::string& folder, std::string_view extension,
                           std::vector<std::string>& names, std::vector<std::string>& paths);

    // Copies (MoveFolder: moves) the folder source with all its content.
    // THE DESTINATION RULE: when destination is an existing folder, the source lands inside it
    // under its own name (destination/<name of source>); when destination does not exist, it
    // is created (with missing parents) as the copy itself. Save-as and the recalculation rely
    // on this. An existing destination/<name> is merged into: files of the same name are
    // replaced, after one Yes/No question unless noConfirmation is set. Refused before anything
    // is written: a folder meeting a file or link of the same name (either way round), and a
    // copy that would be the source itself, lie inside it or contain it.
    // A move across file systems copies and then deletes. Links are copied as links, never
    // followed. One trailing "\" or "/" (and blanks after it) is cut from each path; silent is
    // accepted for compatibility (no progress box is ever shown).
    // A failure shows a German message naming the path and the reason, then returns false.
    static bool CopyFolder(const std::string& destination, const std::string& source,
                           bool noConfirmation, bool silent);
    // When the working folder lies in source, the parent of source becomes the working folder
    // first, so the process does not keep a folder that is moved away.
    static bool MoveFolder(const std::string& destination, const std::string& source,
                           bool noConfirmation, bool silent);
    // Deletes the folder with all its content (nothing goes to a recycle bin); a link is
    // removed itself, never followed. Without noConfirmation the user is asked first.
    // Refused (false): an empty path (no message), the root and any path whose last component
    // is "." or ".." (with a message). When the working folder lies in the folder, the folder's
    // parent becomes the working folder first.
    // Also refused (with a message): a protected folder and any folder holding one.
    static bool DeleteFolder(const std::string& folder, bool noConfirmation, bool silent);
    // The folders DeleteFolder never deletes, replacing the earlier list (the program's data
    // folder and its "Projekte" folder, set with the data folder).
    static void SetProtectedFolders(const std::vector<std::string>& folders);

    // Compares two trees: pass 1 looks up every file of the first tree in the second, pass 2
    // the other way. Returns the number of files of pass 2, or the first failure: -1 a file is
    // missing, -3 last-write times differ, -2 sizes differ, -4 attributes (read-only) differ.
    static int CompareFolders(const std::string& first, const std::string& second,
                              bool skipAttributes, bool skipTimes, bool skipSizes);
    // Splits at the last "/" or "\": fileName the text after it, folder the text up to and
    // including it. False (outputs unchanged) without a separator, with an empty file name, or
    // a file name without a point.
    static bool SplitPath(std::string_view path, std::string& fileName, std::string& folder);
    // The current drive letter; there are no drive letters here: always false, out unchanged.
    static bool GetCurrentDriveLetter(std::string& out);
    // Lets the user pick a folder (CYABFFW), starting at path, owned by the active window.
    // Chosen: path becomes the folder without a trailing "/"; true. Cancelled: false, path
    // unchanged.
    static bool BrowseForFolder(std::string& path);

private:
    void search(const std::string& folder, std::string_view extension,
                std::vector<std::string>& names, std::vector<std::string>& paths);
    void comparePass(const std::string& from, const std::string& to, bool skipAttributes,
                     bool skipTimes, bool skipSizes, int& code);

    std::string m_baseFolder1;
    std::string m_baseFolder2;
    int m_counter = 0;
};
