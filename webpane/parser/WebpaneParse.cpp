// webpane-parse: parses a page for the browser library in a process of its own (see PageReader).
// The page's UTF-8 bytes come on standard input; the element tree goes to standard output as
// PageWire writes it; without a tree, the exit code says why (PageWire::Exit). Whatever gumbo
// does with a hostile page (an assertion, a crash, endless work or memory) ends this process
// only; the program sets its limits of time and memory.
//
// The tests build a second helper from the same source, webpane-parse-faults (in tests-bin, never
// beside the program), with WEBPANE_PARSE_FAULTS defined: there SONNWACHT_TEST_PARSE_FAULT makes it
// fail on purpose ("abort", "hang", "spin", "memory", "garbage", "exit"). The helper the program
// starts has no such switch.

#include "PageParser.h"
#include "PageWire.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

[[noreturn]] void outOfMemory()
{
    std::_Exit(PageWire::kOutOfMemory);
}

void* allocate(void*, std::size_t size)
{
    void* block = std::malloc(size);
    if (!block)
        outOfMemory();
    return block;
}

void release(void*, void* block)
{
    std::free(block);
}

bool writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// Standard input up to one byte more than the largest page.
bool readPage(std::string& page)
{
    char buffer[65536];
    while (page.size() <= PageWire::kMaxPageBytes) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        page.append(buffer, std::size_t(got));
    }
    return true;
}

#ifdef WEBPANE_PARSE_FAULTS
// The faults the tests ask for; returns when none is asked for.
void faultOnPurpose()
{
    const char* fault = std::getenv("SONNWACHT_TEST_PARSE_FAULT");
    if (!fault)
        return;
    if (std::strcmp(fault, "abort") == 0)
        std::abort();
    if (std::strcmp(fault, "hang") == 0)
        for (;;)
            ::pause();
    if (std::strcmp(fault, "spin") == 0)
        for (;;)
            asm volatile("" ::: "memory"); // work the compiler may not leave out
    if (std::strcmp(fault, "memory") == 0) {
        std::vector<void*> kept; // address space taken, pages left untouched
        for (;;)
            kept.push_back(::operator new(std::size_t(16) << 20));
    }
    if (std::strcmp(fault, "garbage") == 0) {
        static const char garbage[] = "SWPT\x01\0\0\0\xff\xff\xff\x7f<html>";
        writeAll(std::string_view(garbage, sizeof garbage - 1));
        std::_Exit(PageWire::kRead);
    }
    if (std::strcmp(fault, "exit") == 0)
        std::_Exit(7);
}
#endif

} // namespace

int main()
{
    std::set_new_handler(outOfMemory);
#ifdef WEBPANE_PARSE_FAULTS
    faultOnPurpose();
#endif
    std::string page;
    if (!readPage(page))
        return 1;
    if (page.size() > PageWire::kMaxPageBytes)
        return PageWire::kTooLarge;
    PageParser::Options options = PageParser::defaultOptions();
    options.memory = {allocate, release, nullptr};
    options.releaseParserTree = false;
    const PageParser::Outcome outcome = PageParser::parse(page, options);
    if (outcome.failure == PageParser::Failure::TooManyElements)
        return PageWire::kTooManyElements;
    const std::string tree = PageWire::write(outcome.document);
    if (tree.size() > PageWire::maxTreeBytes(page.size()))
        return PageWire::kTooLarge;
    // Nothing is given back: the process ends with the page.
    std::_Exit(writeAll(tree) ? PageWire::kRead : 1);
}
