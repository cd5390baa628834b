/*
 * Writes and reads the two totals of CErtragValues in Result.zab inside the project folder. Write
 * replaces the file at once, while Stage adds it to an AtomicFileBatch to be committed with other
 * files. Every entry point first checks that the project path is usable.
 */
#include "sonnwacht/data/CResultDataFile.h"

#include "FieldNumbers.h"

#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "platform/AtomicFileBatch.h"
#include "platform/MessageService.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <vector>

namespace {

const char* const OpenFailed = "Fehler beim Öffnen der ResultData-Datei!";

} // namespace

std::string CResultDataFile::Path()
{
    return SonnwachtContext::project().ProjectPath + "Result.zab";
}

std::string CResultDataFile::FileText(const CErtragValues* values)
{
    std::string text = "Gesamtwert PV-Anlage:\r\n";
    FieldNumbers::appendFixed3(text, values->ThirdTotal);
    text += "\r\n\r\nGesamtwert aktueller Monat:\r\n";
    FieldNumbers::appendFixed3(text, values->MonthTotal);
    text += "\r\n\r\nXXXXX\r\n";
    return text;
}

bool CResultDataFile::Write(const CErtragValues* values)
{
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    if (!platform::TextFile::replaceAtomically(Path(), FileText(values))) {
        platform::messageBox(OpenFailed);
        return false;
    }
    return true;
}

// Unlike Write, this shows no message when staging fails; the caller only gets false.
bool CResultDataFile::Stage(const CErtragValues* values, platform::AtomicFileBatch& batch)
{
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    return batch.stage(Path(), FileText(values));
}

bool CResultDataFile::Read(CErtragValues* values)
{
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    std::vector<std::string> lines;
    if (!platform::TextFile::readLines(Path(), lines)) {
        platform::messageBox(OpenFailed);
        return false;
    }
    // Pads a short file to five lines so that indexes 1 and 4 stay valid; a missing line is empty
    // and reads as 0.
    lines.resize(std::max<std::size_t>(lines.size(), 5));
    values->ThirdTotal = FieldNumbers::readDouble(lines[1]);
    values->MonthTotal = FieldNumbers::readDouble(lines[4]);
    return true;
}
