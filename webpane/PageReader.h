#pragma once
// Reads pages in the page helper, the program webpane-parse beside this library: the page's
// UTF-8 bytes go to its standard input, the element tree comes back on its standard output
// (PageWire). gumbo never runs in the program's own process. The helper gets at most kCpuTime
// of CPU time and kAddressSpace of memory, writes no core file, is ended after kTimeLimit, and
// ends with the program (platform::ChildProcess). Whatever becomes of it (an assertion, a crash,
// out of time or memory, garbage on its output), the result says why in German, e.g.
// "Zeitgrenze überschritten".
//
// read() runs the helper on a thread of its own, which lives until the helper has been
// collected, and hands the result to the receiver's thread through its event loop. A reader
// runs one helper at a time: a page given while another is read supersedes it (that helper is
// ended at once, its process group with it, and the new one starts once it is collected), and
// cancel() or the reader's end ends the helper the same way. The result of a page superseded or
// cancelled never comes, nor one for a receiver that has gone.
//
//   PageReader reader(engine);
//   reader.read(std::move(utf8), [](PageReader::Result result) { ... on the engine's thread ... });

#include "PageDocument.h"

#include "platform/ChildProcess.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class QObject;

class PageReader {
public:
    static constexpr std::chrono::seconds kCpuTime{3};
    static constexpr std::size_t kAddressSpace = std::size_t(512) << 20;
    static constexpr std::chrono::seconds kTimeLimit{10};

    struct Result {
        bool read = false;
        PageDocument document;
        std::string source;  // the page's bytes, given back
        std::string failure; // without a tree: why
        std::string errorLines; // the last lines the helper wrote to standard error
    };
    using Done = std::function<void(Result)>;

    explicit PageReader(QObject* receiver);
    // Ends the helper of a page still being read, at once.
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    void read(std::string utf8, Done done);
    // Ends the helper of the page being read at once and forgets a page waiting for it: no
    // result comes for either.
    void cancel();
    // The same as read() on the calling thread, which waits; cancel (optional) ends the helper
    // from another thread.
    static Result readNow(std::string utf8, const platform::ChildProcess::Cancel* cancel = nullptr);

    // The helper's path: webpane-parse in the folder of this library, unless the tests chose
    // another (setHelperProgram; an empty path: that one again).
    static std::string helperProgram();
    static void setHelperProgram(std::string path);
    // Why the helper gave no tree, in German; empty when it exited as it does with a tree.
    static std::string failureText(const platform::ChildProcess::Result& helper);

private:
    struct Mailbox;
    static void work(const std::shared_ptr<Mailbox>& mailbox);
    std::shared_ptr<Mailbox> m_mailbox;
};
