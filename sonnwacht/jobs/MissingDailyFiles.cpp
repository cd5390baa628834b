/*
 * Checks every day from the project's first daily-file date through upTo's date and collects the
 * days without a regular logger file.
 */
#include "MissingDailyFiles.h"

#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <sys/stat.h>

int MissingDailyFiles::Count(const platform::DateTime& upTo, std::vector<std::string>& names)
{
    const platform::DateTime first = SonnwachtContext::project().DateFirstTagesfiles.date();
    int count = 0;
    // An invalid first date yields 0 and no names. With a first date of 1 March and upTo of 3
    // March noon, three days are checked.
    for (platform::DateTime day = first; first.isValid() && day <= upTo.date(); day = day.addDays(1)) {
        struct stat info {};
        // stat follows links, so a link to a regular file counts as present. A folder there counts
        // as missing.
        if (::stat(CWrDataFile::PathOf(day).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            continue;
        std::string name;
        CWrDataFile::MakeInverterFileName(name, day);
        names.push_back(name);
        ++count;
    }
    return count;
}
