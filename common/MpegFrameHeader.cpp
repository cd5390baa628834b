/*
 * Decodes the fields of a four-byte MPEG audio header by shifting and masking m_bits, with lookup
 * tables for bit rates, sample rates and texts. isFrameStart checks the sync bits and refuses the
 * reserved version, the reserved layer and bit-rate indexes 0 and 15. frameLength combines
 * bitRate, sampleRate, layer and padding into a byte count.
 */
#include "MpegFrameHeader.h"

namespace {

// kbit/s by bit-rate index: MPEG 1 layers I, II, III; MPEG 2 and 2.5 layer I, layers II and III.
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

// Hz by version index (2.5, reserved, 2, 1) and sample-rate index.
constexpr int kSampleRates[4][4] = {
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
};

constexpr const char* kVersions[4] = {"MPEG 2.5", "N/A", "MPEG 2", "MPEG 1"};
constexpr const char* kChannelModes[4] = {"Stereo", "Joint Stereo", "Dual Channel", "Single Channel"};

} // namespace

bool MpegFrameHeader::isFrameStart() const
{
    // The top eleven bits are the frame sync and must all be one.
    const bool sync = (m_bits & 0xFFE00000u) == 0xFFE00000u;
    return sync && versionIndex() != 1 && layer() != 0 && bitRateIndex() != 0 && bitRateIndex() != 15;
}

const char* MpegFrameHeader::versionText() const
{
    return kVersions[versionIndex()];
}

int MpegFrameHeader::layer() const
{
    // Bits 17-18: 1 layer III, 2 layer II, 3 layer I, 0 reserved.
    const int bits = (m_bits >> 17) & 3;
    return bits == 0 ? 0 : 4 - bits;
}

int MpegFrameHeader::bitRate() const
{
    if (versionIndex() == 1 || layer() == 0)
        return 0;
    const bool mpeg1 = versionIndex() == 3;
    const int table = mpeg1 ? layer() - 1 : (layer() == 1 ? 3 : 4);
    return kBitRates[table][bitRateIndex()];
}

int MpegFrameHeader::sampleRate() const
{
    // Column index 3 is reserved and holds 0 in every row.
    return kSampleRates[versionIndex()][(m_bits >> 10) & 3];
}

const char* MpegFrameHeader::channelModeText() const
{
    return kChannelModes[(m_bits >> 6) & 3];
}

const char* MpegFrameHeader::emphasisText() const
{
    switch (m_bits & 3) {
    case 1: return "50/15 ms";
    case 3: return "CCIT J.17";
    default: return "N/A";
    }
}

int MpegFrameHeader::frameLength() const
{
    const long long rate = bitRate();
    const long long hertz = sampleRate();
    if (rate == 0 || hertz == 0)
        return 0;
    const int pad = padding() ? 1 : 0;
    if (layer() == 1)
        return static_cast<int>((12 * rate * 1000 / hertz + pad) * 4);
    const long long factor = (layer() == 3 && versionIndex() != 3) ? 72 : 144;
    // Example: MPEG 1 layer III, 128 kbit/s, 44100 Hz gives 144 × 128000 / 44100 = 417 bytes after
    // truncation, or 418 with padding.
    return static_cast<int>(factor * rate * 1000 / hertz + pad);
}
