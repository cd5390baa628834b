#pragma once
// Field tokenizer for one-character separators. Holds no data; call it without
// an object: CTokenizer::GetToken(line, ";", 3, field).

#include <string>
#include <string_view>

class CTokenizer {
public:
    virtual ~CTokenizer() = default;

    // Field n (counted from 1) of text split at separator, written into out (any length).
    // After a separator found at position p, the rest of the text begins at p + 1, one
    // character after the start of the separator (the same as CKel_Standard1::GetToken for
    // the one-character separators all callers pass).
    // - true when field n was reached; an empty field between two separators gives "" and true;
    // - the text's last field comes back with every line feed removed; a last field that is
    //   only the line end gives "" and true;
    // - false when the text ended at an earlier field (out then holds that last field) or when
    //   nothing follows the final separator (out then holds the field before it);
    // - n <= 0: true, out unchanged; an empty separator: false, out unchanged.
    // text may be out itself.
    static bool GetToken(std::string_view text, std::string_view separator, int n, std::string& out);
};
