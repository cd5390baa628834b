#pragma once
// XML document services: one document per use, loaded from one file, worked on
// through a handful of DOM-like operations and saved back as a whole.
//
// On pugixml. What the callers get:
// - load(path): reads the file, sniffs its encoding (byte-order mark, else the encoding
//   declaration; none means UTF-8) and parses it. ISO-8859-1, windows-1252 and US-ASCII files
//   are decoded as Windows-1252; UTF-8 (with or without BOM) and UTF-16 with BOM are supported.
//   Any other declared encoding is a load failure, and so is a declaration whose values are
//   not plain (version, encoding name, yes/no). No DTD is fetched and no entity is expanded.
// - All texts handed in and out are UTF-8, whatever the file's encoding.
// - save(path): writes the whole document in the encoding it was loaded in (declaration kept,
//   an "ä" of a Latin-1 file stays the byte 0xE4; characters the encoding cannot hold become
//   character references) with the file's line-end style (CR LF or LF), atomically: a failed
//   save leaves the file unchanged. Untouched parts of the file keep their bytes (whitespace,
//   comments, declaration, empty-element form, line ends inside instructions and the document
//   type), so a save changes only what was changed. A save never writes what load would
//   refuse: such a save fails and leaves the file as it was.
//
// Nodes are light handles into their document, valid while the document lives. A handle to
// an element that was removed (by removeChild, or by a setText over its parent's content)
// acts as a null node from then on: every operation on it finds nothing and changes nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

// Why a load failed. line is 1-based; 0 when the file could not be read at all.
struct XmlParseError {
    int line = 0;
    int errorCode = 0;       // pugixml's parse status number (1 = file missing or unreadable)
    std::string reason;      // German, UTF-8
    std::string sourceText;  // the text of the faulty line (UTF-8, without its line end)
    std::string path;        // the file that was loaded
};

class XmlNode {
public:
    XmlNode() = default;

    // True for a default handle and for a handle to a removed element.
    bool isNull() const;
    explicit operator bool() const { return !isNull(); }

    // The element's name; empty for a null node.
    std::string name() const;

    // selectNodes with a bare element name: the element children of that name, in document
    // order. A path of bare names "A/B" selects step by step (children B of every child A).
    std::vector<XmlNode> selectNodes(std::string_view path) const;
    // Every element child, in document order.
    std::vector<XmlNode> children() const;
    // The first of selectNodes(path), or a null node.
    XmlNode selectSingleNode(std::string_view path) const;

    // The parent element; null for the document element and for a null node.
    XmlNode parent() const;

    // Text read: the element's whole text content (all descendant text), trimmed of blanks,
    // tabs and line ends at both ends.
    std::string text() const;
    // The same text content exactly as it stands, blanks included: for keys that must match
    // byte for byte.
    std::string rawText() const;
    // Text write: replaces the element's whole content by one text node; elements inside it
    // are removed with it. False for a null node.
    bool setText(std::string_view utf8);

    // removeChild: removes child (an element child of this node) with its subtree. The
    // whitespace that stood before it goes with it, so the file's layout stays tidy.
    bool removeChild(const XmlNode& child);

    // cloneNode(deep) + insertBefore: inserts a deep copy of original (all children and
    // attributes; it may belong to this or another document, and may be reference itself)
    // into this node before reference, an element child of this node. A null reference
    // appends the copy after the last element child. The copy gets the same indentation as
    // its neighbours. Returns the copy; null on failure.
    XmlNode insertCopyBefore(const XmlNode& original, const XmlNode& reference);

    friend bool operator==(const XmlNode& a, const XmlNode& b) { return a.m_node == b.m_node; }

private:
    friend class XmlDocument;
    explicit XmlNode(pugi::xml_node_struct* node) : m_node(node) {}
    pugi::xml_node_struct* m_node = nullptr;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Loads and parses the file. False on failure; parseError() then tells why.
    bool load(const std::string& path);
    bool isLoaded() const;
    const XmlParseError& parseError() const;

    // The document element; null when nothing is loaded.
    XmlNode documentElement() const;

    // selectNodes("//name") from the document element: every element of that name anywhere in
    // the document, the document element itself included, in document order.
    std::vector<XmlNode> selectAll(std::string_view name) const;

    // Changes with every element that leaves the document (removeChild, or a setText over
    // elements) and never takes an earlier value again: a caller that keeps handles compares it
    // to learn cheaply whether any of them may have gone.
    std::uintptr_t removalMark() const;

    // The steps up the tree that documents have taken on this thread so far: the tests count
    // them to see that no handle operation climbs towards the root.
    static std::uint64_t upwardStepsForTesting();

    // Saves the whole document to path (normally the loaded file), atomically, in the loaded
    // file's encoding and line-end style. False when nothing is loaded or the write fails.
    bool save(const std::string& path) const;
    // The bytes save(path) would write, without writing them; path only names the file in the
    // message about a name the encoding cannot hold. False when nothing is loaded, that message
    // was shown, or the bytes would not load again.
    bool fileBytes(const std::string& path, std::string& bytes) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Shows the parse error in a box without owner, caption "FEHLER", one OK button, text
// "Fehler beim Oeffnen der XML-Datei!\n\nFehlerhafte Zeile; %i\nFehler-Nr: %i\nGrund: %s\nZeile: %s"
// through platform::messageBox. Always returns -1.
int ShowXmlParseError(const XmlParseError& error);
// The same for the document's last load failure.
int ShowXmlParseError(const XmlDocument& document);
