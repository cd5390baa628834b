#pragma once
// Stampfix: writes today's date as the text of every "Stand" entry of "Config.xml".

#include "platform/DateTime.h"

#include <string>

class Stampfix {
public:
    enum class Result {
        Stamped,         // every "Stand" got the text; the file was saved once
        NothingToStamp,  // no "Root_Element" with a "Stand": the file was not rewritten
        LoadFailed,      // missing or malformed: the parse-error box was shown, nothing written
        SaveFailed,      // the file could not be replaced; it is as it was
    };

    // The file the program stamps: "Config.xml" of the working folder.
    static constexpr const char* kConfigFile = "Config.xml";

    // One stamping pass with today's date (platform::Clock).
    static Result StampConfigDate(const std::string& path = kConfigFile);
    // "dd.mm.yyyy": day and month below 10 with a leading "0", the year as a plain number
    // (the 5th of March 2004 gives "05.03.2004").
    static std::string FormatStandDate(const platform::DateTime& date);
    // Sets the text of every direct "Stand" child of every "Root_Element" (at any depth) to
    // text and saves the file once, atomically. No "Stand" is created.
    static Result WriteStandToConfigXml(const std::string& text, const std::string& path = kConfigFile);
};
