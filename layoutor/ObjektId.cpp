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

int byNumber(long a, long b)
{
    if (a == b)
        return ObjektId::kEqual;
    return a < b ? ObjektId::kFirstBefore : ObjektId::kSecondBefore;
}

} // namespace

std::vector<std::string> ObjektId::splitPlace(std::string_view place)
{
    std::vector<std::string> parts;
    std::string part;
    for (int k = 1; CTokenizer::GetToken(place, ".", k, part); ++k)
        parts.push_back(part);
    return parts;
}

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
        parsed.valid = parsed.n != 0 && !parsed.placeParts.empty();
    } else {
        parsed.n = number(id);
        parsed.valid = parsed.n >= 1;
    }
    return parsed;
}

int ObjektId::comparePlaces(const Parsed& a, const Parsed& b)
{
    const std::size_t common = std::min(a.placeParts.size(), b.placeParts.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int order = byNumber(number(a.placeParts[i]), number(b.placeParts[i]));
        if (order != kEqual)
            return order;
    }
    if (a.placeParts.size() != b.placeParts.size())
        return a.placeParts.size() < b.placeParts.size() ? kFirstBefore : kSecondBefore;
    return byNumber(a.n, b.n);
}

int ObjektId::CompareObjektIDs(std::string_view id1, std::string_view id2)
{
    const Parsed a = parse(id1);
    const Parsed b = parse(id2);
    if (!a.valid || !b.valid)
        return kInvalid;
    if (a.hasPlace && b.hasPlace)
        return comparePlaces(a, b);
    if (a.hasPlace != b.hasPlace)
        return a.hasPlace ? kSecondBefore : kFirstBefore;
    return byNumber(a.n, b.n);
}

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
    parent += platform::Numbers::formatInt(number(parts.back()));
    return true;
}

bool ObjektId::IsInSubtree(std::string_view id, std::string_view ancestorId)
{
    const Parsed element = parse(id);
    const Parsed ancestor = parse(ancestorId);
    if (!element.valid || !ancestor.valid || !element.hasPlace)
        return false;
    // The ancestor's place: its P followed by its n (a root board's place is its number).
    std::vector<long> place;
    for (const std::string& part : ancestor.placeParts)
        place.push_back(number(part));
    place.push_back(ancestor.n);
    if (element.placeParts.size() < place.size())
        return false;
    for (std::size_t i = 0; i < place.size(); ++i) {
        if (number(element.placeParts[i]) != place[i])
            return false;
    }
    return true;
}

} // namespace layoutor
