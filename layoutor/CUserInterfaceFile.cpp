/*
 * Reads and writes graphic elements (`GrafikObjekt` nodes under `Root_Element`) in one of three
 * user-interface XML files, chosen with SetActiveFile as "SINGLE", "PJT" or "PRG" and found in the
 * settings folder (PRG) or the project folder (the others). Writes, inserts and deletes load the
 * active file, change one element and save it, first marking that file's buffer for re-reading.
 * Reads go through readWriteBuffered: an unchanged file is answered from its per-file buffer of
 * copied records, a changed but settled file is buffered again first, and a young file is parsed
 * on each read or, while a YoungFileHold lives, served from one cached parse. Deleting the last
 * element of the first root leaves a "NULL" placeholder that the next insert fills.
 */
#include "CUserInterfaceFile.h"

#include "BufferingIndicator.h"
#include "FileLocations.h"
#include "FileStamp.h"
#include "ObjektId.h"
#include "UserInterfaceDocument.h"
#include "UserInterfaceRows.h"
#include "XmlDocument.h"

#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace layoutor {
namespace {

// Shown by every path that finds the active file path empty or unreadable, including when no
// locations are set and the folder is therefore empty.
constexpr const char* kOpenError = "Fehler beim Oeffnen der User-Interface-Datei!";
// The Objekt-ID of the placeholder element, and the ID under which the PRG and PJT files keep
// their single record at position 1.
constexpr const char* kNullObjektId = "NULL";

// Only a regular file: a FIFO in its place would block the caller.
bool opensForReading(const std::string& path)
{
    return !path.empty() && platform::WholeFile::canRead(path);
}

std::vector<XmlNode> grafikObjekte(const XmlNode& root)
{
    // Only direct `GrafikObjekt` children are taken, in document order; positions used elsewhere
    // count from 1 in this list.
    return root.selectNodes("GrafikObjekt");
}

} // namespace

// The file's stamp is taken before its content: a young file may be written again within the
// same second.
struct CUserInterfaceFile::YoungDocument {
    std::string path;
    FileStamp stamp;
    XmlDocument document;

    // What findElement would give, looked up instead of searched: the first element of each
    // Objekt-ID in document order, and element n of the first `Root_Element` that has n.
    // Made on the first read, since opening reads every element twice.
    XmlNode find(bool bById, std::string_view chObjektID, int nPos)
    {
        // The index is built lazily, once per parse; a new parse gets a fresh YoungDocument, so
        // the index never outlives its document.
        if (!indexed)
            index();
        // Positions are 1-based; 0, negatives and positions past the longest root give a null
        // node, just as findElement would.
        if (!bById)
            return nPos >= 1 && nPos <= static_cast<int>(byPosition.size()) ? byPosition[static_cast<std::size_t>(nPos - 1)]
                                                                            : XmlNode();
        // The map's transparent comparator lets the string_view be looked up without building a
        // std::string.
        const auto found = byId.find(chObjektID);
        return found == byId.end() ? XmlNode() : found->second;
    }

private:
    void index()
    {
        // Roots are visited in document order, so earlier roots win both for positions and for
        // IDs.
        for (const XmlNode& root : document.selectAll("Root_Element")) {
            const std::vector<XmlNode> elements = grafikObjekte(root);
            // Only positions the earlier roots lacked are appended: with roots of 2 and 4
            // elements, positions 1 and 2 come from the first root and 3 and 4 from elements 3 and
            // 4 of the second.
            for (std::size_t i = byPosition.size(); i < elements.size(); ++i)
                byPosition.push_back(elements[i]);
            for (const XmlNode& element : elements) {
                // emplace keeps an existing key, so a repeated Objekt-ID keeps its first element
                // in document order, as findElement does.
                for (const XmlNode& id : element.selectNodes("Objekt-ID"))
                    byId.emplace(id.rawText(), element);
            }
        }
        indexed = true;
    }

    bool indexed = false;
    std::vector<XmlNode> byPosition;
    std::map<std::string, XmlNode, std::less<>> byId;
};

// Holds nest by count: while at least one lives, readYoungElement reuses one parse of a young
// file.
CUserInterfaceFile::YoungFileHold::YoungFileHold(CUserInterfaceFile& file)
    : m_file(file)
{
    ++m_file.m_nYoungHolds;
}

CUserInterfaceFile::YoungFileHold::~YoungFileHold()
{
    // Dropping the last hold frees the cached parse, so a later young read parses the file again.
    if (--m_file.m_nYoungHolds == 0)
        m_file.m_pYoung.reset();
}

// The names stand in the order of the file codes minus one, which SetActiveFile and activeBuffer
// use as the index.
CUserInterfaceFile::CUserInterfaceFile()
    : m_chFileNames{"UserInterface_SETTINGS_SINGLE.xml", "UserInterface_SETTINGS_PJT.xml",
                    "UserInterface_SETTINGS_PRG.xml"}
{
    const platform::DateTime now = platform::Clock::now();
    // Each buffer starts with an empty path, so its first check in IsFileChanged differs from any
    // non-empty active path and counts as changed.
    for (FileBuffer& buffer : m_Buffers)
        buffer.stamp = now;
}

CUserInterfaceFile::~CUserInterfaceFile() = default;

void CUserInterfaceFile::showMessage(const std::string& text) const
{
    // Without locations the box gets an empty caption.
    platform::messageBox(text, m_pLocations ? m_pLocations->Caption() : std::string());
}

bool CUserInterfaceFile::SetActiveFile(std::string_view pFile)
{
    int code = NoFile;
    // Only the exact strings "SINGLE", "PJT" and "PRG" are accepted; anything else leaves the
    // active file as it was and reports an error.
    if (pFile == "SINGLE")
        code = SingleFile;
    else if (pFile == "PJT")
        code = PjtFile;
    else if (pFile == "PRG")
        code = PrgFile;
    if (code == NoFile) {
        showMessage("Fehler!\nUngueltige Festlegung fuer pFile in der >Funktion SetActiveFile<.");
        return false;
    }
    // The folders are read now, from the blocks as they stand.
    if (!m_pLocations)
        m_chActiveFolder.clear();
    else
        m_chActiveFolder = code == PrgFile ? m_pLocations->SettingsFolder() : m_pLocations->ProjectFolder();
    // The path is the folder joined directly to the name, with no separator added, so the folder
    // has to end with one.
    m_chActiveFileName = m_chFileNames[static_cast<std::size_t>(code - 1)];
    m_nActiveFile = code;
    return true;
}

std::string CUserInterfaceFile::GetActiveFilePath() const
{
    // An empty folder gives an empty path, which opensForReading rejects.
    return m_chActiveFolder.empty() ? std::string() : m_chActiveFolder + m_chActiveFileName;
}

CUserInterfaceFile::FileBuffer* CUserInterfaceFile::activeBuffer()
{
    // NoFile yields no buffer, so IsFileChanged reports a change and BufferFile fails before a
    // file has been chosen.
    return m_nActiveFile == NoFile ? nullptr : &m_Buffers[static_cast<std::size_t>(m_nActiveFile - 1)];
}

const CUserInterfaceFile::FileBuffer* CUserInterfaceFile::activeBuffer() const
{
    return m_nActiveFile == NoFile ? nullptr : &m_Buffers[static_cast<std::size_t>(m_nActiveFile - 1)];
}

void CUserInterfaceFile::markReRead()
{
    // The young parse is dropped whatever the active file is, while only the active file's buffer
    // is flagged.
    m_pYoung.reset();
    if (FileBuffer* buffer = activeBuffer())
        buffer->bReRead = true;
}

// Opens and parses the active file; reports a file that cannot be opened or parsed.
bool CUserInterfaceFile::loadActive(XmlDocument& document, std::string& path) const
{
    // The path is handed back so callers can save to the same file they loaded.
    path = GetActiveFilePath();
    if (!opensForReading(path)) {
        showMessage(kOpenError);
        return false;
    }
    if (!document.load(path)) {
        ShowXmlParseError(document);
        return false;
    }
    return true;
}

int CUserInterfaceFile::countFirstRoot(const XmlDocument& document)
{
    const std::vector<XmlNode> roots = document.selectAll("Root_Element");
    // Only the first root is counted; -1 marks a document without any `Root_Element`.
    return roots.empty() ? -1 : static_cast<int>(grafikObjekte(roots.front()).size());
}

// The first `GrafikObjekt` in document order that has an `Objekt-ID` child whose text equals
// chObjektID, or that stands at position nPos within its `Root_Element`.
XmlNode CUserInterfaceFile::findElement(const XmlDocument& document, bool bById, std::string_view chObjektID,
                                        int nPos)
{
    for (const XmlNode& root : document.selectAll("Root_Element")) {
        int position = 0;
        for (const XmlNode& element : grafikObjekte(root)) {
            ++position;
            // A position search never looks at IDs, and an ID search ignores nPos.
            if (!bById) {
                if (position == nPos)
                    return element;
                continue;
            }
            for (const XmlNode& id : element.selectNodes("Objekt-ID")) {
                if (id.rawText() == chObjektID)
                    return element;
            }
        }
    }
    return XmlNode();
}

void CUserInterfaceFile::readElement(const XmlNode& element, CLayoutor_PARAMETERS& record)
{
    UserInterfaceDocument::ReadElement(element, record);
}

void CUserInterfaceFile::writeElement(XmlNode& element, const CLayoutor_PARAMETERS& record,
                                      std::string_view chObjektID)
{
    UserInterfaceDocument::WriteElement(element, record, chObjektID);
}

bool CUserInterfaceFile::ReadWriteElement(bool bRead, CLayoutor_PARAMETERS* pRecord, bool bById,
                                          std::string_view chObjektID, int nPos)
{
    // A null record fails quietly, without a message.
    if (!pRecord)
        return false;
    const std::string path = GetActiveFilePath();
    if (!opensForReading(path)) {
        showMessage(kOpenError);
        return false;
    }
    if (!bRead)
        markReRead();
    XmlDocument document;
    if (!document.load(path)) {
        ShowXmlParseError(document);
        return false;
    }
    XmlNode element = findElement(document, bById, chObjektID, nPos);
    if (!element)
        return false;
    if (bRead) {
        readElement(element, *pRecord);
        return true;
    }
    writeElement(element, *pRecord, chObjektID);
    // Only the one element is rewritten; the rest of the file is saved back as it was parsed.
    return document.save(path);
}

bool CUserInterfaceFile::readWriteBuffered(std::string_view selector, bool bRead, bool bUseBuffer,
                                           CLayoutor_PARAMETERS* pRecord, bool bById, std::string_view chObjektID,
                                           int nPos)
{
    if (!SetActiveFile(selector))
        return false;
    // Writes always go to the file itself, never into the buffer.
    if (!bRead)
        return ReadWriteElement(false, pRecord, bById, chObjektID, nPos);
    platform::DateTime modified;
    // An unchanged file is served from the buffer without opening the file.
    if (!IsFileChanged(modified))
        return ReadBufferedElement(pRecord, bById, chObjektID, nPos);
    // A file changed within the last 3 seconds may still be being written: read it directly.
    if (bUseBuffer && FileLocations::IsSettled(modified)) {
        // A failed re-buffering fails the read instead of falling back to a direct parse.
        if (!BufferFile())
            return false;
        return ReadBufferedElement(pRecord, bById, chObjektID, nPos);
    }
    return readYoungElement(pRecord, bById, chObjektID, nPos);
}

// Without a hold, or for a file whose time could not be read, every read parses the file.
bool CUserInterfaceFile::readYoungElement(CLayoutor_PARAMETERS* pRecord, bool bById, std::string_view chObjektID,
                                          int nPos)
{
    const std::string path = GetActiveFilePath();
    FileStamp stamp;
    // Without a hold there is no cache to keep, and without a stamp a cache could not be checked,
    // so the file is read and parsed directly.
    if (m_nYoungHolds == 0 || !pRecord || !FileStamp::Of(path, stamp))
        return ReadWriteElement(true, pRecord, bById, chObjektID, nPos);
    // A different path or stamp means the cached parse no longer matches the file on disk.
    if (!m_pYoung || m_pYoung->path != path || !(m_pYoung->stamp == stamp)) {
        m_pYoung.reset();
        auto young = std::make_unique<YoungDocument>();
        // A load failure leaves no cache, so the next young read tries the file again.
        if (!loadActive(young->document, young->path))
            return false;
        // The stamp was read before the content was loaded, so a write during loading makes the
        // cache look stale rather than current.
        young->stamp = stamp;
        m_pYoung = std::move(young);
    }
    const XmlNode element = m_pYoung->find(bById, chObjektID, nPos);
    if (!element)
        return false;
    readElement(element, *pRecord);
    return true;
}

bool CUserInterfaceFile::ReadWritePrgFile(bool bRead, bool bUseBuffer, CLayoutor_PARAMETERS* pRecord)
{
    if (!pRecord)
        return false;
    // The record goes back with the placeholder ID and the element at position 1 is used; the PRG
    // file is treated as holding one record.
    pRecord->chObjektID = kNullObjektId;
    return readWriteBuffered("PRG", bRead, bUseBuffer, pRecord, false, kNullObjektId, 1);
}

bool CUserInterfaceFile::ReadWritePjtFile(bool bRead, bool bUseBuffer, CLayoutor_PARAMETERS* pRecord)
{
    if (!pRecord)
        return false;
    pRecord->chObjektID = kNullObjektId;
    // Same single-record rule as the PRG file, applied to the project's PJT file.
    return readWriteBuffered("PJT", bRead, bUseBuffer, pRecord, false, kNullObjektId, 1);
}

bool CUserInterfaceFile::ReadWriteSingleFile(bool bRead, bool bUseBuffer, CLayoutor_PARAMETERS* pRecord, bool bById,
                                             std::string_view chObjektID, int nPos)
{
    return readWriteBuffered("SINGLE", bRead, bUseBuffer, pRecord, bById, chObjektID, nPos);
}

bool CUserInterfaceFile::IsFileChanged(platform::DateTime& modified)
{
    const std::string path = GetActiveFilePath();
    const FileBuffer* buffer = activeBuffer();
    // A missing buffer or an unreadable modification time counts as a change, which sends the read
    // to re-buffering or a direct parse.
    if (!buffer || !FileLocations::GetModificationTime(path, modified))
        return true;
    // A new folder for the same file name, or a pending re-read flag, also makes the buffer stale
    // even when the time is the same.
    return modified != buffer->stamp || path != buffer->path || buffer->bReRead;
}

bool CUserInterfaceFile::BufferFile()
{
    FileBuffer* buffer = activeBuffer();
    if (!buffer)
        return false;
    // The third argument is true only when buffering the SINGLE file with a host window present.
    BufferingScope indicator(m_pLocations ? m_pLocations->Indicator() : nullptr,
                             "Puffere Interface-Datei - Bitte warten...",
                             m_nActiveFile == SingleFile && m_pLocations && m_pLocations->HasHostWindow());

    std::string path = GetActiveFilePath();
    // The time is taken before the content: a change while reading makes the buffer stale.
    platform::DateTime modified;
    const bool haveTime = FileLocations::GetModificationTime(path, modified);

    std::vector<SctLayoutor_PARAMETERS> elements;
    XmlDocument document;
    if (loadActive(document, path)) {
        // Element n is the first `GrafikObjekt` at position n of any `Root_Element`.
        std::vector<std::vector<XmlNode>> roots;
        for (const XmlNode& root : document.selectAll("Root_Element"))
            roots.push_back(grafikObjekte(root));
        // Progress is measured against the element count of the first root; -1 when the document
        // has no root.
        const int total = roots.empty() ? -1 : static_cast<int>(roots.front().size());
        elements.reserve(10);
        // The loop stops at the first n that no root reaches: with roots of 2 and 4 elements it
        // buffers 4 records, the first two from the first root.
        for (std::size_t n = 1;; ++n) {
            indicator.progress(static_cast<int>(n), total);
            const auto root = std::find_if(roots.begin(), roots.end(),
                                           [n](const std::vector<XmlNode>& list) { return list.size() >= n; });
            if (root == roots.end())
                break;
            const XmlNode& element = (*root)[n - 1];
            CLayoutor_PARAMETERS record;
            readElement(element, record);
            SctLayoutor_PARAMETERS entry;
            UserInterfaceRows::CopyFields(entry, record);
            elements.push_back(std::move(entry));
        }
    }
    // Without a time the new records are dropped and the old buffer stays as it was, so the read
    // fails instead of keeping a buffer that could not be checked.
    if (!haveTime)
        return false;
    // All four fields are replaced together, so the buffer always describes one reading of one
    // path.
    buffer->elements = std::move(elements);
    buffer->bReRead = false;
    buffer->stamp = modified;
    buffer->path = path;
    return true;
}

bool CUserInterfaceFile::ReadBufferedElement(CLayoutor_PARAMETERS* pRecord, bool bById, std::string_view chObjektID,
                                             int nPos) const
{
    const FileBuffer* buffer = activeBuffer();
    if (!pRecord || !buffer)
        return false;
    const SctLayoutor_PARAMETERS* entry = nullptr;
    if (bById) {
        // Linear search for the first record with that ID, matching the first-element rule of
        // findElement.
        for (const auto& candidate : buffer->elements) {
            if (candidate.chObjektID == chObjektID) {
                entry = &candidate;
                break;
            }
        }
    } else if (nPos >= 1 && nPos <= static_cast<int>(buffer->elements.size())) {
        // Positions are 1-based in the buffer as well as in the file.
        entry = &buffer->elements[static_cast<std::size_t>(nPos - 1)];
    }
    if (!entry)
        return false;
    // The record receives copied fields, so it stays valid after the buffer is rebuilt.
    UserInterfaceRows::CopyFields(*pRecord, *entry);
    return true;
}

int CUserInterfaceFile::CountElements()
{
    XmlDocument document;
    std::string path;
    if (!loadActive(document, path))
        return -1;
    return countFirstRoot(document);
}

int CUserInterfaceFile::CountSingleElements()
{
    // Selecting SINGLE fails only for an invalid selector, so -1 here comes from an unreadable
    // file or a document without a root.
    return SetActiveFile("SINGLE") ? CountElements() : -1;
}

// Writes a freshly constructed record ("not set" values) into the element and saves the file.
bool CUserInterfaceFile::writeFreshRecord(XmlDocument& document, const std::string& path, XmlNode element,
                                          std::string_view chObjektID)
{
    if (!element)
        return false;
    markReRead();
    // A default-constructed record carries the "not set" values that clear every field of the
    // element.
    const CLayoutor_PARAMETERS fresh;
    writeElement(element, fresh, chObjektID);
    return document.save(path);
}

bool CUserInterfaceFile::InsertElement(std::string_view chObjektID)
{
    XmlDocument document;
    std::string path;
    if (!loadActive(document, path))
        return false;
    // Duplicate IDs are refused before anything is changed, with a message.
    if (findElement(document, true, chObjektID, 0)) {
        showMessage("Fehler!\n Datensatz existiert bereits");
        return false;
    }
    // The count comes from the first root only, so the placeholder rule applies only when that
    // root holds at most one element.
    const int count = countFirstRoot(document);

    // The new element goes before the first one it sorts before; a lone "NULL" element is
    // the placeholder that a first insert fills.
    XmlNode place, placeRoot, last, lastRoot, placeholder;
    for (const XmlNode& root : document.selectAll("Root_Element")) {
        for (const XmlNode& element : grafikObjekte(root)) {
            last = element;
            lastRoot = root;
            const std::string id = element.selectSingleNode("Objekt-ID").text();
            // The first element that the new ID sorts before marks the insert point; the search
            // then stops for all roots.
            if (ObjektId::CompareObjektIDs(chObjektID, id) == ObjektId::kFirstBefore) {
                place = element;
                placeRoot = root;
                break;
            }
            // Once a placeholder is met, the search stops there and the new record replaces it
            // instead of being added next to it.
            if (count < 2 && id == kNullObjektId) {
                placeholder = element;
                break;
            }
        }
        if (place || placeholder)
            break;
    }
    // The placeholder itself is filled, never another element that happens to stand first.
    if (placeholder)
        return writeFreshRecord(document, path, placeholder, chObjektID);
    // Without any existing element there is nothing to copy the element's structure from, so
    // nothing is inserted.
    if (!last)
        return false;  // no element to copy
    XmlNode root = place ? placeRoot : lastRoot;
    // A copy of the element at the insert point, or of the last element when the new ID sorts
    // after all, gives the new node the existing structure; with no place it goes into the last
    // element's root, and writeFreshRecord then overwrites its fields.
    const XmlNode copy = root.insertCopyBefore(place ? place : last, place);
    if (!copy)
        return false;
    return writeFreshRecord(document, path, copy, chObjektID);
}

bool CUserInterfaceFile::InsertSingleElement(std::string_view chObjektID)
{
    return SetActiveFile("SINGLE") && InsertElement(chObjektID);
}

bool CUserInterfaceFile::DeleteElement(bool bById, std::string_view chObjektID, int nPos)
{
    XmlDocument document;
    std::string path;
    if (!loadActive(document, path))
        return false;
    // Measured before the lookup, on the first root, to decide between removing the element and
    // blanking it.
    const int count = countFirstRoot(document);
    const XmlNode element = findElement(document, bById, chObjektID, nPos);
    if (!element)
        return false;
    // The last element stays as the placeholder "NULL" that the next insert fills. It is the
    // element asked for that turns into it, never another one.
    if (count < 2)
        return writeFreshRecord(document, path, element, kNullObjektId);
    XmlNode parent = element.parent();
    // The element is taken out of its own parent, which may be any root, and the file is saved
    // only if the removal worked.
    return parent.removeChild(element) && document.save(path);
}

bool CUserInterfaceFile::LoadSingleDocument(UserInterfaceDocument& document)
{
    if (!SetActiveFile("SINGLE"))
        return false;
    const std::string path = GetActiveFilePath();
    if (!opensForReading(path)) {
        showMessage(kOpenError);
        return false;
    }
    // The whole document is loaded for callers that make several changes and save once through
    // SaveSingleDocument.
    if (!document.Load(path)) {
        ShowXmlParseError(document.Xml());
        return false;
    }
    return true;
}

bool CUserInterfaceFile::SaveSingleDocument(const UserInterfaceDocument& document)
{
    if (!SetActiveFile("SINGLE"))
        return false;
    // Buffers and the young parse are invalidated before saving, so a failed save still forces the
    // next read to go to the file.
    markReRead();
    const std::string path = GetActiveFilePath();
    return !path.empty() && document.Save(path);
}

UserInterfaceDocument::MessageFn CUserInterfaceFile::MessageShower() const
{
    // The lambda captures this, so it must not be called after this object is destroyed.
    return [this](const std::string& text) { showMessage(text); };
}

bool CUserInterfaceFile::DeleteSingleElement(bool bById, std::string_view chObjektID, int nPos)
{
    // Selecting SINGLE first means the deletion always works on the SINGLE file, whatever file was
    // active before.
    return SetActiveFile("SINGLE") && DeleteElement(bById, chObjektID, nPos);
}

} // namespace layoutor
