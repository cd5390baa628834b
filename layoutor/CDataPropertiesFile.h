#pragma once
// The project's data-properties file: one row per parameter under a header line of column
// names, fields separated by ";". Rows are read into a CLayoutor_PARAMETERS record by
// Parameter-ID or by line number, from the file or from an in-memory buffer of all rows that
// is rebuilt when the file changes; the file is rewritten row-wise to replace, delete or
// insert a row. Layoutor keeps one object for "DataProperties.csv" for the life of the process.
//
// The header is read with every access, so the column order is always the file's own; rows
// are written in that order. The file stays Windows-1252 with CR LF (a file whose header
// carries a UTF-8 byte-order mark is read and written as UTF-8). A rewrite builds the whole
// new file in the scratch file "TEMPFILE.txt" of the project folder and renames it over the
// original: a failure at any point leaves the original byte-identical.

#include "CLayoutor_PARAMETERS.h"
#include "platform/DateTime.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace layoutor {

class DataPropertiesText;
class FileLocations;

class CDataPropertiesFile {
public:
    static constexpr int kMaxColumns = 500;

    // Write modes of WriteDataSet.
    enum WriteMode : int { ModeReplace = 0, ModeDelete = 1, ModeReplaceOrInsert = 2 };

    CDataPropertiesFile();
    virtual ~CDataPropertiesFile();
    CDataPropertiesFile(const CDataPropertiesFile&) = delete;
    CDataPropertiesFile& operator=(const CDataPropertiesFile&) = delete;

    // Where the file lies (the project folder); null: no project, no file.
    void SetLocations(const FileLocations* pLocations) { m_pLocations = pLocations; }
    // Another file of the project folder, such as "DataProperties.old".
    void SetFileName(std::string_view name) { m_chFileName = std::string(name); }
    const std::string& GetFileName() const { return m_chFileName; }
    // The file's path; empty while no project is open.
    std::string GetFilePath() const;

    // Number of header fields; -1 after a message when the file cannot be opened or has more
    // than 500 columns.
    int CountColumns();
    // Number of lines after the header; -1 after a message when the file cannot be opened.
    int CountRows();
    // Maps the file's header to the 23 columns and sets the column count.
    bool MapColumns();
    // 1-based header position of the column name in the last mapped header; -1 without it.
    int GetColumnIndex(std::string_view name) const;
    int GetColumnCount() const { return m_nColumnCount; }

    // Reads the row chosen by Parameter-ID (bById) or line number into the record: from the
    // buffer while the file is unchanged, else through a rebuilt buffer (bUseBuffer and the
    // file's last change more than 3 seconds ago), else straight from the file.
    bool ReadDataSet(bool bUseBuffer, bool bById, CLayoutor_PARAMETERS* pRecord, int nParameterID, int nLine);
    bool ReadDataSetFromFile(bool bById, CLayoutor_PARAMETERS* pRecord, int nParameterID, int nLine);
    // Every row in file order, straight from the file and without the buffer, for an operation
    // that needs them all at once. False (after the file layer's message) when the file cannot
    // be read or a row is refused.
    bool ReadAllDataSets(std::vector<SctLayoutor_PARAMETERS>& rows);
    bool ReadBufferedDataSet(bool bById, CLayoutor_PARAMETERS* pRecord, int nParameterID, int nLine) const;

    // True when the buffer must be rebuilt: the file's time cannot be read or differs from
    // the buffer's, the buffer belongs to another path, or the re-read flag is set. The
    // modification time is handed back.
    bool IsFileChanged(platform::DateTime& modified);
    // Rebuilds the buffer from the file; a failure keeps the old buffer.
    bool BufferFile();

    // Rewrites the file according to the write mode (replace, delete, replace or insert in
    // Parameter-ID order); the header line is never replaced or deleted.
    bool WriteDataSet(bool bById, const CLayoutor_PARAMETERS* pRecord, int nParameterID, int nLine);
    bool DeleteDataSet(bool bById, int nParameterID, int nLine);
    // Replaces the row of that Parameter-ID by a default row, or inserts one in order.
    bool AddDataSet(int nParameterID);
    // Inserts or replaces the row of the record's nParameterID with the record's fields, in
    // one rewrite: the file holds either the new row or its old content. The rewrite is not
    // made durable on its own (a host inserts rows in long series); SyncFile does that.
    bool InsertPropertiesDataSet(const CLayoutor_PARAMETERS* pRecord);
    // Makes the file's content durable; false when it cannot.
    bool SyncFile() const;

    // While one lives, a file too young for its buffer is read once and its lines kept as long
    // as the file's time (to the nanosecond) and size stay and nothing is written, instead of
    // read once per row asked for. Opening a project reads a row per element right after job 5
    // wrote the file.
    class YoungFileHold {
    public:
        explicit YoungFileHold(CDataPropertiesFile& file);
        ~YoungFileHold();
        YoungFileHold(const YoungFileHold&) = delete;
        YoungFileHold& operator=(const YoungFileHold&) = delete;

    private:
        CDataPropertiesFile& m_file;
    };

private:
    struct YoungText;

    bool readYoungDataSet(bool bById, CLayoutor_PARAMETERS* pRecord, int nParameterID, int nLine);
    bool load(DataPropertiesText& text) const;
    int countColumns(const DataPropertiesText& text) const;
    bool mapHeader(const DataPropertiesText& text);
    int parameterIdColumn() const;
    bool rowHasParameterId(std::string_view line, int nParameterID) const;
    bool lineMatches(const DataPropertiesText& text, int line, bool bById, int nParameterID, int nLine) const;
    int findLine(const DataPropertiesText& text, bool bById, int nParameterID, int nLine) const;
    bool storeRow(const DataPropertiesText& text, int line, CLayoutor_PARAMETERS& record) const;
    std::string buildRow(const CLayoutor_PARAMETERS& record, int nParameterID) const;
    int insertionLine(const DataPropertiesText& text, int nParameterID) const;
    bool writeWithMode(WriteMode mode, bool bById, const CLayoutor_PARAMETERS& record, int nParameterID, int nLine);
    bool replaceFile(const std::string& bytes) const;
    void showMessage(const std::string& text) const;

    int m_nColumnCount = -1;
    std::vector<std::string> m_arrColumnNames;  // entry i: the name of header column i (1 to 500)
    WriteMode m_nWriteMode = ModeReplace;
    std::string m_chFileName = "DataProperties.csv";
    platform::DateTime m_BufferStamp;
    std::string m_strBufferPath;
    bool m_bReRead = true;
    bool m_bDeferSync = false;
    std::vector<SctLayoutor_PARAMETERS> m_arrBuffer;
    const FileLocations* m_pLocations = nullptr;
    int m_nYoungHolds = 0;
    std::unique_ptr<YoungText> m_pYoung;    // while held: the young file last read
};

} // namespace layoutor
