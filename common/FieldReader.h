#pragma once
// The field reader shared by CTokenizer::GetToken and CKel_Standard1::GetToken.
// Internal to the common library.

#include <string>
#include <string_view>

namespace common_detail {

// step: how far behind the start of a found separator the rest of the text begins
// (0 means the whole separator's length).
inline bool readField(std::string_view text, std::string_view separator, int n, std::string& out,
                      std::size_t step)
{
    if (separator.empty())
        return false;
    if (n <= 0)
        return true;
    if (step == 0)
        step = separator.size();

    // text may be a view of out: work on a copy of the field and assign at the end.
    std::string field;
    bool haveField = false;
    std::string_view rest = text;
    for (int i = 1; i <= n; ++i) {
        const std::size_t p = rest.find(separator);
        if (p != std::string_view::npos) {
            field.assign(rest.substr(0, p));
            haveField = true;
            rest.remove_prefix(p + step);
            continue;
        }
        if (rest.empty()) {
            if (haveField)
                out = std::move(field);
            return false;
        }
        field.clear();
        for (char c : rest)
            if (c != '\n')
                field.push_back(c);
        out = std::move(field);
        return i == n;
    }
    out = std::move(field);
    return true;
}

} // namespace common_detail
