#pragma once
// The project file "<name>.xmk" in the data folder's "Projekte" folder: every setting of a
// CProjectParameters record as the text of a child element of the file's first Root_Element.
// The file is never created here; writing only replaces the texts of elements it holds.

#include <string>

class CProjectParameters;

class CProjectFile {
public:
    enum Mode { WriteFile = 0, ReadFile = 1 };

    virtual ~CProjectFile() = default;

    // Mode 1 reads the file into the record, mode 0 writes the record into the file.
    // True when the file was read (and the paths derived) or written and saved. A missing
    // file gives false without a message. A file whose values would break the program
    // (inverter count outside 1 to 500, interval below 1, rows per chart below 1 or more
    // than 50 chart pages, a project name that is no plain folder name) is refused with a
    // message, and the record stays as it was.
    static bool ReadWrite(const std::string& fileName, int mode, CProjectParameters* record);
    // The bytes the file would hold after writing the record into it (mode 0), without
    // writing them: for a batch that replaces the file together with others. False as mode 0.
    static bool FileText(const std::string& fileName, const CProjectParameters& record, std::string& bytes);

    // "<data folder>/Projekte/<file name>".
    static std::string PathOf(const std::string& fileName);
};
