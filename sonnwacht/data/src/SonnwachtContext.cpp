#include "sonnwacht/data/SonnwachtContext.h"

#include "sonnwacht/data/CProjectParameters.h"

#include "platform/Clock.h"

#include <optional>

namespace {

struct ContextState {
    CProjectParameters project;
    std::string dataFolder;
    std::optional<platform::DateTime> today;
};

ContextState& state()
{
    static ContextState theState;
    return theState;
}

} // namespace

CProjectParameters& SonnwachtContext::project()
{
    return state().project;
}

const std::string& SonnwachtContext::dataFolder()
{
    return state().dataFolder;
}

void SonnwachtContext::setDataFolder(const std::string& folder)
{
    std::string cleaned = folder;
    while (cleaned.size() > 1 && cleaned.back() == '/')
        cleaned.pop_back();
    state().dataFolder = cleaned;
}

platform::DateTime SonnwachtContext::today()
{
    if (!state().today)
        takeToday();
    return *state().today;
}

void SonnwachtContext::takeToday()
{
    state().today = platform::Clock::now();
}
