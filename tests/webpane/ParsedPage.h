#pragma once
// A page parsed in the test's own process, as the page helper parses it.

#include "PageParser.h"

#include <string_view>

inline PageDocument parsePage(std::string_view html)
{
    return PageParser::parse(html).document;
}
