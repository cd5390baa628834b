// MPEG audio frame headers, ID3 version 1 tags and genre names, on small files made here.
#include "CKel_Standard1.h"
#include "MpegFrameHeader.h"
#include "platform/ScriptedMessageService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Builds count identical frames of length bytes each. The header bytes are copied to the start of
// a zero-filled frame, so header must not be longer than length. For example
// {0xFF,0xFB,0x90,0x00}, 417, 100 gives 41700 bytes, with a header every 417 bytes.
std::string frames(std::initializer_list<unsigned char> header, int length, int count)
{
    std::string frame(static_cast<std::size_t>(length), '\0');
    std::copy(header.begin(), header.end(), frame.begin());
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += frame;
    return bytes;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream creates or truncates the file and closes it at the end of the
    // statement, so the bytes are on disk before the next call reads them.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Collects the out-parameters of ReadMpegInfo. The -1 defaults make a field the reader never set
// stand out in a failed expectation.
struct MpegInfo {
    bool ok = false;
    std::string version, channelMode, emphasis;
    int layer = -1, sampleRate = -1, averageBitRate = -1, duration = -1, frameCount = -1;
    bool protection = false, copyright = false, original = false;
};

MpegInfo readMpeg(const std::string& path)
{
    MpegInfo i;
    // ok holds the return value; on failure the fields stay as the reader leaves them.
    i.ok = CKel_Standard1::ReadMpegInfo(path, i.version, i.channelMode, i.emphasis, i.layer, i.protection,
                                        i.sampleRate, i.copyright, i.original, i.averageBitRate, i.duration,
                                        i.frameCount);
    return i;
}

class Audio : public ::testing::Test {
protected:
    // Paths inside the temporary folder, which is removed with the fixture, so each test starts
    // with no files.
    std::string file(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
    // Records the messages the code under test shows instead of showing them; tests check their
    // count and texts.
    platform::ScriptedMessageService::Guard messages;
};

TEST(MpegFrameHeaderTest, FrameLengthsOfEveryVersionAndLayer)
{
    struct Case {
        std::uint32_t bits;
        int bitRate;
        int sampleRate;
        int length;
    };
    const Case cases[] = {
        {0xFFFB9000, 128, 44100, 417},   // MPEG 1 layer III, the common case
        {0xFFFB9200, 128, 44100, 418},   // ... with padding
        {0xFFFDC000, 256, 44100, 835},   // MPEG 1 layer II
        {0xFFFFC000, 384, 44100, 416},   // MPEG 1 layer I: whole slots of 4 bytes
        {0xFFFFC200, 384, 44100, 420},
        {0xFFF38000, 64, 22050, 208},    // MPEG 2 layer III: 72 in place of 144
        {0xFFF58000, 64, 22050, 417},    // MPEG 2 layer II keeps 144
        {0xFFE38000, 64, 11025, 417},    // MPEG 2.5 layer III
        {0xFFFB9C00, 128, 0, 0},         // reserved sample rate
    };
    // Each expectation reports the header bits in hex, so a failing case can be told apart from
    // the others.
    for (const Case& c : cases) {
        const MpegFrameHeader header(c.bits);
        EXPECT_TRUE(header.isFrameStart()) << std::hex << c.bits;
        EXPECT_EQ(header.bitRate(), c.bitRate) << std::hex << c.bits;
        EXPECT_EQ(header.sampleRate(), c.sampleRate) << std::hex << c.bits;
        EXPECT_EQ(header.frameLength(), c.length) << std::hex << c.bits;
    }
    // Free format and bad bit rates, the reserved version and layer give no length to step by.
    for (std::uint32_t bits : {0xFFFB0000u, 0xFFFBF000u, 0xFFEB9000u, 0xFFF99000u, 0xFFF00000u, 0x7FFB9000u})
        EXPECT_FALSE(MpegFrameHeader(bits).isFrameStart()) << std::hex << bits;
}

TEST_F(Audio, MpegOneLayerThreeFile)
{
    // Leading bytes that are no frame are stepped over.
    writeAll(file("a.mp3"), std::string(300, '\0') + frames({0xFF, 0xFB, 0x90, 0x00}, 417, 100));
    // The 300 zero bytes before the first header are skipped; the counts below cover only the 100
    // frames written.
    const MpegInfo info = readMpeg(file("a.mp3"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.version, "MPEG 1");
    EXPECT_EQ(info.layer, 3);
    // Header byte 0xFB reads as protection true; 0xFA in the next test reads as false.
    EXPECT_TRUE(info.protection);
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channelMode, "Stereo");
    EXPECT_EQ(info.emphasis, "N/A");
    EXPECT_FALSE(info.copyright);
    EXPECT_FALSE(info.original);
    EXPECT_EQ(info.averageBitRate, 128);
    EXPECT_EQ(info.frameCount, 100);
    // 100 x 26.06 ms, summed before it is cut to whole seconds.
    EXPECT_EQ(info.duration, 2);
    // A readable file with frames shows no message.
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(Audio, MpegBitsOfTheLastFrameAndAverageRate)
{
    // Joint stereo, copyright, original, emphasis 50/15 at 128 kbit/s; then single channel,
    // emphasis CCIT J.17 at 64 kbit/s (MPEG 1 layer III: index 5).
    const std::string bytes = frames({0xFF, 0xFA, 0x90, 0x4D}, 417, 2) + frames({0xFF, 0xFA, 0x50, 0xC7}, 208, 2);
    // Two 417-byte frames at 128 kbit/s, followed by two 208-byte frames at 64 kbit/s.
    writeAll(file("b.mp3"), bytes);
    const MpegInfo info = readMpeg(file("b.mp3"));
    ASSERT_TRUE(info.ok);
    EXPECT_FALSE(info.protection);
    EXPECT_EQ(info.frameCount, 4);
    // The average is taken per frame, not per byte: (128 + 128 + 64 + 64) / 4 = 96.
    EXPECT_EQ(info.averageBitRate, 96);
    EXPECT_EQ(info.channelMode, "Single Channel");
    EXPECT_EQ(info.emphasis, "CCIT J.17");
    EXPECT_FALSE(info.copyright);
    EXPECT_TRUE(info.original);
    // About 4 × 26 ms, roughly 0.1 s, which cuts to 0.
    EXPECT_EQ(info.duration, 0);
}

TEST_F(Audio, MpegWalkEndsOnFilesWithoutFrames)
{
    // Sync bits with a reserved layer and no bit rate over 100 KB: each search gives up after
    // 10000 bytes instead of stepping by a frame of length 0 for ever.
    std::string pattern;
    // 25600 copies of the 4-byte pattern make 102400 bytes.
    for (int i = 0; i < 25600; ++i)
        pattern += std::string("\xFF\xF0\x00\x00", 4);
    writeAll(file("c.mp3"), pattern);
    writeAll(file("empty.mp3"), "");
    writeAll(file("free.mp3"), frames({0xFF, 0xFB, 0x00, 0x00}, 417, 20));
    // The endless sync pattern, the empty file and the free-format frames must each report
    // success, with zero frames, zero rate, zero duration and no version text.
    for (const char* name : {"c.mp3", "empty.mp3", "free.mp3"}) {
        const MpegInfo info = readMpeg(file(name));
        EXPECT_TRUE(info.ok) << name;
        EXPECT_EQ(info.frameCount, 0) << name;
        EXPECT_EQ(info.averageBitRate, 0) << name;
        EXPECT_EQ(info.duration, 0) << name;
        EXPECT_EQ(info.version, "") << name;
    }
}

TEST_F(Audio, MissingFilesGiveTheMessage)
{
    // Each of the four failing calls below shows the same message once, which the count of 4
    // checks.
    MpegInfo info = readMpeg(file("fehlt.mp3"));
    EXPECT_FALSE(info.ok);
    std::string t, a, al, c, y;
    int track = -1, genre = -1;
    EXPECT_FALSE(CKel_Standard1::ReadId3Tag(file("fehlt.mp3"), t, a, al, c, y, track, genre));
    // The write fails because the folder "kein" does not exist inside the temporary folder.
    EXPECT_FALSE(CKel_Standard1::WriteId3Tag(file("kein/Ordner.mp3"), "t", "a", "al", "c", "2004", 1, 1));
    // Removing a tag from a folder path fails at the open, like a missing file.
    EXPECT_FALSE(CKel_Standard1::RemoveId3Tag(dir.path().toStdString()));
    ASSERT_EQ(messages->count(), 4u);
    for (const platform::ShownMessage& shown : messages->shown())
        EXPECT_EQ(shown.text, "Fehler beim Oeffnen der Datei!");
}

struct Id3 {
    std::string title, artist, album, comment, year;
    int track = -1, genre = -1;
};

// Records a failure in the calling test if ReadId3Tag returns false. Track and genre otherwise
// keep their -1 defaults.
Id3 readTag(const std::string& path)
{
    Id3 tag;
    EXPECT_TRUE(CKel_Standard1::ReadId3Tag(path, tag.title, tag.artist, tag.album, tag.comment, tag.year,
                                           tag.track, tag.genre));
    return tag;
}

TEST_F(Audio, Id3TagWrittenReadReplacedAndRemoved)
{
    const std::string path = file("song.mp3");
    const std::string audio = frames({0xFF, 0xFB, 0x90, 0x00}, 417, 3);
    writeAll(path, audio);
    const std::string comment30 = "123456789012345678901234567890";
    // The 37-character UTF-8 title is stored in Windows-1252, one byte for ä, and cut to the
    // 30-byte field. The 30-character comment and the five-digit year are also longer than their
    // fields once a track is given.
    ASSERT_TRUE(CKel_Standard1::WriteId3Tag(path, "Ein Titel, der l\xC3\xA4nger als dreißig ist", "Künstler",
                                            "Album", comment30, "20045", 7, 17));
    std::string bytes = readAll(path);
    ASSERT_EQ(bytes.size(), audio.size() + 128);
    const std::string tagBytes = bytes.substr(audio.size());
    EXPECT_EQ(tagBytes.substr(0, 3), "TAG");
    // With a track the tag is version 1.1: byte 125 is zero, byte 126 holds the track 7 and byte
    // 127 the genre 17.
    EXPECT_EQ(tagBytes[125], '\0');
    EXPECT_EQ(tagBytes[126], '\x07');
    EXPECT_EQ(tagBytes[127], '\x11');
    // The artist field starts at byte 33, after "TAG" and the 30-byte title. There ü is the single
    // byte 0xFC, and the rest of the field is zero.
    EXPECT_EQ(tagBytes.substr(33, 9), std::string("K\xFCnstler\0", 9)) << "Windows-1252 in the file";

    Id3 tag = readTag(path);
    // 30 file bytes: "Ein Titel, der l" (16), ä (1) and "nger als drei" (13). When read back, ä is
    // UTF-8 again.
    EXPECT_EQ(tag.title, "Ein Titel, der l\xC3\xA4nger als drei");
    EXPECT_EQ(tag.artist, "Künstler");
    EXPECT_EQ(tag.album, "Album");
    // The comment field shrinks to 28 bytes when bytes 125 and 126 carry the track.
    EXPECT_EQ(tag.comment, comment30.substr(0, 28));
    // The year field is four bytes, so "20045" loses its last digit.
    EXPECT_EQ(tag.year, "2004");
    EXPECT_EQ(tag.track, 7);
    EXPECT_EQ(tag.genre, 17);

    // Without a track the comment keeps 30 characters (version 1.0); the tag is replaced.
    ASSERT_TRUE(CKel_Standard1::WriteId3Tag(path, "Neu", "", "", comment30, "1999", 0, 255));
    // The new tag replaces the old one at the end instead of being appended, so the file stays 128
    // bytes over the audio.
    EXPECT_EQ(readAll(path).size(), audio.size() + 128);
    tag = readTag(path);
    EXPECT_EQ(tag.title, "Neu");
    EXPECT_EQ(tag.comment, comment30);
    EXPECT_EQ(tag.track, 0);
    EXPECT_EQ(tag.genre, 255);
    // The frames before the tag are untouched.
    EXPECT_EQ(readMpeg(path).frameCount, 3);

    // Removing cuts the 128 tag bytes and leaves exactly the audio. A second removal, on a file
    // without a tag, still returns true and changes nothing.
    ASSERT_TRUE(CKel_Standard1::RemoveId3Tag(path));
    EXPECT_EQ(readAll(path), audio);
    ASSERT_TRUE(CKel_Standard1::RemoveId3Tag(path));
    EXPECT_EQ(readAll(path), audio);
    // None of the writes, reads or removals showed a message.
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(Audio, Id3TrackLimitsAndFilesWithoutTag)
{
    const std::string path = file("t.mp3");
    // Pairs of given and stored track: values above 255 are stored as 255 and negative ones as 0.
    const std::pair<int, int> tracks[] = {{300, 255}, {255, 255}, {1, 1}, {-3, 0}};
    for (const auto& [given, stored] : tracks) {
        // The path is the same each round, so later writes replace the tag the first one wrote.
        ASSERT_TRUE(CKel_Standard1::WriteId3Tag(path, "T", "A", "B", "C", "2020", given, 1));
        EXPECT_EQ(readTag(path).track, stored) << given;
    }
    // A missing file is created holding the tag alone.
    EXPECT_EQ(readAll(path).size(), 128u);

    // "TAG kurz" starts with TAG but is only 8 bytes, too short for a 128-byte tag; the 500-byte
    // file has no TAG marker in its last 128 bytes.
    writeAll(file("short.mp3"), "TAG kurz");
    writeAll(file("plain.mp3"), std::string(500, 'x'));
    for (const char* name : {"short.mp3", "plain.mp3"}) {
        const Id3 tag = readTag(file(name));
        // Such files still read as success, with empty texts and zero track and genre.
        EXPECT_EQ(tag.title + tag.artist + tag.album + tag.comment + tag.year, "") << name;
        EXPECT_EQ(tag.track, 0);
        EXPECT_EQ(tag.genre, 0);
    }
    // A 30-byte field without a zero byte ends at its own end.
    std::string full(128, 'Z');
    full.replace(0, 3, "TAG");
    writeAll(file("full.mp3"), full);
    const Id3 tag = readTag(file("full.mp3"));
    // Byte 125 is 'Z', not zero, so the tag counts as version 1.0: the comment keeps 30 bytes, the
    // track reads 0 and the genre is the last byte.
    EXPECT_EQ(tag.title, std::string(30, 'Z'));
    EXPECT_EQ(tag.comment, std::string(30, 'Z'));
    EXPECT_EQ(tag.year, "ZZZZ");
    EXPECT_EQ(tag.track, 0);
    EXPECT_EQ(tag.genre, 'Z');
}

TEST(GenreNames, StandardListWithItsExtension)
{
    // Indices 0 to 147 have names, with 80 the first one past 79. Indices of 148 and above, and
    // negative ones, give an empty name.
    const std::pair<int, const char*> cases[] = {
        {0, "Blues"}, {17, "Rock"}, {79, "Hard Rock"}, {80, "Folk"}, {147, "SynthPop"},
        {148, ""}, {200, ""}, {-1, ""},
    };
    for (const auto& [index, name] : cases) {
        // Starting from "alt" shows that the out-parameter is overwritten, with the empty string
        // for unknown indices, and that it equals the return value.
        std::string out = "alt";
        EXPECT_EQ(CKel_Standard1::GetGenreName(out, index), name) << index;
        EXPECT_EQ(out, name);
    }
}

} // namespace
