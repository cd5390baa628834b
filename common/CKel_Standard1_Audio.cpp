// CKel_Standard1: MPEG audio frame headers, ID3 version 1 tags and the ID3 genre names.
#include "CKel_Standard1.h"

#include "MpegFrameHeader.h"
#include "platform/Cp1252.h"
#include "platform/MessageService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The one message openFile shows for any failure to open, including a path that names a folder.
constexpr const char* kOpenFailed = "Fehler beim Oeffnen der Datei!";
// An ID3 version 1 tag is a fixed block of this many bytes at the very end of the file;
// tagPosition, ReadId3Tag and WriteId3Tag all rely on it.
constexpr int kTagSize = 128;
// How many bytes a search for the next frame start steps over before it gives up.
constexpr int kMaxSearchSteps = 10000;

using Tag = std::array<unsigned char, kTagSize>;

// A file descriptor that closes itself.
class FileHandle {
public:
    // Takes ownership of fd; a negative value (the failure result of openFile) is kept but never
    // closed.
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle() { if (m_fd >= 0) ::close(m_fd); }
    // Copying is deleted so that exactly one object closes each descriptor.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Opens a plain file (never a folder); shows the message when that fails.
int openFile(const std::string& path, int flags)
{
    // O_CLOEXEC keeps the descriptor out of child processes; the mode 0666 (less the umask) only
    // matters when flags hold O_CREAT.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    struct stat info {};
    // A folder can be opened read-only, so fstat filters it out here and it is treated like any
    // other open failure.
    if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    // Every failure path ends here, so callers show no message of their own and only test for a
    // negative result.
    if (fd < 0)
        platform::messageBox(kOpenFailed);
    return fd;
}

// Reads exactly size bytes at offset without moving the file position; false when the file ends
// first or on any error other than EINTR.
bool readAt(int fd, off_t offset, void* buffer, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        // An interrupted read is retried, not treated as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Frame headers read through a block buffer: the walk goes forward through the file, so one
// read serves the headers of about 150 frames instead of one read each.
class HeaderReader {
public:
    explicit HeaderReader(int fd) : m_fd(fd) {}

    bool headerAt(off_t offset, std::uint32_t& bits)
    {
        // Refills when the 4 header bytes do not lie wholly inside the buffered window; with a
        // full 64 KiB block at m_start 0, offset 65533 needs bytes up to 65536, so the block is
        // reloaded from 65533.
        if (offset < m_start || offset + 4 > m_start + static_cast<off_t>(m_size)) {
            if (!fill(offset))
                return false;
        }
        const unsigned char* b = m_block.data() + (offset - m_start);
        // Big-endian: the first byte of the frame becomes the highest 8 bits of the value handed
        // to MpegFrameHeader.
        bits = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
        return true;
    }

private:
    bool fill(off_t offset)
    {
        // The window always starts at the requested offset, so after a refill the header sits at
        // index 0.
        m_start = offset;
        m_size = 0;
        while (m_size < m_block.size()) {
            const ssize_t got = ::pread(m_fd, m_block.data() + m_size, m_block.size() - m_size,
                                        offset + static_cast<off_t>(m_size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            m_size += static_cast<std::size_t>(got);
        }
        // Fewer than 4 bytes means the file's end is near, which ends the walk in ReadMpegInfo.
        return m_size >= 4;
    }

    int m_fd;
    std::array<unsigned char, 64 * 1024> m_block{};
    off_t m_start = 0;
    std::size_t m_size = 0;
};

off_t fileSize(int fd)
{
    struct stat info {};
    // A failed fstat gives 0, the same as an empty file.
    return ::fstat(fd, &info) == 0 ? info.st_size : 0;
}

// Where the tag begins: the last 128 bytes when they start with "TAG", else the file's end.
off_t tagPosition(int fd)
{
    const off_t size = fileSize(fd);
    char head[3];
    // Only the three marker bytes are read; a file shorter than 128 bytes cannot hold a tag.
    if (size >= kTagSize && readAt(fd, size - kTagSize, head, sizeof head) && std::memcmp(head, "TAG", 3) == 0)
        return size - kTagSize;
    return size;
}

// A text field of the tag: up to its first zero byte, at most size bytes.
std::string tagText(const Tag& tag, int offset, int size)
{
    const auto* begin = reinterpret_cast<const char*>(tag.data()) + offset;
    // strnlen stops at size when the field has no zero byte, so a title filling all 30 bytes is
    // taken whole.
    const std::size_t length = ::strnlen(begin, static_cast<std::size_t>(size));
    // The tag holds Windows-1252 bytes; callers receive UTF-8.
    return platform::Cp1252::toUtf8(std::string_view(begin, length));
}

void putText(Tag& tag, int offset, int size, std::string_view utf8)
{
    // Converted before the cut, so size counts Windows-1252 bytes, not UTF-8 bytes; bytes of the
    // field past the text keep the zeros of the fresh tag.
    const std::string bytes = platform::Cp1252::fromUtf8(utf8);
    std::memcpy(tag.data() + offset, bytes.data(), std::min(bytes.size(), static_cast<std::size_t>(size)));
}

const char* const kGenres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
    "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    // The common extension.
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival",
    "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella",
    "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
    "BritPop", "Afro-Punk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "SynthPop",
};
// GetGenreName's bound rests on this count: indices 0-147 map to these names.
static_assert(std::size(kGenres) == 148);

} // namespace

bool CKel_Standard1::ReadMpegInfo(const std::string& path, std::string& version, std::string& channelMode,
                                  std::string& emphasis, int& layer, bool& protection, int& sampleRate,
                                  bool& copyright, bool& original, int& averageBitRate, int& duration,
                                  int& frameCount)
{
    // When this fails, openFile has already shown the message.
    const FileHandle file(openFile(path, O_RDONLY));
    if (!file.isOpen())
        return false;
    // The outputs are reset only after the open succeeds, so a failed call leaves them as they
    // were.
    version.clear();
    channelMode.clear();
    emphasis.clear();
    layer = 0;
    protection = copyright = original = false;
    sampleRate = averageBitRate = duration = frameCount = 0;

    off_t position = 0;
    long long bitRateSum = 0;
    double seconds = 0.0;
    int searchSteps = 0;
    std::uint32_t bits = 0;
    // On the heap because the reader carries a 64 KiB buffer.
    auto reader = std::make_unique<HeaderReader>(file.fd());
    // The walk ends when fewer than 4 bytes can be read at position, when a search gives up, or at
    // an unusable frame.
    while (reader->headerAt(position, bits)) {
        const MpegFrameHeader header(bits);
        // Steps one byte at a time towards the next frame start; the counter is reset at each
        // frame found, so the 10000 limit applies to each gap, not to the whole file.
        if (!header.isFrameStart()) {
            if (++searchSteps > kMaxSearchSteps)
                break;
            ++position;
            continue;
        }
        searchSteps = 0;
        // A reserved sample rate or a frame too short to hold its own header ends the walk.
        const int length = header.frameLength();
        if (header.sampleRate() == 0 || length < 4)
            break;
        // Version, layer and protection come from the first frame only; the fields below are
        // overwritten by every frame and so end with the last frame's values.
        if (frameCount == 0) {
            version = header.versionText();
            layer = header.layer();
            protection = header.protectionBit();
        }
        sampleRate = header.sampleRate();
        channelMode = header.channelModeText();
        copyright = header.copyrightBit();
        original = header.originalBit();
        emphasis = header.emphasisText();
        bitRateSum += header.bitRate();
        // Playing time of one frame is its bits over the bit rate: a 418-byte frame at 128 kbit/s
        // gives 3344 / 128000 = 0.026125 s.
        seconds += length * 8.0 / (header.bitRate() * 1000.0);
        ++frameCount;
        // The next header is expected right behind this frame.
        position += length;
    }
    if (frameCount > 0) {
        // A plain mean over frames, each counting once whatever its length; the integer division
        // truncates.
        averageBitRate = static_cast<int>(bitRateSum / frameCount);
        duration = static_cast<int>(seconds);
    }
    // Also true when no frame was found; the counters then stay 0.
    return true;
}

bool CKel_Standard1::ReadId3Tag(const std::string& path, std::string& title, std::string& artist,
                                std::string& album, std::string& comment, std::string& year, int& track,
                                int& genre)
{
    const FileHandle file(openFile(path, O_RDONLY));
    if (!file.isOpen())
        return false;
    Tag tag{};
    const off_t size = fileSize(file.fd());
    // All 128 bytes are read at once and taken as a tag only when they begin with "TAG".
    const bool tagged = size >= kTagSize && readAt(file.fd(), size - kTagSize, tag.data(), tag.size())
                        && std::memcmp(tag.data(), "TAG", 3) == 0;
    // A file without a tag still succeeds, with empty texts and zero numbers.
    if (!tagged) {
        title.clear();
        artist.clear();
        album.clear();
        comment.clear();
        year.clear();
        track = genre = 0;
        return true;
    }
    // Field layout: title at 3, artist at 33, album at 63 (30 bytes each), year at 93 (4 bytes),
    // comment from 97.
    title = tagText(tag, 3, 30);
    artist = tagText(tag, 33, 30);
    album = tagText(tag, 63, 30);
    year = tagText(tag, 93, 4);
    // Version 1.1 keeps the track in byte 126 behind a zero byte 125.
    const bool withTrack = tag[125] == 0;
    comment = tagText(tag, 97, withTrack ? 28 : 30);
    track = withTrack ? tag[126] : 0;
    // The raw byte, 0-255; GetGenreName gives "" for values above 147.
    genre = tag[127];
    return true;
}

bool CKel_Standard1::WriteId3Tag(const std::string& path, std::string_view title, std::string_view artist,
                                 std::string_view album, std::string_view comment, std::string_view year,
                                 int track, int genre)
{
    // With O_CREAT a missing file is created and the tag becomes its only content.
    const FileHandle file(openFile(path, O_RDWR | O_CREAT));
    if (!file.isOpen())
        return false;
    // E.g. 300 becomes 255 and -5 becomes 0; 0 means no track, which leaves the comment its full
    // 30 bytes.
    const int trackByte = std::clamp(track, 0, 255);
    // Zero-initialised, so unused bytes of each field and byte 125 stay zero; with a track, that
    // zero byte 125 marks version 1.1.
    Tag tag{};
    std::memcpy(tag.data(), "TAG", 3);
    putText(tag, 3, 30, title);
    putText(tag, 33, 30, artist);
    putText(tag, 63, 30, album);
    putText(tag, 93, 4, year);
    putText(tag, 97, trackByte != 0 ? 28 : 30, comment);
    if (trackByte != 0)
        tag[126] = static_cast<unsigned char>(trackByte);
    // Only the low 8 bits of genre are stored.
    tag[127] = static_cast<unsigned char>(genre);
    // An existing tag is overwritten in place; otherwise the tag is appended at the file's end.
    const off_t position = tagPosition(file.fd());
    std::size_t written = 0;
    while (written < tag.size()) {
        const ssize_t n = ::pwrite(file.fd(), tag.data() + written, tag.size() - written,
                                   position + static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero or failed write stops the loop; the byte count below then reports false.
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    return written == tag.size();
}

bool CKel_Standard1::RemoveId3Tag(const std::string& path)
{
    const FileHandle file(openFile(path, O_RDWR | O_CREAT));
    if (!file.isOpen())
        return false;
    // A file without a tag is cut to its own size, which leaves it as it is.
    return ::ftruncate(file.fd(), tagPosition(file.fd())) == 0;
}

std::string& CKel_Standard1::GetGenreName(std::string& out, int index)
{
    // Any index outside 0-147, negative ones included, gives "".
    out = index >= 0 && index < static_cast<int>(std::size(kGenres)) ? kGenres[index] : "";
    return out;
}
