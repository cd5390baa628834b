#pragma once
// The logger's inverter data file of one day, "int_kwr_YYMMDD.txt" in the project's
// "WrData/<year>" folder. Reading and writing take ProjectPath, WrNumber and Intervall
// from the open project (SonnwachtContext::project()).

#include "platform/DateTime.h"
#include "sonnwacht/data/WrColumns.h"

#include <string>
#include <string_view>

class CWrDayData;

class CWrDataFile {
public:
    // "int_kwr_%s%s%s.txt" of year minus 2000, month and day, each with two digits when
    // below 10. Always true.
    static bool MakeInverterFileName(std::string& name, const platform::DateTime& date);
    // The file's path in the open project.
    static std::string PathOf(const platform::DateTime& date);

    // True when the day's file was found, passed all checks and was loaded into record.
    // A missing file gives false without a message; a file that does not fit the project
    // shows why and gives false (values read before the fault stay in the record).
    // columns (WrColumns): the values read, the others read as 0.
    static bool Read(const platform::DateTime& date, CWrDayData* record, unsigned columns = WrColumns::All);
    // The same checks and messages for a day file at any path (a file not yet filed).
    static bool ReadPath(const std::string& path, CWrDayData* record);
    // Writes the first inverterCount inverters of the record as the day's file.
    static bool Write(const platform::DateTime& date, const CWrDayData* record, int inverterCount);

    // The same for bytes already in memory (a file staged for a batch); date names no file.
    static bool ReadText(std::string_view bytes, CWrDayData* record, unsigned columns = WrColumns::All);

    // What a read found, for reading where no message may be shown (another thread): the
    // message comes later from Report, on the thread that shows messages.
    struct Outcome {
        enum Kind { Loaded, NotRead, FormatError, InverterCountMismatch, IntervalMismatch };
        Kind kind = NotRead;
        int deviatingInterval = 0;
        // InverterCountMismatch: the number of inverters the file holds (the lines of its first
        // row), and where a row's lines disagree: the row's time ("hh:mm:ss"), the line (from 1)
        // read for its inverter `inverter` (from 1), and that line's time.
        int fileInverters = 0;
        std::string rowTime;
        int line = 0;
        int inverter = 0;
        std::string lineTime;
    };
    // The checks of ReadText against wrNumber inverters and an interval of intervall s,
    // without a message.
    static Outcome ReadQuietly(std::string_view bytes, CWrDayData* record, int wrNumber, int intervall,
                               unsigned columns);
    // Shows the message ReadText shows for the outcome (none for Loaded and NotRead); true
    // when it was Loaded. A caller that read a file not yet filed names it in `file`, a
    // paragraph added at the message's end.
    static bool Report(const Outcome& outcome, int wrNumber, int intervall, const std::string& file = std::string());
    // The bytes Write would write, for a caller that stages them; false (after the message)
    // for an inverter count above MAX_WR_NUMBER.
    static bool FileText(const platform::DateTime& date, const CWrDayData* record, int inverterCount,
                         std::string& bytes);
};
