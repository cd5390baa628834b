#include "CTokenizer.h"

#include "FieldReader.h"

bool CTokenizer::GetToken(std::string_view text, std::string_view separator, int n, std::string& out)
{
    // The rest begins one character after the start of the separator.
    return common_detail::readField(text, separator, n, out, 1);
}
