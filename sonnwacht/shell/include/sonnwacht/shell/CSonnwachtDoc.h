#pragma once
// The program's one document. It holds no data; it only names the open project file, which
// gives the main window its title, and feeds the recent-file list.

#include <string>

class CSonnwachtDoc {
public:
    static constexpr const char* UntitledName = "Unbenannt";

    // Registers the document as the application's Document.
    CSonnwachtDoc();
    ~CSonnwachtDoc();
    CSonnwachtDoc(const CSonnwachtDoc&) = delete;
    CSonnwachtDoc& operator=(const CSonnwachtDoc&) = delete;

    // The full path of the open project file; empty while untitled.
    const std::string& PathName() const { return m_pathName; }
    // The file name of the path, or "Unbenannt".
    const std::string& Title() const { return m_title; }

    // The document now stands for this file; addToRecent puts the path at the head of the
    // recent-file list.
    void SetPathName(const std::string& path, bool addToRecent);
    // Back to "Unbenannt", without touching the recent-file list.
    void SetUntitled();

private:
    std::string m_pathName;
    std::string m_title = UntitledName;
};
