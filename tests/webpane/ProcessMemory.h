#pragma once
// The test process's resident memory in MB: now, or its peak since resetPeak(). And the growth
// of the program's memory over a stretch of a test (MemoryGrowth): the peak of the resident
// memory, or in the address sanitizer's build the peak of the heap (bytes allocated and not yet
// freed), since there the resident memory also holds the freed memory the sanitizer keeps aside.

#include <atomic>
#include <cstddef>
#include <fstream>
#include <string>

// field: "VmRSS:" (now) or "VmHWM:" (the peak).
inline long memoryMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size())) / 1024;
    return -1;
}

inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}

// The heap's bytes now and their peak, counted by the sanitizer's allocation hooks.
class HeapBytes {
public:
    static void install()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &freed) != 0;
        (void)installed;
    }
    static long long now() { return s_live.load(); }
    static long long peak() { return s_peak.load(); }
    static void resetPeak() { s_peak.store(s_live.load()); }

private:
    static void allocated(const volatile void*, std::size_t size)
    {
        const long long live = s_live.fetch_add((long long)(size)) + (long long)(size);
        for (long long peak = s_peak.load(); live > peak && !s_peak.compare_exchange_weak(peak, live);)
            ;
    }
    static void freed(const volatile void* p) { s_live.fetch_sub((long long)(__sanitizer_get_allocated_size(p))); }

    inline static std::atomic<long long> s_live{0};
    inline static std::atomic<long long> s_peak{0};
};
#endif

class MemoryGrowth {
public:
    void start()
    {
#if defined(__SANITIZE_ADDRESS__)
        HeapBytes::install();
        HeapBytes::resetPeak();
        m_before = HeapBytes::now() >> 20;
#else
        resetPeak();
        m_before = memoryMb("VmRSS:");
#endif
    }
    long peakMb() const
    {
#if defined(__SANITIZE_ADDRESS__)
        return long(HeapBytes::peak() >> 20) - m_before;
#else
        return memoryMb("VmHWM:") - m_before;
#endif
    }

private:
    long m_before = 0;
};
