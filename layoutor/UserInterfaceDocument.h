#pragma once
// A user-interface XML file held in memory for an operation that changes many of its elements
// (the automatic design, its update, moving a register page): loaded once, changed with the
// same rules as the single-element operations of CUserInterfaceFile, and saved once as a
// whole, atomically. A failure part way therefore never leaves a half-changed file.
//
// The rules kept: elements are found by the text of their `Objekt-ID` (byte for byte) or by
// their position; a new element is a deep copy of a neighbour inserted before the first
// element it sorts before in Objekt-ID order (after the last when there is none), with every
// field "not set"; a file whose only element is the placeholder "NULL" has that element filled
// instead; deleting the only element turns it into the placeholder. Elements that an operation
// does not touch keep every node and byte.
//
// Usage:
//   UserInterfaceDocument doc;
//   if (!file.LoadSingleDocument(doc)) return false;      // CUserInterfaceFile
//   doc.Insert("1_1") && doc.Write(record, "1_1") && ...;
//   file.SaveSingleDocument(doc);

#include "CLayoutor_PARAMETERS.h"
#include "ObjektId.h"
#include "XmlDocument.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace layoutor {

class UserInterfaceDocument {
public:
    // Shows a message of the file layer (the duplicate insert).
    using MessageFn = std::function<void(const std::string&)>;

    explicit UserInterfaceDocument(MessageFn message = {});

    // Loads and parses the file; no message (the caller reports). False when it cannot.
    bool Load(const std::string& path);
    const XmlDocument& Xml() const { return m_document; }
    // Saves the whole document to path, atomically; false leaves the file as it was.
    bool Save(const std::string& path) const;

    // Number of `GrafikObjekt` elements of the first `Root_Element`; -1 without one.
    int Count() const;
    // Elements of all `Root_Element`s in document order.
    std::size_t Size() const { return m_entries.size(); }
    const std::string& IdAt(std::size_t index) const { return m_entries.at(index).id; }
    bool Exists(std::string_view objektId) const { return find(objektId) != npos; }

    // Reads the element at that index (document order) or with that Objekt-ID.
    bool ReadAt(std::size_t index, CLayoutor_PARAMETERS& record) const;
    bool Read(std::string_view objektId, CLayoutor_PARAMETERS& record) const;
    // The text of one child of the element at that index, path as "CommonStyles/Type" (the
    // last node the path finds, as a read takes it); empty when it has none. Cheaper than a
    // whole read where a walk looks at one field.
    std::string TextAt(std::size_t index, std::string_view path) const;
    std::string TypeAt(std::size_t index) const { return TextAt(index, "CommonStyles/Type"); }
    std::string NameAt(std::size_t index) const { return TextAt(index, "Properties/Name"); }
    // Writes every field of the record into the element with that Objekt-ID.
    bool Write(const CLayoutor_PARAMETERS& record, std::string_view objektId);
    // Inserts a new element ("not set" values) at its place; an existing Objekt-ID is refused
    // with the message "Fehler!\n Datensatz existiert bereits", and so is a neighbour to copy
    // that has no `Objekt-ID` (silently: the new element could not carry its id).
    bool Insert(std::string_view objektId);
    // Insert, then Write.
    bool InsertAndWrite(const CLayoutor_PARAMETERS& record, std::string_view objektId);
    bool Delete(std::string_view objektId);
    // Gives the element another Objekt-ID where it stands.
    bool Rename(std::string_view objektId, std::string_view newId);
    // Gives the element another Objekt-ID and moves it, with every node it has, to its place
    // in Objekt-ID order among the others.
    bool Move(std::string_view objektId, std::string_view newId);
    // The Objekt-IDs of the elements inside the subtree of that element, in document order.
    std::vector<std::string> SubtreeIds(std::string_view objektId) const;
    bool HasSubtree(std::string_view objektId) const;

    // True once an operation showed a message of its own.
    bool MessageShown() const { return m_bMessageShown; }

    // The fields of one `GrafikObjekt` and back (shared with CUserInterfaceFile).
    static void ReadElement(const XmlNode& element, CLayoutor_PARAMETERS& record);
    static void WriteElement(XmlNode& element, const CLayoutor_PARAMETERS& record, std::string_view objektId);

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Entry {
        XmlNode root;
        XmlNode node;
        std::string id;       // the text of its `Objekt-ID`, as it stands
        ObjektId::Key key;    // read from the trimmed text
    };

    std::size_t find(std::string_view objektId) const;
    // The entry of objektId, or npos when there is none or newId is taken by another (told).
    std::size_t findToRename(std::string_view objektId, std::string_view newId);
    // Where an element of that key goes: the index of the first entry it sorts before, or npos.
    std::size_t placeOf(const ObjektId::Key& key, std::size_t skip) const;
    void setId(Entry& entry, std::string_view objektId);
    // A change may take elements with it (a text written over markup that held them, a
    // removed element's nested ones): they are no longer elements of the file.
    void forgetRemoved();
    void refuseDuplicate();

    XmlDocument m_document;
    XmlNode m_firstRoot;
    std::vector<Entry> m_entries;
    MessageFn m_message;
    bool m_bMessageShown = false;
    std::uintptr_t m_removalMark = 0;  // of the document when the entries were last checked
};

} // namespace layoutor
