#pragma once
// The separators of a line, one after the other: for a line of up to 128 bytes one bit per
// byte, set 16 bytes at a time where the processor compares 16 bytes at once (SSE2, part of
// every x86-64), so the end of each field is the lowest bit left. Longer lines, the last bytes of a buffer and other
// processors search byte by byte. A logger day file has eleven short fields a line and over a
// hundred thousand lines: looking at each byte in turn to find where a field ends cost more
// than reading the numbers.

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class SeparatorScan {
public:
    // bufferEnd is the end of the bytes the line lies in: blocks of 16 are read past the
    // line's end only where they stay before it.
    SeparatorScan(std::string_view line, const char* bufferEnd, char separator)
        : m_begin(line.data())
        , m_end(line.data() + line.size())
        , m_separator(separator)
    {
        m_masked = bitsOf(line, bufferEnd, separator, m_low, m_high);
    }

    // Bit i of low (i - 64 of high): byte i of the line is the separator. False, with both 0,
    // where the line is searched byte by byte (see above).
    static bool bitsOf(std::string_view line, const char* bufferEnd, char separator, std::uint64_t& low,
                       std::uint64_t& high)
    {
        low = 0;
        high = 0;
#if defined(__SSE2__)
        const char* begin = line.data();
        const std::size_t size = line.size();
        const std::size_t blocks = (size + 15) / 16;
        if (size > MaskedBytes || static_cast<std::size_t>(bufferEnd - begin) < 16 * blocks)
            return false;
        const __m128i wanted = _mm_set1_epi8(separator);
        for (std::size_t k = 0; k < blocks; ++k) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + 16 * k));
            const auto bits = static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted))));
            if (k < 4)
                low |= bits << (16 * k);
            else
                high |= bits << (16 * (k - 4));
        }
        // Bytes behind the line are none of its separators.
        if (size < 64) {
            low &= (std::uint64_t{1} << size) - 1u;
        } else if (size < 128) {
            high &= (std::uint64_t{1} << (size - 64)) - 1u;
        }
        return true;
#else
        (void)line;
        (void)bufferEnd;
        (void)separator;
        return false;
#endif
    }

    // The next separator not taken yet, at or behind from, or nullptr; from is where the one
    // taken before left off (the line's start at first). The separators come in line order.
    const char* takeNext(const char* from)
    {
        if (!m_masked) {
            const auto left = static_cast<std::size_t>(m_end - from);
            return left == 0 ? nullptr : static_cast<const char*>(std::memchr(from, m_separator, left));
        }
        if (m_low != 0)
            return takeLowest(m_low, m_begin);
        if (m_high != 0)
            return takeLowest(m_high, m_begin + 64);
        return nullptr;
    }

    // Takes the next n separators at once and gives the last of them; nullptr (having taken
    // what there was) when fewer than n are left. Only when n > 0.
    const char* takeNext(const char* from, int n)
    {
        const char* found = nullptr;
        for (; n > 0; --n) {
            found = takeNext(from);
            if (found == nullptr)
                return nullptr;
            from = found + 1;
        }
        return found;
    }

private:
    static constexpr std::size_t MaskedBytes = 128;

    static const char* takeLowest(std::uint64_t& bits, const char* base)
    {
        const char* found = base + __builtin_ctzll(bits);
        bits &= bits - 1u;
        return found;
    }

    const char* m_begin;
    const char* m_end;
    char m_separator;
    bool m_masked = false;
    // Bit i: byte i (64 + i) of the line is a separator not taken yet; only when m_masked.
    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
};
