/*
 * Holds one parsed user-interface document with a flat list of entries, one per GrafikObjekt of
 * every Root_Element, each caching its root, node, raw Objekt-ID text and parsed key. Load builds
 * that list. Look-ups by id scan it byte for byte against the raw text, while placement and
 * subtree queries use the keys. Every changing operation edits the XML and the list together and
 * ends with forgetRemoved, which drops entries whose nodes left the document through the change.
 * Save writes the document without consulting the list.
 */
#include "UserInterfaceDocument.h"

#include "UserInterfaceRows.h"

#include <algorithm>

namespace layoutor {
namespace {

// The Objekt-ID text of the placeholder element, compared with the trimmed text of an element's
// Objekt-ID.
constexpr const char* kNullObjektId = "NULL";

} // namespace

UserInterfaceDocument::UserInterfaceDocument(MessageFn message) : m_message(std::move(message)) {}

// Store runs once per node found, so a path that finds no node leaves that field of the record as
// it was.
void UserInterfaceDocument::ReadElement(const XmlNode& element, CLayoutor_PARAMETERS& record)
{
    // Every node a path finds is handled, so where a path finds several the last one wins. The
    // Objekt-ID is kept exactly as it stands: ids must match as the file has them.
    for (int no = 1; no <= UserInterfaceRows::kCount; ++no) {
        for (const XmlNode& node : element.selectNodes(UserInterfaceRows::Path(no))) {
            const std::string text = no == UserInterfaceRows::kObjektIdRow ? node.rawText() : node.text();
            UserInterfaceRows::Store(no, text, record);
        }
    }
}

// Each row is formatted once and written into every node its path finds; a path that finds no node
// adds none.
void UserInterfaceDocument::WriteElement(XmlNode& element, const CLayoutor_PARAMETERS& record,
                                         std::string_view objektId)
{
    for (int no = 1; no <= UserInterfaceRows::kCount; ++no) {
        const std::string text = UserInterfaceRows::Format(no, record, objektId);
        for (XmlNode& node : element.selectNodes(UserInterfaceRows::Path(no)))
            node.setText(text);
    }
}

// State is reset before loading, so a failed load leaves no entries and no first root.
bool UserInterfaceDocument::Load(const std::string& path)
{
    m_entries.clear();
    m_firstRoot = XmlNode();
    m_bMessageShown = false;
    if (!m_document.load(path))
        return false;
    // The mark is taken after loading so that forgetRemoved reacts only to removals caused by
    // later changes.
    m_removalMark = m_document.removalMark();
    for (const XmlNode& root : m_document.selectAll("Root_Element")) {
        if (!m_firstRoot)
            m_firstRoot = root;
        for (const XmlNode& element : root.selectNodes("GrafikObjekt")) {
            Entry entry;
            entry.root = root;
            entry.node = element;
            const XmlNode id = element.selectSingleNode("Objekt-ID");
            // find matches the raw text, while the key comes from the trimmed text, so " 1_2" is
            // found only with its blank but still sorts as 1_2.
            entry.id = id.rawText();
            entry.key = ObjektId::MakeKey(id.text());
            m_entries.push_back(std::move(entry));
        }
    }
    return true;
}

bool UserInterfaceDocument::Save(const std::string& path) const
{
    return m_document.save(path);
}

// Entries are counted by root, so a first root with no GrafikObjekt gives 0 and a document with no
// root gives -1.
int UserInterfaceDocument::Count() const
{
    if (!m_firstRoot)
        return -1;
    int count = 0;
    for (const Entry& entry : m_entries)
        count += entry.root == m_firstRoot ? 1 : 0;
    return count;
}

// A linear scan in which the first entry whose raw id equals objektId byte for byte wins.
std::size_t UserInterfaceDocument::find(std::string_view objektId) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == objektId)
            return i;
    }
    return npos;
}

bool UserInterfaceDocument::ReadAt(std::size_t index, CLayoutor_PARAMETERS& record) const
{
    // This also catches npos from a failed find, so Read of a missing id returns false.
    if (index >= m_entries.size())
        return false;
    ReadElement(m_entries[index].node, record);
    return true;
}

std::string UserInterfaceDocument::TextAt(std::size_t index, std::string_view path) const
{
    if (index >= m_entries.size())
        return std::string();
    const std::vector<XmlNode> nodes = m_entries[index].node.selectNodes(path);
    return nodes.empty() ? std::string() : nodes.back().text();
}

bool UserInterfaceDocument::Read(std::string_view objektId, CLayoutor_PARAMETERS& record) const
{
    return ReadAt(find(objektId), record);
}

// Every Objekt-ID node of the element gets the text, and the cached id and key follow, keeping
// find and placeOf in step with the file.
void UserInterfaceDocument::setId(Entry& entry, std::string_view objektId)
{
    for (XmlNode& node : entry.node.selectNodes("Objekt-ID"))
        node.setText(objektId);
    entry.id = std::string(objektId);
    entry.key = ObjektId::MakeKey(objektId);
}

// The element is written and its cache updated where it stands, with no reordering; forgetRemoved
// then drops entries whose nodes the written text took with it.
bool UserInterfaceDocument::Write(const CLayoutor_PARAMETERS& record, std::string_view objektId)
{
    const std::size_t index = find(objektId);
    if (index == npos)
        return false;
    Entry& entry = m_entries[index];
    WriteElement(entry.node, record, objektId);
    entry.id = std::string(objektId);
    entry.key = ObjektId::MakeKey(objektId);
    forgetRemoved();
    return true;
}

// The flag is set even when no message function was given.
void UserInterfaceDocument::refuseDuplicate()
{
    m_bMessageShown = true;
    if (m_message)
        m_message("Fehler!\n Datensatz existiert bereits");
}

// An invalid key or an invalid entry compares as kInvalid, never kFirstBefore, so an invalid id
// finds no place and goes after the last entry.
std::size_t UserInterfaceDocument::placeOf(const ObjektId::Key& key, std::size_t skip) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i != skip && ObjektId::CompareKeys(key, m_entries[i].key) == ObjektId::kFirstBefore)
            return i;
    }
    return npos;
}

bool UserInterfaceDocument::Insert(std::string_view objektId)
{
    if (Exists(objektId)) {
        refuseDuplicate();
        return false;
    }
    if (m_entries.empty())
        return false;  // no element to copy
    const ObjektId::Key key = ObjektId::MakeKey(objektId);
    // A lone "NULL" element is the placeholder that a first insert fills.
    if (Count() < 2) {
        for (Entry& entry : m_entries) {
            if (entry.key.valid && ObjektId::CompareKeys(key, entry.key) == ObjektId::kFirstBefore)
                break;
            if (entry.node.selectSingleNode("Objekt-ID").text() == kNullObjektId) {
                const CLayoutor_PARAMETERS fresh;
                WriteElement(entry.node, fresh, objektId);
                setId(entry, objektId);
                forgetRemoved();
                return true;
            }
        }
    }
    // Example: with entries 1_1 and 1_3, a new 1_2 gets place 1, so the copy of 1_3 goes before
    // it. For 1_4 there is no place, so the last entry is copied and the new one appended.
    const std::size_t place = placeOf(key, npos);
    const Entry& neighbour = place == npos ? m_entries.back() : m_entries[place];
    // The new element is a copy of its neighbour: without an `Objekt-ID` there, the copy could
    // not carry its id and would be lost to every later look-up.
    if (!neighbour.node.selectSingleNode("Objekt-ID"))
        return false;
    // The copy joins its neighbour's Root_Element, which need not be the first one that Count
    // looks at.
    XmlNode root = neighbour.root;
    XmlNode copy = root.insertCopyBefore(neighbour.node, place == npos ? XmlNode() : neighbour.node);
    if (!copy)
        return false;
    // Only the row paths get the fresh record's values; other nodes of the copy keep the
    // neighbour's content.
    const CLayoutor_PARAMETERS fresh;
    WriteElement(copy, fresh, objektId);
    Entry entry{root, copy, std::string(objektId), key};
    m_entries.insert(place == npos ? m_entries.end() : m_entries.begin() + static_cast<std::ptrdiff_t>(place),
                     std::move(entry));
    forgetRemoved();
    return true;
}

// Write runs only when Insert succeeded; if Write then fails, the inserted element stays with its
// not-set values.
bool UserInterfaceDocument::InsertAndWrite(const CLayoutor_PARAMETERS& record, std::string_view objektId)
{
    return Insert(objektId) && Write(record, objektId);
}

bool UserInterfaceDocument::Delete(std::string_view objektId)
{
    const std::size_t index = find(objektId);
    if (index == npos)
        return false;
    Entry& entry = m_entries[index];
    // The last element stays as the placeholder "NULL" that the next insert fills.
    if (Count() < 2) {
        const CLayoutor_PARAMETERS fresh;
        WriteElement(entry.node, fresh, kNullObjektId);
        setId(entry, kNullObjektId);
        forgetRemoved();
        return true;
    }
    // The node is removed from its actual parent, not from the entry's root.
    XmlNode parent = entry.node.parent();
    if (!parent.removeChild(entry.node))
        return false;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    forgetRemoved();
    return true;
}

// An unchanged id is not checked against itself, so renaming to the same text succeeds; a new id
// already taken raises the duplicate message.
std::size_t UserInterfaceDocument::findToRename(std::string_view objektId, std::string_view newId)
{
    const std::size_t index = find(objektId);
    if (index == npos)
        return npos;
    if (objektId != newId && Exists(newId)) {
        refuseDuplicate();
        return npos;
    }
    return index;
}

// The entry keeps its index, so after a rename the list need not be in Objekt-ID order.
bool UserInterfaceDocument::Rename(std::string_view objektId, std::string_view newId)
{
    const std::size_t index = findToRename(objektId, newId);
    if (index == npos)
        return false;
    setId(m_entries[index], newId);
    forgetRemoved();
    return true;
}

bool UserInterfaceDocument::Move(std::string_view objektId, std::string_view newId)
{
    const std::size_t index = findToRename(objektId, newId);
    if (index == npos)
        return false;
    // With one element there is nowhere else to go, so only the id changes.
    if (m_entries.size() < 2) {
        setId(m_entries[index], newId);
        forgetRemoved();
        return true;
    }
    const ObjektId::Key key = ObjektId::MakeKey(newId);
    // The moved entry itself is skipped, so it cannot become its own place.
    std::size_t place = placeOf(key, index);
    std::size_t anchor = place;
    // Without a place the copy joins the root of the last other entry: with three entries, moving
    // index 2 anchors on index 1, and moving index 0 anchors on index 2.
    if (anchor == npos)
        anchor = index + 1 == m_entries.size() ? index - 1 : m_entries.size() - 1;
    XmlNode root = m_entries[anchor].root;
    // The copy is made before the original is removed, so every node of the element is still there
    // to copy. Without a place, a null node is passed as the reference, matching the append to the
    // end of the list below.
    XmlNode copy = root.insertCopyBefore(m_entries[index].node, place == npos ? XmlNode() : m_entries[place].node);
    if (!copy)
        return false;
    XmlNode parent = m_entries[index].node.parent();
    if (!parent.removeChild(m_entries[index].node))
        return false;
    Entry moved{root, copy, {}, {}};
    setId(moved, newId);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    // Erasing the old entry shifts later ones down by one: moving from index 1 with place 3
    // inserts at index 2, again just before the same element.
    if (place != npos && place > index)
        --place;
    m_entries.insert(place == npos ? m_entries.end() : m_entries.begin() + static_cast<std::ptrdiff_t>(place),
                     std::move(moved));
    forgetRemoved();
    return true;
}

void UserInterfaceDocument::forgetRemoved()
{
    // The mark changes only when something left the document; otherwise the scan for null nodes is
    // skipped.
    const std::uintptr_t mark = m_document.removalMark();
    if (mark == m_removalMark)
        return;  // nothing left the document since the last look
    m_removalMark = mark;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry& entry) { return entry.node.isNull(); }),
                    m_entries.end());
}

// An invalid objektId matches nothing, so the result is empty; the ids are returned as stored,
// untrimmed.
std::vector<std::string> UserInterfaceDocument::SubtreeIds(std::string_view objektId) const
{
    std::vector<std::string> ids;
    const ObjektId::Key ancestor = ObjektId::MakeKey(objektId);
    for (const Entry& entry : m_entries) {
        if (ObjektId::IsInSubtree(entry.key, ancestor))
            ids.push_back(entry.id);
    }
    return ids;
}

// The same test as SubtreeIds, stopping at the first match.
bool UserInterfaceDocument::HasSubtree(std::string_view objektId) const
{
    const ObjektId::Key ancestor = ObjektId::MakeKey(objektId);
    for (const Entry& entry : m_entries) {
        if (ObjektId::IsInSubtree(entry.key, ancestor))
            return true;
    }
    return false;
}

} // namespace layoutor
