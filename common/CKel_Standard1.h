#pragma once
// The authors' general helpers without state: German date texts,
// the field reader for separators of any length, file listing and search, folder copy, move
// and delete, folder-tree comparison, path splitting and folder browsing, the shut-down
// setting and a shut-down through systemd-logind, number texts, MPEG audio frame headers,
// ID3 version 1 tags and two sorts of string lists.
//
// Strings are UTF-8; dates are platform::DateTime; paths are built with "/" (a trailing "\"
// is accepted where the original cut one). Every operation may be called without an object and
// from any thread (BrowseForFolder runs its dialog on the GUI thread). No operation changes
// the process's working folder, except MoveFolder and DeleteFolder when it lies inside the
// folder they move or delete (see there).

#include "platform/DateTime.h"

#include <cstdint>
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
    // is created (with missing parents) as the copy itself. An existing destination/<name> is
    // merged into: files of the same name are replaced, after one Yes/No question unless
    // noConfirmation is set. Refused before anything is written: a folder meeting a file or link
    // of the same name (either way round), and a copy that would be the source itself, lie
    // inside it or contain it.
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

    // ---- shut-down ----

    // The integer "Shutdown Setting" of section "Explorer" in the settings "Desktop"; -1 when
    // it is missing.
    static int GetShutdownSetting();
    // Asks systemd-logind on the system bus, never interactively: mode 2 powers off, mode 4
    // reboots, modes 1 and 3 end the caller's own session. Any other mode sends nothing and
    // gives false. True when logind accepted the call; false on any D-Bus error (logind
    // decides whether the caller may do it).
    static bool ShutDownWindows(int mode);

    // ---- number texts ----

    // out := the value in decimal, padded with "0" to width characters; a negative value keeps
    // its sign in front ("-005"). False (out empty) when the text is longer than width.
    static bool NumberToPaddedText(std::int64_t value, int width, std::string& out);
    // The value of the hexadecimal digits at the start of text (0-9, a-f, A-F): the first
    // other character ends the number, no digits give 0, at most 16 digits count.
    static std::uint64_t HexTextToNumber(std::string_view text);
    // out := value (>= 0) in upper-case hexadecimal digits without leading zeros; 0 gives "".
    static void NumberToHexText(std::string& out, std::int64_t value);

    // ---- audio files ----

    // Walks the MPEG audio frames of the file (MPEG 1, 2 and 2.5, layers I-III). The version,
    // layer and protection bit come from the first frame; channel mode ("Stereo", "Joint
    // Stereo", "Dual Channel", "Single Channel"), emphasis ("50/15 ms", "CCIT J.17", "N/A"),
    // sample rate, copyright and original bits from the last. averageBitRate (kbit/s) and
    // duration (whole seconds) are 0 when no frame was found. A search for the next frame
    // start gives up after 10000 bytes. False with the message "Fehler beim Oeffnen der
    // Datei!" when the file cannot be opened.
    static bool ReadMpegInfo(const std::string& path, std::string& version,
                             std::string& channelMode, std::string& emphasis, int& layer,
                             bool& protection, int& sampleRate, bool& copyright, bool& original,
                             int& averageBitRate, int& duration, int& frameCount);
    // Reads the ID3 version 1 tag of the last 128 bytes (texts Windows-1252 in the file,
    // UTF-8 here). Without a tag all texts are empty and track and genre 0; a tag with byte 125
    // zero is version 1.1 (comment 28 bytes, track in byte 126). False with "Fehler beim
    // Oeffnen der Datei!" when the file cannot be opened.
    static bool ReadId3Tag(const std::string& path, std::string& title, std::string& artist,
                           std::string& album, std::string& comment, std::string& year,
                           int& track, int& genre);
    // Writes or replaces the tag in place (the file is created when missing): texts cut to
    // 30 bytes, year to 4, comment to 28 when a track (1-255; larger gives 255, negative 0)
    // is given, else 30. True when all 128 bytes were written.
    static bool WriteId3Tag(const std::string& path, std::string_view title, std::string_view artist,
                            std::string_view album, std::string_view comment, std::string_view year,
                            int track, int genre);
    // Cuts the tag off the file; a file without a tag stays as it is. True unless the file
    // cannot be opened or cut.
    static bool RemoveId3Tag(const std::string& path);
    // out := the ID3 genre name of index 0-147 ("Blues" ... "SynthPop"); any other index "".
    static std::string& GetGenreName(std::string& out, int index);

    // ---- sorting ----

    // Sorts alphabetically, ignoring letter case (German collation: "Äpfel" beside "Apfel");
    // texts that compare equal keep their order. Always true.
    static bool SortStrings(std::vector<std::string>& list);
    // As SortStrings, but runs of digits compare by their value: "item2" before "item10",
    // "item" before "item2". Always true.
    static bool SortStringsNatural(std::vector<std::string>& list);

private:
    void search(const std::string& folder, std::string_view extension,
                std::vector<std::string>& names, std::vector<std::string>& paths);
    void comparePass(const std::string& from, const std::string& to, bool skipAttributes,
                     bool skipTimes, bool skipSizes, int& code);

    std::string m_baseFolder1;
    std::string m_baseFolder2;
    int m_counter = 0;
};
