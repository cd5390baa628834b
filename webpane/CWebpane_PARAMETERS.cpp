/*
 * Gives every field of the call record a starting value, so a caller sets only what its call
 * needs; the file name starts as "Browser1.htm" in the private temporary folder.
 */
#include "CWebpane_PARAMETERS.h"

#include "platform/Paths.h"

#include <algorithm>
#include <cstring>

namespace {

void copyBounded(char (&target)[1000], const std::string& text)
{
    // Copies at most 999 characters and always writes the closing zero, so a longer path is cut
    // short instead of running past the array.
    const std::size_t n = std::min(text.size(), sizeof(target) - 1);
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

} // namespace

CWebpane_PARAMETERS::CWebpane_PARAMETERS()
    : nWindowMode(1),
      pParentWnd(),
      pszTitle("Webbrowser 1"),
      chURL{},
      chFileName{},
      nDelay(0),
      pszCommand(""),
      pszSearchText(""),
      nSearchMode(1),
      nIndex(1),
      nOccurrence(1),
      pTexts(nullptr),
      pElementNumbers(nullptr),
      nMessageCode(0),
      nErrorCode(0),
      pszBoxText1("Download in progress!"),
      pszBoxText2("Please wait..."),
      nShowControls(1),
      pszConnectionName(nullptr),
      pConnectionNames(nullptr)
{
    copyBounded(chFileName, platform::Paths::join(platform::Paths::privateTempFolder(), "Browser1.htm"));
}
