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
// collected, and hands the result to the receiver's thread through its event loop; results for a
// receiver that has gone (the reader destroyed) are dropped.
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
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    void read(std::string utf8, Done done);
    // The same on the calling thread, which waits.
    static Result readNow(std::string utf8);

    // The helper's path: webpane-parse in the folder of this library.
    static std::string helperProgram();
    // Why the helper gave no tree, in German; empty when it exited as it does with a tree.
    static std::string failureText(const platform::ChildProcess::Result& helper);

private:
    struct Mailbox;
    std::shared_ptr<Mailbox> m_mailbox;
};
