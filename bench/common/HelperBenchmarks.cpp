// The helpers that walk whole files or lists: the MPEG frame walk and the two sorts.
#include "CKel_Standard1.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// A four-minute MPEG 1 layer III file at 128 kbit/s: 9190 frames of 417 bytes (3.8 MB).
std::string writeMpegFile()
{
    // Falls back to /tmp when TMPDIR is unset; the process id in the name keeps runs that overlap
    // from writing the same file.
    const char* folder = std::getenv("TMPDIR");
    const std::string file = std::string(folder ? folder : "/tmp") + "/sonnwacht_bench_"
                             + std::to_string(::getpid()) + ".mp3";
    // Each frame is 417 bytes: the same four header bytes, then 413 zero bytes, so 9190 frames
    // make 3,832,230 bytes.
    std::string frame(417, '\0');
    frame.replace(0, 4, "\xFF\xFB\x90\x00", 4);
    // The stream closes when out leaves scope at the return, so the file is complete before the
    // benchmark reads it.
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 9190; ++i)
        out << frame;
    return file;
}

void BM_ReadMpegInfo(benchmark::State& state)
{
    // The file is written once, outside the timed loop, and each iteration reads the whole file.
    const std::string path = writeMpegFile();
    std::string version, channelMode, emphasis;
    int layer = 0, sampleRate = 0, bitRate = 0, duration = 0, frames = 0;
    bool protection = false, copyright = false, original = false;
    for (auto _ : state) {
        CKel_Standard1::ReadMpegInfo(path, version, channelMode, emphasis, layer, protection, sampleRate,
                                     copyright, original, bitRate, duration, frames);
        benchmark::DoNotOptimize(frames);
    }
    state.counters["frames"] = frames;
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadMpegInfo)->Unit(benchmark::kMillisecond);

// File names as a folder of day files holds them: "int_kwr_<yymmdd>_<n>.txt" in random order.
std::vector<std::string> names(int count)
{
    // With the fixed seed 7, both sort benchmarks get the same list for the same count.
    std::mt19937 random(7);
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.push_back("Int_kwr_" + std::to_string(100000 + random() % 900000) + "_" + std::to_string(random() % 50)
                       + ".txt");
    return list;
}

void BM_SortStrings(benchmark::State& state)
{
    const std::vector<std::string> input = names(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The list is copied inside the timed loop, so each sort starts from the unsorted input
        // and the copy counts in the time.
        std::vector<std::string> list = input;
        CKel_Standard1::SortStrings(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_SortStrings)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SortStringsNatural(benchmark::State& state)
{
    const std::vector<std::string> input = names(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> list = input;
        CKel_Standard1::SortStringsNatural(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_SortStringsNatural)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
