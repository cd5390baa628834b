#include "platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

// The causes a file write meets in practice in German; any other as the system says it.
TEST(ErrorText, CommonWriteErrorsAreGermanAndOthersComeFromTheSystem)
{
    using platform::ErrorText;
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOSPC, "Auf dem Datenträger ist kein Speicherplatz mehr verfügbar"},
        {EIO, "Ein-/Ausgabefehler"},
        {EACCES, "Keine Berechtigung"},
        {EPERM, "Keine Berechtigung"},
        {EROFS, "Der Datenträger ist nur lesbar eingebunden"},
        {EDQUOT, "Das Speicherkontingent auf dem Datenträger ist erschöpft"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorText::german(c.error), c.text) << c.error;
    EXPECT_EQ(ErrorText::german(ETXTBSY), std::strerror(ETXTBSY));
}
