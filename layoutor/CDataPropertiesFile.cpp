/*
 * Reads and rewrites the project's data-properties file through a DataPropertiesText loaded anew
 * for each operation. Every read or write first loads the file and maps its header into
 * m_arrColumnNames, so column positions always follow the text just loaded; a row is then found by
 * Parameter-ID or line number and stored field by field into a CLayoutor_PARAMETERS record.
 * ReadDataSet serves rows from m_arrBuffer while the file's time and path match those recorded by
 * BufferFile, and while a YoungFileHold lives one loaded text of a recently changed file is kept
 * for repeated reads. Writes rebuild every line and hand the result to platform::AtomicFileBatch,
 * with the write mode set in m_nWriteMode for one call only.
 */
#include "CDataPropertiesFile.h"

#include "BufferingIndicator.h"
#include "DataPropertiesColumns.h"
#include "DataPropertiesText.h"
#include "FileLocations.h"
#include "FileStamp.h"

#include "platform/AtomicFileBatch.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/TextFile.h"


namespace layoutor {
namespace {

// The scratch file lies in the project folder beside the data file; replaceFile stages the new
// content there.
constexpr const char* kScratchFileName = "TEMPFILE.txt";
constexpr const char* kOpenError = "Fehler beim Öffnen der Data-Properties-Datei!";
constexpr const char* kUnmappedError =
    "Fehler!\n\nBei der Initialisierung der Data-Properties-Datei\n"
    "konnten nicht alle Spalten zugeordnet werden.";

std::string withFileName(const char* before, const std::string& name, const char* after)
{
    return std::string(before) + name + after;
}

} // namespace

// The loaded text of a young file with the path and stamp it was loaded under; readYoungDataSet
// reuses it only while both still match the file.
struct CDataPropertiesFile::YoungText {
    std::string path;
    FileStamp stamp;
    DataPropertiesText text;
};

CDataPropertiesFile::YoungFileHold::YoungFileHold(CDataPropertiesFile& file)
    : m_file(file)
{
    // Holds nest: each one raises the count, and only the last one to end drops the kept text.
    ++m_file.m_nYoungHolds;
}

CDataPropertiesFile::YoungFileHold::~YoungFileHold()
{
    if (--m_file.m_nYoungHolds == 0)
        m_file.m_pYoung.reset();
}

// Entry 0 of the name table stays unused so that header column i sits at index i, for i up to
// kMaxColumns. The buffer stamp starts at the current time, but m_bReRead starts set, so the first
// IsFileChanged still reports a change.
CDataPropertiesFile::CDataPropertiesFile()
    : m_arrColumnNames(kMaxColumns + 1), m_BufferStamp(platform::Clock::now())
{
}

CDataPropertiesFile::~CDataPropertiesFile() = default;

std::string CDataPropertiesFile::GetFilePath() const
{
    // Without locations or with an empty project folder the path is empty, which load and SyncFile
    // treat as failure.
    const std::string folder = m_pLocations ? m_pLocations->ProjectFolder() : std::string();
    return folder.empty() ? std::string() : folder + m_chFileName;
}

void CDataPropertiesFile::showMessage(const std::string& text) const
{
    platform::messageBox(text, m_pLocations ? m_pLocations->Caption() : std::string());
}

bool CDataPropertiesFile::load(DataPropertiesText& text) const
{
    const std::string path = GetFilePath();
    std::string bytes;
    // An empty path and an unreadable file show the same message.
    if (path.empty() || !platform::TextFile::readBytes(path, bytes)) {
        showMessage(kOpenError);
        return false;
    }
    text = DataPropertiesText::fromBytes(bytes);
    return true;
}

int CDataPropertiesFile::countColumns(const DataPropertiesText& text) const
{
    // A text without a header is split as an empty line.
    const std::string header = text.hasHeader() ? text.decodedLine(0) : std::string();
    const int count = static_cast<int>(DataPropertiesText::splitFields(header).size());
    // Example: a header of 501 fields gives -1 after the message; 500 fields pass.
    if (count > kMaxColumns) {
        showMessage(withFileName("Fehler!\n\nDie Spaltenzahl in der Datei ", m_chFileName,
                                 " ist groesser 500."));
        return -1;
    }
    return count;
}

bool CDataPropertiesFile::mapHeader(const DataPropertiesText& text)
{
    // The mapping is cleared first, so after any failure no column is mapped and GetColumnIndex
    // returns -1 for every name.
    m_nColumnCount = -1;
    std::fill(m_arrColumnNames.begin(), m_arrColumnNames.end(), std::string());
    const int count = countColumns(text);
    if (count < 0)
        return false;
    const std::vector<std::string> fields =
        DataPropertiesText::splitFields(text.hasHeader() ? text.decodedLine(0) : std::string());
    int matches = 0;
    for (int i = 1; i <= count; ++i) {
        // A header field counts when DataPropertiesColumns::Number gives it a non-zero number; an
        // unknown name leaves its entry empty.
        if (DataPropertiesColumns::Number(fields[i - 1]) != 0) {
            m_arrColumnNames[i] = fields[i - 1];
            ++matches;
        }
    }
    // Every header field must be recognised: with 23 fields of which one is unknown, matches is 22
    // and the mapping fails with m_nColumnCount left at -1. A duplicated name still passes here.
    if (matches != count) {
        showMessage(kUnmappedError);
        return false;
    }
    m_nColumnCount = count;
    return true;
}

int CDataPropertiesFile::CountColumns()
{
    DataPropertiesText text;
    return load(text) ? countColumns(text) : -1;
}

int CDataPropertiesFile::CountRows()
{
    DataPropertiesText text;
    return load(text) ? text.rowCount() : -1;
}

bool CDataPropertiesFile::MapColumns()
{
    DataPropertiesText text;
    return load(text) && mapHeader(text);
}

int CDataPropertiesFile::GetColumnIndex(std::string_view name) const
{
    // Only the columns of the last successful mapping are searched; of two equal names the
    // leftmost wins.
    for (int i = 1; i <= m_nColumnCount; ++i) {
        if (m_arrColumnNames[i] == name)
            return i;
    }
    return -1;
}

int CDataPropertiesFile::parameterIdColumn() const
{
    // The column whose header name is DataPropertiesColumns::Name(1); -1 when the last mapping
    // lacks it.
    return GetColumnIndex(DataPropertiesColumns::Name(1));
}

bool CDataPropertiesFile::rowHasParameterId(std::string_view line, int nParameterID) const
{
    std::string_view id;
    // A row without a field in that column never matches; the field is compared as the integer
    // ReadInt makes of it.
    return DataPropertiesText::field(line, parameterIdColumn(), id) && DataPropertiesColumns::ReadInt(id) == nParameterID;
}

bool CDataPropertiesFile::lineMatches(const DataPropertiesText& text, int line, bool bById,
                                      int nParameterID, int nLine) const
{
    if (!bById)
        return line == nLine;
    return rowHasParameterId(text.line(line), nParameterID);
}

// Data lines count from 1; the header (line 0) never matches.
int CDataPropertiesFile::findLine(const DataPropertiesText& text, bool bById, int nParameterID, int nLine) const
{
    for (int line = 1; line <= text.rowCount(); ++line) {
        if (lineMatches(text, line, bById, nParameterID, nLine))
            return line;
    }
    // 0 means no match, which is also the result for an nLine of 0 or beyond the last row.
    return 0;
}

// Stores every field the row has for a mapped column; the row is accepted when the header
// holds each of the 23 names exactly once and the row has a field in every column.
bool CDataPropertiesFile::storeRow(const DataPropertiesText& text, int line, CLayoutor_PARAMETERS& record) const
{
    const std::vector<std::string> fields = DataPropertiesText::splitFields(text.decodedLine(line));
    int stored = 0;
    for (int no = 1; no <= DataPropertiesColumns::kCount; ++no) {
        const int column = GetColumnIndex(DataPropertiesColumns::Name(no));
        // A mapped column beyond the row's last field is skipped, so a short row stores fewer
        // fields and is refused below.
        if (column < 1 || column > static_cast<int>(fields.size()))
            continue;
        DataPropertiesColumns::Store(no, fields[column - 1], record);
        ++stored;
    }
    // Example: a header of the 23 names and a row of 22 fields stores 22 and is refused; a header
    // repeating one name holds at most 22 distinct names, so every row is refused. The record
    // keeps the fields already stored even when the row is refused.
    if (stored == m_nColumnCount && stored == DataPropertiesColumns::kCount)
        return true;
    showMessage(withFileName("Fehler beim Auslesen der Datei ", m_chFileName,
                             "!\nDie Anzahl der Elemente innerhalb einer oder mehrerer Zeilen ist ungültig."));
    return false;
}

bool CDataPropertiesFile::ReadDataSetFromFile(bool bById, CLayoutor_PARAMETERS* pRecord, int nParameterID, int nLine)
{
    // Each call loads and maps the file anew; a row that is not found returns false without a
    // message.
    if (!pRecord)
        return false;
    DataPropertiesText text;
    if (!load(text) || !mapHeader(text))
        return false;
    const int line = findLine(text, bById, nParameterID, nLine);
    return line != 0 && storeRow(text, line, *pRecord);
}

bool CDataPropertiesFile::ReadAllDataSets(std::vector<SctLayoutor_PARAMETERS>& rows)
{
    // On failure rows holds the entries of the lines read before the refused one.
    rows.clear();
    DataPropertiesText text;
    if (!load(text) || !mapHeader(text))
        return false;
    rows.reserve(static_cast<std::size_t>(text.rowCount()));
    for (int line = 1; line <= text.rowCount(); ++line) {
        CLayoutor_PARAMETERS record;
        if (!storeRow(text, line, record))
            return false;
        SctLayoutor_PARAMETERS entry;
        // Each row passes through a CLayoutor_PARAMETERS record and is copied field by field into
        // the list entry.
        DataPropertiesColumns::CopyFields(entry, record);
        rows.push_back(std::move(entry));
    }
    return true;
}

bool CDataPropertiesFile::ReadBufferedDataSet(bool bById, CLayoutor_PARAMETERS* pRecord, int nParameterID,
                                              int nLine) const
{
    if (!pRecord)
        return false;
    const SctLayoutor_PARAMETERS* entry = nullptr;
    if (bById) {
        // By id the first buffered entry with that Parameter-ID wins.
        for (const auto& candidate : m_arrBuffer) {
            if (candidate.nParameterID == nParameterID) {
                entry = &candidate;
                break;
            }
        }
    } else if (nLine >= 1 && nLine <= static_cast<int>(m_arrBuffer.size())) {
        entry = &m_arrBuffer[static_cast<std::size_t>(nLine - 1)];
    }
    if (!entry)
        return false;
    DataPropertiesColumns::CopyFields(*pRecord, *entry);
    return true;
}

bool CDataPropertiesFile::ReadDataSet(bool bUseBuffer, bool bById, CLayoutor_PARAMETERS* pRecord,
                                      int nParameterID, int nLine)
{
    platform::DateTime modified;
    // An unchanged file is served from the buffer even when bUseBuffer is false.
    if (!IsFileChanged(modified))
        return ReadBufferedDataSet(bById, pRecord, nParameterID, nLine);
    // A file changed within the last 3 seconds may still be being written: read it directly.
    if (bUseBuffer && FileLocations::IsSettled(modified)) {
        // A failed rebuild returns false without falling back to a direct read.
        if (!BufferFile())
            return false;
        return ReadBufferedDataSet(bById, pRecord, nParameterID, nLine);
    }
    // Reached for a file changed too recently for the buffer, or when the caller declines the
    // buffer.
    return readYoungDataSet(bById, pRecord, nParameterID, nLine);
}

// Without a hold, or for a file whose stamp could not be read, every read loads the file. The
// header is mapped on every read, as from the file: another file may have been mapped since.
bool CDataPropertiesFile::readYoungDataSet(bool bById, CLayoutor_PARAMETERS* pRecord, int nParameterID, int nLine)
{
    const std::string path = GetFilePath();
    FileStamp stamp;
    if (m_nYoungHolds == 0 || !pRecord || path.empty() || !FileStamp::Of(path, stamp))
        return ReadDataSetFromFile(bById, pRecord, nParameterID, nLine);
    // The kept text is replaced when the path or the stamp differs; it is dropped before loading,
    // so a failed load leaves nothing kept.
    if (!m_pYoung || m_pYoung->path != path || !(m_pYoung->stamp == stamp)) {
        m_pYoung.reset();
        auto young = std::make_unique<YoungText>();
        if (!load(young->text))
            return false;
        young->path = path;
        young->stamp = stamp;
        m_pYoung = std::move(young);
    }
    const DataPropertiesText& text = m_pYoung->text;
    if (!mapHeader(text))
        return false;
    const int line = findLine(text, bById, nParameterID, nLine);
    return line != 0 && storeRow(text, line, *pRecord);
}

bool CDataPropertiesFile::IsFileChanged(platform::DateTime& modified)
{
    const std::string path = GetFilePath();
    // An unreadable time counts as a change, so the buffer is never served for a file whose time
    // cannot be read.
    if (!FileLocations::GetModificationTime(path, modified))
        return true;
    // Example: after BufferFile for path P at time T the buffer stays current until the file's
    // time differs from T, another path is asked for, or m_bReRead is set.
    return modified != m_BufferStamp || path != m_strBufferPath || m_bReRead;
}

bool CDataPropertiesFile::BufferFile()
{
    // The display gets the host's indicator when locations exist and is told whether a host window
    // is present.
    BufferingScope indicator(m_pLocations ? m_pLocations->Indicator() : nullptr,
                             "Puffere Properties-Datei - Bitte warten...",
                             m_pLocations && m_pLocations->HasHostWindow());
    const std::string path = GetFilePath();
    // The time is taken before the content: a change while reading makes the buffer stale.
    platform::DateTime modified;
    const bool haveTime = FileLocations::GetModificationTime(path, modified);

    std::vector<SctLayoutor_PARAMETERS> rows;
    DataPropertiesText text;
    if (load(text) && mapHeader(text)) {
        // No reservation by the line count: each row takes 5 KB, and a file of empty lines
        // would ask for gigabytes before its first line is found wrong.
        const int total = text.rowCount();
        for (int line = 1; line <= total; ++line) {
            indicator.progress(line, total);
            CLayoutor_PARAMETERS record;
            if (!storeRow(text, line, record))
                break;
            SctLayoutor_PARAMETERS entry;
            DataPropertiesColumns::CopyFields(entry, record);
            rows.push_back(std::move(entry));
        }
    }
    // Only an unreadable modification time returns false and leaves the buffer as it was;
    // otherwise the rows stored up to the first refused one replace it, stamped with the time
    // taken before reading.
    if (!haveTime)
        return false;
    m_arrBuffer = std::move(rows);
    m_bReRead = false;
    m_BufferStamp = modified;
    m_strBufferPath = path;
    return true;
}

std::string CDataPropertiesFile::buildRow(const CLayoutor_PARAMETERS& record, int nParameterID) const
{
    std::string row;
    // Fields follow the mapped header order and are joined by ";" with no trailing separator: a
    // header A;B;C yields the formats for Number(A), Number(B) and Number(C) in that order.
    for (int i = 1; i <= m_nColumnCount; ++i) {
        if (i > 1)
            row += ';';
        row += DataPropertiesColumns::Format(DataPropertiesColumns::Number(m_arrColumnNames[i]), record,
                                             nParameterID);
    }
    return row;
}

// The line before which a new row of that Parameter-ID keeps the rows in order; one past the
// last line appends.
int CDataPropertiesFile::insertionLine(const DataPropertiesText& text, int nParameterID) const
{
    const int column = parameterIdColumn();
    for (int line = 1; line <= text.rowCount(); ++line) {
        std::string_view id;
        if (DataPropertiesText::field(text.line(line), column, id) && DataPropertiesColumns::ReadInt(id) >= nParameterID)
            return line;
    }
    return text.rowCount() + 1;
}

bool CDataPropertiesFile::WriteDataSet(bool bById, const CLayoutor_PARAMETERS* pRecord, int nParameterID, int nLine)
{
    // Any write drops the kept young text, whatever its outcome.
    m_pYoung.reset();
    if (!pRecord)
        return false;
    DataPropertiesText text;
    if (!load(text) || !mapHeader(text))
        return false;
    // The new row is encoded like the loaded text, so it keeps the file's character set.
    const std::string row = text.encode(buildRow(*pRecord, nParameterID));

    std::vector<std::string> lines;
    lines.reserve(text.lines().size() + 1);
    // The header is carried over unchanged; a text without one gets an empty first line.
    lines.push_back(text.hasHeader() ? text.line(0) : std::string());
    bool found = false;
    for (int line = 1; line <= text.rowCount(); ++line) {
        // Every matching line is replaced, or dropped in delete mode, so rows sharing a
        // Parameter-ID all change at once.
        if (!lineMatches(text, line, bById, nParameterID, nLine)) {
            lines.push_back(text.line(line));
            continue;
        }
        found = true;
        if (m_nWriteMode != ModeDelete)
            lines.push_back(row);
    }
    // Without a Parameter-ID column a new row would have no id: nothing is inserted.
    if (!found && m_nWriteMode == ModeReplaceOrInsert && parameterIdColumn() >= 1) {
        // lines[0] is the header, so index k lies before data line k and rowCount()+1 appends.
        lines.insert(lines.begin() + insertionLine(text, nParameterID), row);
        found = true;
    }
    // No matching row in replace or delete mode is reported with the same message as a failed
    // rewrite.
    if (!found || !replaceFile(text.toBytes(lines))) {
        showMessage(withFileName("Fehler beim Bearbeiten der Datei ", m_chFileName, "!"));
        return false;
    }
    return true;
}

// Writes the new content completely into the scratch file, then renames it over the file.
bool CDataPropertiesFile::replaceFile(const std::string& bytes) const
{
    platform::AtomicFileBatch batch;
    if (!batch.stage(GetFilePath(), bytes, m_pLocations->ProjectFolder() + kScratchFileName))
        return false;
    // With m_bDeferSync the commit skips making the result durable; SyncFile does that later.
    return m_bDeferSync ? batch.commitWithoutSync() : batch.commit();
}

bool CDataPropertiesFile::SyncFile() const
{
    const std::string path = GetFilePath();
    // An empty path fails before the file layer is called.
    return !path.empty() && platform::AtomicFileBatch::syncFile(path);
}

bool CDataPropertiesFile::writeWithMode(WriteMode mode, bool bById, const CLayoutor_PARAMETERS& record,
                                        int nParameterID, int nLine)
{
    m_nWriteMode = mode;
    const bool ok = WriteDataSet(bById, &record, nParameterID, nLine);
    // The mode lasts for one write only and returns to ModeReplace whatever the result, so a
    // direct WriteDataSet call replaces.
    m_nWriteMode = ModeReplace;
    return ok;
}

bool CDataPropertiesFile::DeleteDataSet(bool bById, int nParameterID, int nLine)
{
    // The default record only feeds the row WriteDataSet builds, which delete mode never stores.
    const CLayoutor_PARAMETERS fresh;
    return writeWithMode(ModeDelete, bById, fresh, nParameterID, nLine);
}

bool CDataPropertiesFile::AddDataSet(int nParameterID)
{
    const CLayoutor_PARAMETERS fresh;
    // By Parameter-ID with a default record: an existing row of that id is overwritten with
    // defaults; nLine is not used when matching by id.
    return writeWithMode(ModeReplaceOrInsert, true, fresh, nParameterID, 0);
}

// One rewrite in the replace-or-insert mode ends where adding a default row and then replacing
// it by the record's row would end, but a failure cannot leave the default row in place of
// the user's row.
bool CDataPropertiesFile::InsertPropertiesDataSet(const CLayoutor_PARAMETERS* pRecord)
{
    if (!pRecord)
        return false;
    // A host inserts its rows in long series (hundreds for an automatic layout), each a whole
    // rewrite: they are replaced atomically, and made durable once by the design that follows.
    m_bDeferSync = true;
    const bool ok = writeWithMode(ModeReplaceOrInsert, true, *pRecord, pRecord->nParameterID, 0);
    // Reset whatever the result, so later writes are made durable again.
    m_bDeferSync = false;
    return ok;
}

} // namespace layoutor
