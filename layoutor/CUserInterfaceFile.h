#pragma once
// The user-interface XML files: one `GrafikObjekt` per element window under "//Root_Element",
// with its Objekt-ID, Parameter-ID, texts and style numbers.
//   1 "SINGLE"  "UserInterface_SETTINGS_SINGLE.xml"  project folder   the project's elements
//   2 "PJT"     "UserInterface_SETTINGS_PJT.xml"     project folder   project-wide styles
//   3 "PRG"     "UserInterface_SETTINGS_PRG.xml"     settings folder  program-wide styles
// Every operation that names a file selects it first. Reads are served from an in-memory
// buffer per file, keyed by the file's path and modification time; writes go to the file,
// which is saved as a whole (atomically, keeping its encoding and declaration). Layoutor keeps
// one object for the life of the process; it holds no open file or parser between calls.

#include "CLayoutor_PARAMETERS.h"
#include "platform/DateTime.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class XmlDocument;
class XmlNode;

namespace layoutor {

class FileLocations;
class UserInterfaceDocument;

class CUserInterfaceFile {
public:
    enum FileCode : int { NoFile = 0, SingleFile = 1, PjtFile = 2, PrgFile = 3 };

    CUserInterfaceFile();
    virtual ~CUserInterfaceFile();
    CUserInterfaceFile(const CUserInterfaceFile&) = delete;
    CUserInterfaceFile& operator=(const CUserInterfaceFile&) = delete;

    // Where the files lie (project and settings folders); null: no folders, no files.
    void SetLocations(const FileLocations* pLocations) { m_pLocations = pLocations; }

    // Selects "SINGLE", "PJT" or "PRG" (exactly so); any other text shows a message and
    // leaves the active file as it was.
    bool SetActiveFile(std::string_view pFile);
    int GetActiveFile() const { return m_nActiveFile; }
    // Folder and name of the active file; empty while its folder is unknown.
    std::string GetActiveFilePath() const;

    // Reads (bRead) or writes one `GrafikObjekt` of the active file, chosen by Objekt-ID
    // (bById, matched byte for byte) or by 1-based position within its `Root_Element`.
    // A write never creates an element, and writes chObjektID into `Objekt-ID`.
    bool ReadWriteElement(bool bRead, CLayoutor_PARAMETERS* pRecord, bool bById, std::string_view chObjektID, int nPos);

    // The first element (Objekt-ID "NULL") of the program-wide or project-wide file; the
    // record's chObjektID becomes "NULL".
    bool ReadWritePrgFile(bool bRead, bool bUseBuffer, CLayoutor_PARAMETERS* pRecord);
    bool ReadWritePjtFile(bool bRead, bool bUseBuffer, CLayoutor_PARAMETERS* pRecord);
    bool ReadWriteSingleFile(bool bRead, bool bUseBuffer, CLayoutor_PARAMETERS* pRecord, bool bById,
                             std::string_view chObjektID, int nPos);

    // True when the active file must be read again: its time cannot be read or differs from
    // the buffer's, the buffer belongs to another path, or the file was written since.
    bool IsFileChanged(platform::DateTime& modified);
    // Rebuilds the active file's buffer; a failure keeps the old one.
    bool BufferFile();
    bool ReadBufferedElement(CLayoutor_PARAMETERS* pRecord, bool bById, std::string_view chObjektID, int nPos) const;

    // Number of `GrafikObjekt` elements of the first `Root_Element`; -1 on failure.
    int CountElements();
    int CountSingleElements();
    // Inserts a new element with "not set" values at its place in Objekt-ID order.
    bool InsertElement(std::string_view chObjektID);
    bool InsertSingleElement(std::string_view chObjektID);
    // Deletes an element; the only element of a file becomes the placeholder "NULL" instead.
    bool DeleteElement(bool bById, std::string_view chObjektID, int nPos);
    bool DeleteSingleElement(bool bById, std::string_view chObjektID, int nPos);

    // The SINGLE file as one document, for an operation that changes many elements: loaded
    // once (a file that cannot be opened or parsed is reported as by the other operations),
    // changed in memory and saved once, atomically (false leaves the file as it was).
    bool LoadSingleDocument(UserInterfaceDocument& document);
    bool SaveSingleDocument(const UserInterfaceDocument& document);
    // Shows a message as this file layer does (the caption of Layoutor's boxes).
    std::function<void(const std::string&)> MessageShower() const;

    // While one lives, a file too young for its buffer (changed within the last seconds, so
    // read straight from the disk) is parsed once and its document kept as long as the file's
    // time (to the nanosecond) and size stay and nothing is written, instead of parsed once per
    // element read. Opening a project reads every element right after job 5 saved the file.
    class YoungFileHold {
    public:
        explicit YoungFileHold(CUserInterfaceFile& file);
        ~YoungFileHold();
        YoungFileHold(const YoungFileHold&) = delete;
        YoungFileHold& operator=(const YoungFileHold&) = delete;

    private:
        CUserInterfaceFile& m_file;
    };

private:
    struct YoungDocument;

    struct FileBuffer {
        bool bReRead = true;
        platform::DateTime stamp;
        std::string path;
        std::vector<SctLayoutor_PARAMETERS> elements;
    };

    FileBuffer* activeBuffer();
    const FileBuffer* activeBuffer() const;
    void markReRead();
    bool readWriteBuffered(std::string_view selector, bool bRead, bool bUseBuffer, CLayoutor_PARAMETERS* pRecord,
                           bool bById, std::string_view chObjektID, int nPos);
    bool loadActive(XmlDocument& document, std::string& path) const;
    bool readYoungElement(CLayoutor_PARAMETERS* pRecord, bool bById, std::string_view chObjektID, int nPos);
    static int countFirstRoot(const XmlDocument& document);
    static XmlNode findElement(const XmlDocument& document, bool bById, std::string_view chObjektID, int nPos);
    static void readElement(const XmlNode& element, CLayoutor_PARAMETERS& record);
    static void writeElement(XmlNode& element, const CLayoutor_PARAMETERS& record, std::string_view chObjektID);
    bool writeFreshRecord(XmlDocument& document, const std::string& path, XmlNode element, std::string_view chObjektID);
    void showMessage(const std::string& text) const;

    std::string m_chActiveFileName = "UserInterface.xml";
    std::string m_chActiveFolder;
    int m_nActiveFile = NoFile;
    std::array<std::string, 3> m_chFileNames;   // SINGLE, PJT, PRG
    std::array<FileBuffer, 3> m_Buffers;        // SINGLE, PJT, PRG
    const FileLocations* m_pLocations = nullptr;
    int m_nYoungHolds = 0;
    std::unique_ptr<YoungDocument> m_pYoung;    // while held: the young file last parsed
};

} // namespace layoutor
