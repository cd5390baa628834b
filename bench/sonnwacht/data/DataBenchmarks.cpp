// Reading logger day files and entering a day, against reading the same bytes raw.
#include "DataTestProject.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectFile.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CResultDataFile.h"
#include "sonnwacht/data/CTestDataGenerator.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "FullDayFile.h"

#include "platform/AtomicFileBatch.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>

namespace {

const platform::DateTime Day(2006, 6, 21);
const platform::DateTime Today(2006, 12, 31, 12, 0, 0);

// Into a new record each time (a caller that reads one day), or into one record again and
// again (the recalculation's readers, which keep their records).
enum class Record { New, Reused };

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// What "cat file > /dev/null" does: read the bytes in large blocks and drop them.
int64_t readLikeCat(const std::string& path, std::vector<char>& buffer)
{
    int64_t total = 0;
    const int fd = ::open(path.c_str(), O_RDONLY);
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
        total += got;
    ::close(fd);
    return total;
}

// Each iteration first reads the file's bytes as cat does (the anchor, outside the timing,
// counters anchor_cpu_ms and ratio_cpu), then reads the day.
void readDayFile(benchmark::State& state, unsigned columns = WrColumns::All, Record kind = Record::New)
{
    auto reused = std::make_unique<CWrDayData>();
    const std::string path = CWrDataFile::PathOf(Day);
    std::vector<char> buffer(128 * 1024);
    double anchorCpu = 0.0;
    double readCpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const double anchorStart = threadCpuSeconds();
        benchmark::DoNotOptimize(readLikeCat(path, buffer));
        anchorCpu += threadCpuSeconds() - anchorStart;
        state.ResumeTiming();
        const double readStart = threadCpuSeconds();
        auto record = kind == Record::New ? std::make_unique<CWrDayData>() : nullptr;
        CWrDayData* into = record ? record.get() : reused.get();
        if (!CWrDataFile::Read(Day, into, columns))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(into->DayTotal);
        readCpu += threadCpuSeconds() - readStart;
    }
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_bytes"] = static_cast<double>(bytes);
    const auto n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["anchor_cpu_ms"] = 1e3 * anchorCpu / n;
    state.counters["read_cpu_ms"] = 1e3 * readCpu / n;
    state.counters["ratio_cpu"] = anchorCpu > 0.0 ? readCpu / anchorCpu : 0.0;
}

void readBytesLikeCat(benchmark::State& state)
{
    const std::string path = CWrDataFile::PathOf(Day);
    std::vector<char> buffer(128 * 1024);
    int64_t total = 0;
    for (auto _ : state)
        total += readLikeCat(path, buffer);
    state.SetBytesProcessed(total);
}

// The full day of 500 inverters, or the test-data generator's day of 23 inverters.
enum class DayFile { Full500, Generated23 };

std::unique_ptr<DataTestProject> openDay(DayFile kind)
{
    const bool full = kind == DayFile::Full500;
    auto project = std::make_unique<DataTestProject>(full ? 500 : 23, full ? 300 : 900, Today);
    const std::string folder = project->wrDataYearFolder(2006);
    if (full)
        writeFullDay(Day, 500);
    else
        CTestDataGenerator(folder).WriteDayFile(Day);
    return project;
}

void BM_ReadDayFile_500x288(benchmark::State& state)
{
    const auto project = openDay(DayFile::Full500);
    readDayFile(state);
}
BENCHMARK(BM_ReadDayFile_500x288)->Unit(benchmark::kMillisecond);

// The recalculation's read: only the day's energy of every row.
void BM_ReadDayFileEnergyOnly_500x288(benchmark::State& state)
{
    const auto project = openDay(DayFile::Full500);
    readDayFile(state, WrColumns::E_D_WR);
}
BENCHMARK(BM_ReadDayFileEnergyOnly_500x288)->Unit(benchmark::kMillisecond);

void BM_ReadDayFileIntoUsedRecord_500x288(benchmark::State& state)
{
    const auto project = openDay(DayFile::Full500);
    readDayFile(state, WrColumns::All, Record::Reused);
}
BENCHMARK(BM_ReadDayFileIntoUsedRecord_500x288)->Unit(benchmark::kMillisecond);

void BM_ReadDayFileEnergyOnlyIntoUsedRecord_500x288(benchmark::State& state)
{
    const auto project = openDay(DayFile::Full500);
    readDayFile(state, WrColumns::E_D_WR, Record::Reused);
}
BENCHMARK(BM_ReadDayFileEnergyOnlyIntoUsedRecord_500x288)->Unit(benchmark::kMillisecond);

void BM_CatDayFile_500x288(benchmark::State& state)
{
    const auto project = openDay(DayFile::Full500);
    readBytesLikeCat(state);
}
BENCHMARK(BM_CatDayFile_500x288)->Unit(benchmark::kMillisecond);

void BM_ReadDayFile_23x96(benchmark::State& state)
{
    const auto project = openDay(DayFile::Generated23);
    readDayFile(state);
}
BENCHMARK(BM_ReadDayFile_23x96)->Unit(benchmark::kMicrosecond);

void BM_CatDayFile_23x96(benchmark::State& state)
{
    const auto project = openDay(DayFile::Generated23);
    readBytesLikeCat(state);
}
BENCHMARK(BM_CatDayFile_23x96)->Unit(benchmark::kMicrosecond);

// Entering 1 January when the other 364 days of the year are already entered: every later
// file is read and rewritten. journaled: in one batch journaled in the project folder, as the
// mail job and today's yield enter a day; otherwise in a batch without a journal.
void enterFirstOfJanuaryBefore364Days(benchmark::State& state, bool journaled)
{
    DataTestProject project(50, 300, Today);
    CErtragValues values;
    for (int i = 0; i < 50; ++i)
        values.DayValues[static_cast<std::size_t>(i)] = 1000.0 + i;
    for (platform::DateTime day(2006, 1, 2); day.year() == 2006; day = day.addDays(1)) {
        CErtragValues copy = values;
        CErtragFile::UpdateDayValues(day, &copy);
    }
    const platform::DateTime first(2006, 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(CErtragFile::PathOf(first));
        CErtragValues copy = values;
        state.ResumeTiming();
        bool entered = false;
        if (journaled) {
            platform::AtomicFileBatch batch;
            entered = batch.setJournal(project.projectPath() + "Batch.journal", {project.projectPath(), {}})
                      && CErtragFile::UpdateDayValues(first, &copy, batch) && batch.commit();
        } else {
            entered = CErtragFile::UpdateDayValues(first, &copy);
        }
        if (!entered)
            state.SkipWithError("entering failed");
    }
}

void BM_EnterFirstOfJanuaryBefore364Days(benchmark::State& state)
{
    enterFirstOfJanuaryBefore364Days(state, false);
}
BENCHMARK(BM_EnterFirstOfJanuaryBefore364Days)->Unit(benchmark::kMillisecond);

void BM_EnterFirstOfJanuaryBefore364DaysJournaled(benchmark::State& state)
{
    enterFirstOfJanuaryBefore364Days(state, true);
}
BENCHMARK(BM_EnterFirstOfJanuaryBefore364DaysJournaled)->Unit(benchmark::kMillisecond);

// A project file of 57 KB: the test fixture's settings and 23 addresses behind 2,700 empty
// address lists.
void BM_ReadProjectFileWith2700EmptyAddressLists(benchmark::State& state)
{
    DataTestProject project(1, 300, Today);
    std::filesystem::create_directories(project.dataFolder() + "/Projekte");
    std::string text = DataTestProject::readFile(std::string(SW_TEST_DATA_DIR) + "/sonnwacht/data/Projekt.xmk");
    std::string empty;
    for (int i = 0; i < 2700; ++i)
        empty += "    <WrAddresses/>\r\n";
    text.insert(text.find("    <WrAddresses>"), empty);
    DataTestProject::writeFile(CProjectFile::PathOf("Dach.xmk"), text);
    for (auto _ : state) {
        CProjectParameters record;
        if (!CProjectFile::ReadWrite("Dach.xmk", CProjectFile::ReadFile, &record))
            state.SkipWithError("reading failed");
    }
}
BENCHMARK(BM_ReadProjectFileWith2700EmptyAddressLists)->Unit(benchmark::kMillisecond);

} // namespace
