/*
 * Reads Objekt-IDs into a validity flag, place parts and n, and builds every comparison, parent,
 * subtree and rebase answer on that one parse. parse keeps the place parts as written, while
 * MakeKey turns them into numbers. So ordering and subtree tests compare numbers, while Place,
 * GetParentObjektID and Rebase copy the written parts back into text. The Key forms let a caller
 * read each id once and compare it many times, as ElementListOrder does.
 */
#include "ObjektId.h"

#include "CTokenizer.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace layoutor {
namespace {

long number(std::string_view text)
{
    return platform::Numbers::parseInt(text);
}

// Maps a numeric three-way comparison onto the CompareObjektIDs result codes; it never yields
// kInvalid.
int byNumber(long a, long b)
{
    if (a == b)
        return ObjektId::kEqual;
    return a < b ? ObjektId::kFirstBefore : ObjektId::kSecondBefore;
}

} // namespace

// Takes tokens 1, 2, 3, ... of the place until GetToken reports none, so "1.3" yields "1" and "3",
// each kept as written.
std::vector<std::string> ObjektId::splitPlace(std::string_view place)
{
    std::vector<std::string> parts;
    std::string part;
    for (int k = 1; CTokenizer::GetToken(place, ".", k, part); ++k)
        parts.push_back(part);
    return parts;
}

// The form is decided by whether a second "_" token exists: "1.3_2" gives parts "1", "3" and n 2,
// while "5" has none, so the whole id is read as a root board's number.
ObjektId::Parsed ObjektId::parse(std::string_view id)
{
    Parsed parsed;
    std::string place;
    // An id whose text before "_" is empty has no place the grammar knows.
    if (!CTokenizer::GetToken(id, "_", 1, place) || place.empty())
        return parsed;
    std::string second;
    if (CTokenizer::GetToken(id, "_", 2, second)) {
        parsed.n = number(second);
        parsed.hasPlace = true;
        parsed.placeParts = splitPlace(place);
        // A placed id is valid with any n other than 0, a negative one included, while a root
        // board needs n >= 1.
        parsed.valid = parsed.n != 0 && !parsed.placeParts.empty();
    } else {
        parsed.n = number(id);
        parsed.valid = parsed.n >= 1;
    }
    return parsed;
}

// Validity and n come from the parse and each written place part becomes a number, so "1.3_2"
// gives place {1, 3} and n 2.
ObjektId::Key ObjektId::MakeKey(std::string_view id)
{
    const Parsed parsed = parse(id);
    Key key;
    key.valid = parsed.valid;
    key.hasPlace = parsed.hasPlace;
    key.n = parsed.n;
    for (const std::string& part : parsed.placeParts)
        key.place.push_back(number(part));
    return key;
}

// The shared leading parts decide first, then the shorter place, then n. For 1_5 against 1.3_1, 1
// equals 1, then place length 1 is less than 2, so 1_5 comes first although 5 is more than 3.
int ObjektId::comparePlaces(const Key& a, const Key& b)
{
    const std::size_t common = std::min(a.place.size(), b.place.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int order = byNumber(a.place[i], b.place[i]);
        if (order != kEqual)
            return order;
    }
    if (a.place.size() != b.place.size())
        return a.place.size() < b.place.size() ? kFirstBefore : kSecondBefore;
    return byNumber(a.n, b.n);
}

// A root board, which has no place, precedes every placed id, so "2" comes before "1_1"; two root
// boards compare by their numbers.
int ObjektId::CompareKeys(const Key& a, const Key& b)
{
    if (!a.valid || !b.valid)
        return kInvalid;
    if (a.hasPlace && b.hasPlace)
        return comparePlaces(a, b);
    if (a.hasPlace != b.hasPlace)
        return a.hasPlace ? kSecondBefore : kFirstBefore;
    return byNumber(a.n, b.n);
}

int ObjektId::CompareObjektIDs(std::string_view id1, std::string_view id2)
{
    return CompareKeys(MakeKey(id1), MakeKey(id2));
}

// Example 1.3.1_2: its parts are 1, 3 and 1. The leading parts give "1.3", followed by "_" and the
// last part as a number, so the parent is "1.3_1". With one part, as in 1_3, the parent is that
// part, "1".
bool ObjektId::GetParentObjektID(std::string_view id, std::string& parent)
{
    const Parsed parsed = parse(id);
    if (!parsed.valid)
        return false;
    parent.clear();
    if (!parsed.hasPlace)
        return true;
    const auto& parts = parsed.placeParts;
    if (parts.size() == 1) {
        parent = parts.front();
        return true;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i > 0)
            parent += '.';
        parent += parts[i];
    }
    parent += '_';
    // Only the last part goes through number and formatInt; the leading parts are copied as
    // written.
    parent += platform::Numbers::formatInt(number(parts.back()));
    return true;
}

bool ObjektId::IsInSubtree(std::string_view id, std::string_view ancestorId)
{
    return IsInSubtree(MakeKey(id), MakeKey(ancestorId));
}

// The ancestor's place followed by its n must open the element's place. Ancestor 1_3 (place {1}, n
// 3) needs depth 2: 1.3.2_4 matches 1, then 3. 1_3 itself has a one-part place and fails the
// length test. A root board is never inside anything.
bool ObjektId::IsInSubtree(const Key& element, const Key& ancestor)
{
    if (!element.valid || !ancestor.valid || !element.hasPlace)
        return false;
    // The ancestor's place: its P followed by its n (a root board's place is its number).
    const std::size_t depth = ancestor.place.size() + 1;
    if (element.place.size() < depth)
        return false;
    for (std::size_t i = 0; i < ancestor.place.size(); ++i) {
        if (element.place[i] != ancestor.place[i])
            return false;
    }
    return element.place[depth - 1] == ancestor.n;
}

// Keys are read once and only valid positions are sorted; stable_sort keeps equal ids in their
// input order.
std::vector<std::size_t> ObjektId::ElementListOrder(const std::vector<std::string_view>& ids)
{
    std::vector<Key> keys;
    keys.reserve(ids.size());
    std::vector<std::size_t> valid;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        keys.push_back(MakeKey(ids[i]));
        if (keys.back().valid)
            valid.push_back(i);
    }
    std::stable_sort(valid.begin(), valid.end(),
                     [&](std::size_t a, std::size_t b) { return CompareKeys(keys[a], keys[b]) == kFirstBefore; });
    // The first id left decides: an invalid one is taken itself, else the next valid id in order.
    std::vector<std::size_t> order;
    order.reserve(ids.size());
    std::vector<bool> taken(ids.size(), false);
    std::size_t first = 0;
    std::size_t nextValid = 0;
    // Example ids "1_2", "x", "1_1": the sorted valid positions are 2, 0. Position 0 is the first
    // left and is valid, so 2 is taken. Position 0 is still the first left, so 0 is taken next.
    // Then "x" at 1 is taken itself, giving order 2, 0, 1.
    while (order.size() < ids.size()) {
        while (taken[first])
            ++first;
        // nextValid stays in range: a valid first-left position means some valid position is still
        // untaken, and valid positions are taken only through this list.
        const std::size_t chosen = keys[first].valid ? valid[nextValid++] : first;
        taken[chosen] = true;
        order.push_back(chosen);
    }
    return order;
}

// Each written place part is followed by ".", then n as a number: "1.3_2" gives "1.3.2" and root
// "1" gives "1".
std::string ObjektId::Place(std::string_view id)
{
    const Parsed parsed = parse(id);
    if (!parsed.valid)
        return std::string();
    std::string place;
    for (const std::string& part : parsed.placeParts)
        place += part + '.';
    return place + platform::Numbers::formatInt(parsed.n);
}

// Example: id 1.3.2_4 moves from 1_3 to 2_1. The source covers two parts, 1 and 3, so the
// remaining ".2" follows the target place "2.1", then "_4", giving 2.1.2_4.
bool ObjektId::Rebase(std::string_view id, std::string_view fromId, std::string_view toId, std::string& out)
{
    if (!IsInSubtree(id, fromId))
        return false;
    const std::string target = Place(toId);
    if (target.empty())
        return false;
    const Parsed element = parse(id);
    const Parsed from = parse(fromId);
    // The parts of the source's place: its P parts and its n.
    const std::size_t depth = from.placeParts.size() + 1;
    out = target;
    for (std::size_t i = depth; i < element.placeParts.size(); ++i)
        out += '.' + element.placeParts[i];
    out += '_' + platform::Numbers::formatInt(element.n);
    return true;
}

} // namespace layoutor
