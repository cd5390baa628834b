#pragma once
// One MPEG audio frame header (ISO/IEC 11172-3 and 13818-3 with the MPEG 2.5 extension): the
// four bytes in front of every frame, read big-endian.

#include <cstdint>

class MpegFrameHeader {
public:
    explicit MpegFrameHeader(std::uint32_t bits) : m_bits(bits) {}

    // The sync bits set and a usable version, layer and bit rate. A free-format or invalid
    // bit rate (index 0 or 15), the reserved version and the reserved layer are no frame start:
    // none of them gives a frame length to step by.
    bool isFrameStart() const;

    // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1.
    int versionIndex() const { return (m_bits >> 19) & 3; }
    // "MPEG 2.5", "N/A", "MPEG 2" or "MPEG 1".
    const char* versionText() const;
    // 1, 2 or 3; 0 for the reserved value.
    int layer() const;
    bool protectionBit() const { return (m_bits >> 16) & 1; }
    // kbit/s by the standard's tables; 0 for index 0 or 15.
    int bitRate() const;
    // Hz; 0 for the reserved index.
    int sampleRate() const;
    bool padding() const { return (m_bits >> 9) & 1; }
    // "Stereo", "Joint Stereo", "Dual Channel" or "Single Channel".
    const char* channelModeText() const;
    bool copyrightBit() const { return (m_bits >> 3) & 1; }
    bool originalBit() const { return (m_bits >> 2) & 1; }
    // "50/15 ms" (1), "CCIT J.17" (3), "N/A" otherwise.
    const char* emphasisText() const;
    // Bytes of the frame including this header, with padding; 0 without bit rate or sample rate.
    int frameLength() const;

private:
    int bitRateIndex() const { return (m_bits >> 12) & 0xF; }

    std::uint32_t m_bits;
};
