// The page helper's life beside the engine, and what the program does with its answer: a page
// superseded or stopped ends its helper at once, so a view runs one helper at most; the helper
// the program starts obeys no test switch; and the texts of pages whose depth multiplies their
// text are made, as today's yield reads them, in time and memory linear in the answer.
#include "EventPump.h"
#include "FaultyHelper.h"
#include "HttpTestServer.h"
#include "PageShapes.h"
#include "ProcessMemory.h"

#include "PageEngine.h"
#include "PageReader.h"
#include "PageTexts.h"

#include "platform/WholeFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The page helpers this process has started that are still there (a zombie not yet collected
// counts too): children whose name begins with "webpane-parse".
int helpersAlive()
{
    const std::string parent = std::to_string(::getpid());
    int count = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return -1;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            continue;
        const std::size_t open = text.find('(');
        const std::size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > text.size())
            continue;
        const std::string name = text.substr(open + 1, close - open - 1);
        // After ") S ": the parent's pid.
        const std::size_t ppidAt = close + 4;
        const std::string ppid = text.substr(ppidAt, text.find(' ', ppidAt) - ppidAt);
        if (name.rfind("webpane-parse", 0) == 0 && ppid == parent)
            ++count;
    }
    ::closedir(proc);
    return count;
}

// The most helpers alive at once, looked at without pause on a thread of its own.
class HelperCount {
public:
    HelperCount()
        : m_thread([this] {
              while (!m_stop)
                  m_most = std::max(m_most.load(), helpersAlive());
          })
    {
    }
    ~HelperCount() { stop(); }
    int stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_most;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_most{0};
    std::thread m_thread;
};

bool noHelperWithin(int ms)
{
    return pumpUntil([] { return helpersAlive() == 0; }, ms);
}

// 30 navigations 20 ms apart, each to a page whose helper would hang until its time limit: the
// helper of each superseded page is ended at once and the next starts only after it, so at no
// moment are two alive; stopping the last, or the engine's end, leaves none.
TEST(PageHelperLife, QuickNavigationsLeaveOneHelperAtMostAndNoneAfter)
{
    QTemporaryDir dir;
    const std::string page = dir.filePath("seite.htm").toStdString();
    std::ofstream(page) << "<html><body><p>Hallo</p></body></html>";
    const FaultyHelper helper("hang");
    ASSERT_EQ(helpersAlive(), 0);

    auto engine = std::make_unique<PageEngine>();
    HelperCount count;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(engine->navigate(QString::fromStdString(page)));
        pumpUntil([] { return false; }, 20);
    }
    pumpUntil([] { return helpersAlive() == 1; }, 2000); // the last page's helper hangs
    EXPECT_TRUE(engine->isLoading());
    EXPECT_TRUE(engine->stop());
    EXPECT_TRUE(noHelperWithin(2000)) << "the stopped page's helper runs on";
    EXPECT_LE(count.stop(), 1) << "helpers of superseded pages ran beside the next";

    ASSERT_TRUE(engine->navigate(QString::fromStdString(page)));
    ASSERT_TRUE(pumpUntil([] { return helpersAlive() == 1; }, 2000));
    engine.reset();
    EXPECT_TRUE(noHelperWithin(2000)) << "the helper outlived its engine";
}

// The helper the program starts has no test switch: with the variable set it reads the page,
// and the switch's name is nowhere in it (the same program in the Release build).
TEST(PageHelperLife, TheProgramsHelperObeysNoTestSwitch)
{
    ::setenv(FaultyHelper::kVariable, "abort", 1);
    const PageReader::Result result = PageReader::readNow("<html><body><p>Hallo</p></body></html>");
    ::unsetenv(FaultyHelper::kVariable);
    EXPECT_TRUE(result.read) << result.failure;
    EXPECT_EQ(result.document.elements().size(), 4u);

    platform::WholeFile program;
    ASSERT_TRUE(program.read(PageReader::helperProgram()));
    EXPECT_EQ(program.bytes().find(FaultyHelper::kVariable), std::string_view::npos);
    ASSERT_TRUE(program.read(SW_FAULTY_HELPER));
    EXPECT_NE(program.bytes().find(FaultyHelper::kVariable), std::string_view::npos);
}

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct DeepTextPage {
    const char* name;
    std::string (*html)();
    const char* tag;            // nested to the page's depth
    std::size_t innermostText;  // the length of the innermost one's text
};

void PrintTo(const DeepTextPage& page, std::ostream* out)
{
    *out << page.name;
}

const DeepTextPage kDeepTextPages[] = {
    // Each <template>'s text is the text of all inside it: 512 times 1 MB, were each made anew.
    {"template_512_deep_1mb", [] { return repeated(512, "<template>") + std::string(1024000, 'x'); }, "template", 1024000},
    // The page whose texts took quadratic time first (its reproducer's shape).
    {"nesting_5000_texts",
     [] { return "<html><body>" + repeated(5000, "<div>") + "x" + repeated(5000, "</div>") + "</body></html>"; },
     "div", 1},
};

class DeepTextPages : public ::testing::TestWithParam<DeepTextPage> {};

// The page at full size from a server, read by the helper and then read as today's yield reads
// it (the counted texts, then a text after an anchor): the texts cost memory and time in
// proportion to the page (a generous bound: seconds of CPU and over a gigabyte when each
// element's text was built anew), and each element has its whole text.
TEST_P(DeepTextPages, TheirTextsAreMadeInTimeAndMemoryLinearInThePage)
{
    const DeepTextPage& row = GetParam();
    const std::string html = row.html();
    HttpTestServer server;
    server.route("/status.html", {200, "text/html", html});
    PageEngine engine;
    bool complete = false;
    QObject::connect(&engine, &PageEngine::documentComplete, [&] { complete = true; });
    ASSERT_TRUE(engine.navigate(QString::fromStdString(server.url("/status.html"))));
    ASSERT_TRUE(pumpUntil([&] { return complete; }, 30000));
    const PageDocument& page = engine.page();
    ASSERT_FALSE(page.isEmpty()) << engine.toPlainText().toStdString();

    resetPeak();
    const long before = memoryMb("VmRSS:");
    const double start = threadCpuSeconds();
    PageTexts texts;
    const int found = texts.quantity(&page, "x");
    const std::string after = texts.text(&page, 2, 1, "x", 1).text;
    const double seconds = threadCpuSeconds() - start;
    EXPECT_LT(memoryMb("VmHWM:") - before, 50);
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(found, row.innermostText == 1 ? 1 : 0); // 1 MB is no counted text
    EXPECT_EQ(after, row.innermostText == 1 ? "x" : "");

    const PageDocument::ElementTexts all = page.innerTexts();
    EXPECT_LT(all.store.size(), 3 * html.size());
    std::size_t nested = 0;
    std::size_t innermost = 0;
    for (std::size_t i = 0; i < page.elements().size(); ++i) {
        if (page.elements()[i]->tag == row.tag) {
            ++nested;
            innermost = i;
            EXPECT_EQ(all.text(i).size(), row.innermostText) << i;
        }
    }
    EXPECT_GE(nested, 500u);
    EXPECT_EQ(all.text(innermost), std::string(row.innermostText, 'x'));
}

INSTANTIATE_TEST_SUITE_P(Pages, DeepTextPages, ::testing::ValuesIn(kDeepTextPages),
                         [](const ::testing::TestParamInfo<DeepTextPage>& info) { return std::string(info.param.name); });

} // namespace
