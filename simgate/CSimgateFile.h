#pragma once
// MDI.xml in the project folder: the model server's machine and the project's models.
//
//   <Root_Element>
//     <Target-IP>192.168.1.20</Target-IP> <User>..</User> <Password>..</Password>
//     <TargetPath>/home/models</TargetPath>
//     <Modell><Nummer>0</Nummer><Name>Motor</Name></Modell> ...
//   </Root_Element>
//
// Every member works on the file in one pass: it checks that the file opens (else the box
// "Fehler beim Oeffnen der MDI-Datei!"), loads it (else the parse-error report), reads or sets
// the texts, and a write saves the whole file in its own encoding and line ends. Reading
// leaves the record fields it found no element for as they were; where an element occurs more
// than once the last one wins. Until a folder is set there is no file to read.

#include "CSimgateFileData_MODEL.h"
#include "CSimgateFileData_TARGET.h"

#include <string>

class XmlDocument;
class XmlNode;

class CSimgateFile {
public:
    static constexpr const char* kFileName = "MDI.xml";

    // The folder ends with "/"; an empty folder means no project: every member fails.
    void SetFolder(const std::string& folder) { m_folder = folder; }
    const std::string& Folder() const { return m_folder; }
    std::string Path() const;
    // Caption of the boxes: the host's application name.
    void SetCaption(const std::string& caption) { m_caption = caption; }

    // Mode 1 reads the four target texts, mode 0 writes them and saves the file.
    bool ReadWriteTargetData(int mode, CSimgateFileData_TARGET* target);
    // The "Modell" elements under the first root element; -1 when the file cannot be read.
    int GetNumberOfModels();
    // Selects the "Modell" whose "Nummer" is number (byNumber) or the one at the 1-based
    // position; mode 1 reads "Name" and "Nummer" into the record, mode 0 writes them (by
    // number, the record's number becomes number first) and saves.
    bool ReadWriteModelData(int mode, CSimgateFileData_MODEL* model, bool byNumber, int number,
                            int position);
    // Removes the selected "Modell"; the last one left is not removed but set to the defaults.
    bool DeleteModelData(bool byNumber, int number, int position);
    // Adds an entry for a server model number, sorted before the first entry with a smaller
    // number; a single entry still at -99 is reused.
    bool AddModelData(int number);

private:
    bool Load(XmlDocument& document);
    XmlNode SelectModel(const XmlDocument& document, bool byNumber, int number, int position) const;

    std::string m_folder;
    std::string m_caption;
};
