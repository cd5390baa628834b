// CKel_Standard1: plain and natural sorting of string lists.
#include "CKel_Standard1.h"

#include "TextCollation.h"

#include <algorithm>
#include <numeric>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t longestDigitRun(const std::string& text)
{
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char c : text) {
        run = isDigit(c) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The text with every run of digits padded on the left with "0" to width characters, so that
// numbers compare by value.
std::string paddedNumbers(const std::string& text, std::size_t width)
{
    std::string key;
    key.reserve(text.size() + width);
    for (std::size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            key += text[i++];
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        key.append(width - (i - start), '0');
        key.append(text, start, i - start);
    }
    return key;
}

// Reorders list by the collation of keyTexts (one per entry); equal keys keep their order.
void sortByKeys(std::vector<std::string>& list, const std::vector<std::string>& keyTexts)
{
    const TextCollation collation;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(list.size());
    for (const std::string& text : keyTexts)
        keys.push_back(collation.key(text));
    std::vector<std::size_t> order(list.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::string> result;
    result.reserve(list.size());
    for (const std::size_t index : order)
        result.push_back(std::move(list[index]));
    list = std::move(result);
}

} // namespace

bool CKel_Standard1::SortStrings(std::vector<std::string>& list)
{
    sortByKeys(list, list);
    return true;
}

bool CKel_Standard1::SortStringsNatural(std::vector<std::string>& list)
{
    // Every number is padded to the same width (at least 20 digits, more when a longer run
    // occurs) before the texts are compared.
    std::size_t width = 20;
    for (const std::string& text : list)
        width = std::max(width, longestDigitRun(text));
    std::vector<std::string> keyTexts;
    keyTexts.reserve(list.size());
    for (const std::string& text : list)
        keyTexts.push_back(paddedNumbers(text, width));
    sortByKeys(list, keyTexts);
    return true;
}
