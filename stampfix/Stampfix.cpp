#include "Stampfix.h"

#include "XmlDocument.h"
#include "platform/Clock.h"

namespace {

// Appended, not inserted in front: GCC 12 takes an insert at the front of a new string for an
// overlapping copy (-Wrestrict).
std::string twoDigits(int value)
{
    std::string digits = value < 10 ? "0" : "";
    digits += std::to_string(value);
    return digits;
}

} // namespace

Stampfix::Result Stampfix::StampConfigDate(const std::string& path)
{
    return WriteStandToConfigXml(FormatStandDate(platform::Clock::now()), path);
}

std::string Stampfix::FormatStandDate(const platform::DateTime& date)
{
    return twoDigits(date.day()) + "." + twoDigits(date.month()) + "." + std::to_string(date.year());
}

Stampfix::Result Stampfix::WriteStandToConfigXml(const std::string& text, const std::string& path)
{
    XmlDocument document;
    if (!document.load(path)) {
        ShowXmlParseError(document);
        return Result::LoadFailed;
    }
    int stamped = 0;
    for (XmlNode root : document.selectAll("Root_Element")) {
        for (XmlNode stand : root.selectNodes("Stand")) {
            if (stand.setText(text))
                ++stamped;
        }
    }
    // All changes are saved together: a failure leaves the whole file as it was.
    if (stamped == 0)
        return Result::NothingToStamp;
    return document.save(path) ? Result::Stamped : Result::SaveFailed;
}
