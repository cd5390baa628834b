// What the daily-files job costs in Postfach: listing the headers of a year of daily mails,
// and reading and saving the attachments of one mail with a large logger day file.
#include "Postfach.h"

#include "platform/Settings.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Holds a temporary settings folder and a Maildir with new, cur and tmp for one benchmark; both go
// away when the QTemporaryDir is destroyed.
struct Store {
    QTemporaryDir dir;
    std::string maildir;

    Store()
    {
        // This is called before the Settings object below is made, and it points settings at the
        // temporary folder.
        platform::Settings::useFolderForTests(dir.path().toStdString());
        maildir = dir.filePath("Maildir").toStdString();
        for (const char* sub : {"new", "cur", "tmp"})
            fs::create_directories(maildir + "/" + sub);
        platform::Settings settings("Postfach");
        settings.setInt("Mail", "MAPI", 1);
        // The section Anlage matches the profile name that record() sets, so the reads below use
        // this Maildir.
        settings.setString("Anlage", "Maildir", maildir);
    }
    void add(int n, const std::string& bytes) const
    {
        // Names built from 1141600000 + n are distinct and sort by n; the unnamed stream writes
        // and closes at the end of the statement.
        std::ofstream(maildir + "/new/" + std::to_string(1141600000 + n) + ".M1P1Q1.bench", std::ios::binary) << bytes;
    }
};

std::string fixture(const std::string& name)
{
    // If the fixture cannot be opened, the two iterators are equal at once and the result is an
    // empty string.
    std::ifstream in(std::string(SW_TEST_DATA_DIR) + "/postfach/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

CPostfach_PARAMETERS record()
{
    CPostfach_PARAMETERS rec;
    rec.strProfileName = "Anlage";
    return rec;
}

void BM_ReadHeaderDataComplete(benchmark::State& state)
{
    Store store;
    const std::string daily = fixture("daily.eml");
    for (int i = 0; i < state.range(0); ++i)
        store.add(i, daily);
    for (auto _ : state) {
        // A new record is made each iteration, so lists filled by the previous read do not carry
        // over.
        CPostfach_PARAMETERS rec = record();
        if (!Postfach_ReadHeaderDataComplete(&rec))
            state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(rec.astrHeaderSubject.data());
    }
    CPostfach_PARAMETERS rec;
    Postfach_LogOff(&rec);
}
BENCHMARK(BM_ReadHeaderDataComplete)->Arg(365)->Unit(benchmark::kMillisecond);

// A daily mail with a base64 logger day file of 500 inverters x 288 intervals (about 11 MB).
std::string largeDailyMail(std::size_t& dayBytes)
{
    std::string day;
    // Each line is 59 bytes, and the loop stops at the first size of at least 11,000,000: 186,441
    // lines, or 11,000,019 bytes.
    while (day.size() < 11 * 1000 * 1000)
        day += "12:15:00;17;410.2;5.02;2059.2;230.7;8.75;2018.6;42.0;1019\r\n";
    dayBytes = day.size();
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    // Only whole three-byte groups are encoded; 11,000,019 is a multiple of 3, so no byte is left
    // over and no padding is needed.
    for (std::size_t i = 0; i + 2 < day.size(); i += 3) {
        const unsigned v = (unsigned char)day[i] << 16 | (unsigned char)day[i + 1] << 8 | (unsigned char)day[i + 2];
        for (int k = 18; k >= 0; k -= 6)
            b64 += alphabet[(v >> k) & 63];
        // A newline is added once a line holds 76 characters: the sizes 76, 153, 230 and so on are
        // each 76 mod 77.
        if (b64.size() % 77 == 76)
            b64 += '\n';
    }
    // A single multipart mail with boundary G holds a short text part, then the base64 text
    // attachment INT_1.txt.
    return "From: logger@anlage.example\nSubject: Tagesfiles\nMIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=\"G\"\n\n--G\nContent-Type: text/plain\n\nx\n--G\n"
           "Content-Type: text/plain; name=\"INT_1.txt\"\nContent-Disposition: attachment; filename=\"INT_1.txt\"\n"
           "Content-Transfer-Encoding: base64\n\n" + b64 + "\n--G--\n";
}

// The headers of a month of such mails.
void BM_ReadHeaderDataLargeMails(benchmark::State& state)
{
    Store store;
    std::size_t dayBytes = 0;
    const std::string mail = largeDailyMail(dayBytes);
    for (int i = 0; i < state.range(0); ++i)
        store.add(i, mail);
    for (auto _ : state) {
        CPostfach_PARAMETERS rec = record();
        if (!Postfach_ReadHeaderDataComplete(&rec))
            state.SkipWithError("reading failed");
    }
    CPostfach_PARAMETERS rec;
    Postfach_LogOff(&rec);
}
BENCHMARK(BM_ReadHeaderDataLargeMails)->Arg(30)->Unit(benchmark::kMillisecond);

// Reading one such mail and saving its attachment.
void BM_ReadMailAndSaveLargeAttachment(benchmark::State& state)
{
    Store store;
    std::size_t dayBytes = 0;
    store.add(0, largeDailyMail(dayBytes));
    const std::string target = store.dir.filePath("out").toStdString();
    fs::create_directories(target);
    for (auto _ : state) {
        CPostfach_PARAMETERS rec = record();
        rec.bUseMessageID = 0;
        if (!Postfach_ReadMail(&rec))
            state.SkipWithError("reading failed");
        // This is filled after ReadMail, which sets the attachment names: there is one target path
        // per name, and all of them are the same folder.
        rec.astrAttachmentPaths.assign(rec.astrAttachmentNames.size(), target);
        if (!Postfach_SaveAttachments(&rec))
            state.SkipWithError("saving failed");
    }
    // Counts the decoded day file, 11,000,019 bytes per iteration, not the larger base64 mail.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dayBytes));
    CPostfach_PARAMETERS rec;
    Postfach_LogOff(&rec);
}
BENCHMARK(BM_ReadMailAndSaveLargeAttachment)->Unit(benchmark::kMillisecond);

} // namespace
