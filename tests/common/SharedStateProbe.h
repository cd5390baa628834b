#pragma once
// A library of the tests' own that links the helper library the way the element, mail and
// browser libraries do, so a test can reach the helpers through another library's code.

#include <string>

namespace sharedstate_probe {

void protectFolder(const std::string& folder);
bool deleteFolder(const std::string& folder);

}
