#pragma once
// Objekt-IDs place every element of a user interface in the window tree:
//   "N"    a root board (N >= 1), whose parent is the host window;
//   "P_n"  an element inside the element that P names; P is one or more whole numbers joined
//          by ".", n is a whole number other than 0.
// The parent of P_n is P when P has one part, else P without its last part, "_", and the
// last part as a plain number (1.3.1_2 -> 1.3_1 -> 1_3 -> 1). The place of P_n is P.n.
// Numbers are compared as numbers (1_2 before 1_10), never as text.

#include <string>
#include <string_view>
#include <vector>

namespace layoutor {

class ObjektId {
public:
    // Results of CompareObjektIDs.
    static constexpr int kInvalid = -1;
    static constexpr int kEqual = 0;
    static constexpr int kFirstBefore = 1;
    static constexpr int kSecondBefore = 2;

    // -1 when either id is invalid, 0 when they are equal, 1 when id1 comes first, 2 when id2
    // comes first. "1" comes before everything; then by place, a place before every longer
    // place that starts with it; among equal places by n. A parent always precedes its children.
    static int CompareObjektIDs(std::string_view id1, std::string_view id2);

    // The parent's Objekt-ID; empty for a root board (its parent is the host window).
    // False for an invalid id.
    static bool GetParentObjektID(std::string_view id, std::string& parent);

    // True when the element id lies in the subtree of the element ancestorId: the part of id
    // before "_" equals the ancestor's place or continues it with "." and further parts,
    // compared part by part. An element is not inside its own subtree.
    static bool IsInSubtree(std::string_view id, std::string_view ancestorId);

    // The place of an element, P.n ("1.3" for 1_3, "1" for the root board); empty when invalid.
    static std::string Place(std::string_view id);
    // The id that element id gets when the subtree of fromId moves to the place of toId: the
    // place of toId, then the place parts of id beyond the place of fromId, "_" and its n.
    // False when id does not lie inside the subtree of fromId or toId is invalid.
    static bool Rebase(std::string_view id, std::string_view fromId, std::string_view toId, std::string& out);

    // An Objekt-ID read once for many comparisons: its place parts and n as numbers.
    struct Key {
        bool valid = false;
        bool hasPlace = false;
        std::vector<long> place;
        long n = 0;
    };
    static Key MakeKey(std::string_view id);
    // CompareObjektIDs on ids read before.
    static int CompareKeys(const Key& a, const Key& b);
    // IsInSubtree on ids read before.
    static bool IsInSubtree(const Key& element, const Key& ancestor);

    // The order of the element list: the positions of ids as the list takes them. The valid
    // ids in Objekt-ID order, equal ids in their given order; an invalid id keeps its place
    // behind the ids given before it (it is taken as soon as it is the first id left).
    static std::vector<std::size_t> ElementListOrder(const std::vector<std::string_view>& ids);

private:
    struct Parsed {
        bool valid = false;
        bool hasPlace = false;
        std::vector<std::string> placeParts;  // the parts of P as written
        long n = 0;
    };

    static Parsed parse(std::string_view id);
    static std::vector<std::string> splitPlace(std::string_view place);
    static int comparePlaces(const Key& a, const Key& b);
};

} // namespace layoutor
