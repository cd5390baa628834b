#pragma once
// The record of every Webpane call. Callers make one on their own stack, set the fields the
// call needs and pass its address. It owns nothing: its pointers are the caller's. A queued
// command keeps its own copies of the texts (QueuedCommand), so the caller's texts need only
// last for the call.

#include "platform/WindowHandle.h"

#include <cstdint>
#include <string>
#include <vector>

// Left, top, right, bottom; for placement read as x, y, width, height.
struct WebpaneRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class __attribute__((visibility("default"))) CWebpane_PARAMETERS {
public:
    CWebpane_PARAMETERS();

    int nWindowMode;
    WebpaneRect rcWindow;
    platform::WindowHandle pParentWnd;
    const char* pszTitle;
    char chURL[1000];
    char chFileName[1000];
    int nDelay;
    const char* pszCommand;
    const char* pszSearchText;
    int nSearchMode;
    int nIndex;
    int nOccurrence;
    std::vector<std::string>* pTexts;
    int* pElementNumbers;
    int nMessageCode;
    int nErrorCode;
    const char* pszBoxText1;
    const char* pszBoxText2;
    int nShowControls;
    const char* pszConnectionName;
    std::vector<std::string>* pConnectionNames;
};
