// Reading a logger status page: parsing it and the shell's reads of every inverter's texts;
// a hostile page of n nested (or mis-nested) elements against a flat page of n elements (the
// anchor); pages of many parse errors and the shapes that went past the nesting cut, each against
// gumbo alone on the same bytes (the anchor).
#include "HtmlNestingLimit.h"
#include "PageDocument.h"
#include "PageTexts.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <string>
#include <vector>

namespace {

// A status page of n inverters, each its address and 16 value texts in table cells.
std::string loggerPage(int inverters)
{
    std::string html = "<html><head><title>Sonnlog</title></head><body><table>";
    for (int i = 1; i <= inverters; ++i) {
        html += "<tr><td><b>" + std::to_string(1000 + i) + "</b></td></tr>";
        for (int v = 0; v < 16; ++v)
            html += "<tr><td>" + std::to_string(i * 100 + v) + ".5</td><td>kWh</td></tr>";
    }
    return html + "</table><p></p></body></html>";
}

void ParseLoggerPage(benchmark::State& state)
{
    const std::string html = loggerPage(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PageDocument::parse(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK(ParseLoggerPage)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// The counted-text list made anew (first read after a page arrived).
void FirstGetText(benchmark::State& state)
{
    const PageDocument doc = PageDocument::parse(loggerPage(int(state.range(0))));
    PageTexts texts;
    for (auto _ : state) {
        texts.invalidate();
        benchmark::DoNotOptimize(texts.text(&doc, 2, 1, "1001", 1));
    }
}
BENCHMARK(FirstGetText)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// All reads of the shell for every inverter: from each address up to the next one.
void ReadAllInverters(benchmark::State& state)
{
    const int inverters = int(state.range(0));
    const PageDocument doc = PageDocument::parse(loggerPage(inverters));
    PageTexts texts;
    for (auto _ : state) {
        texts.invalidate();
        for (int i = 1; i <= inverters; ++i) {
            const std::string address = std::to_string(1000 + i);
            for (int d = 0; d < 40; ++d)
                benchmark::DoNotOptimize(texts.text(&doc, 2, d, address, 1));
        }
    }
}
BENCHMARK(ReadAllInverters)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// n elements of the tag around one text: nested, or side by side (each with its text).
std::string elementsPage(int n, bool nested)
{
    std::string html = "<html><body>";
    for (int i = 0; i < n; ++i)
        html += nested ? "<div>" : "<div>x</div>";
    if (nested) {
        html += "x";
        for (int i = 0; i < n; ++i)
            html += "</div>";
    }
    return html + "</body></html>";
}

// A page arrives: parsed, and its counted-text list made.
void ReadPage(benchmark::State& state, bool nested)
{
    const std::string html = elementsPage(int(state.range(0)), nested);
    for (auto _ : state) {
        const PageDocument doc = PageDocument::parse(html);
        PageTexts texts;
        benchmark::DoNotOptimize(texts.quantity(&doc, "x"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK_CAPTURE(ReadPage, nested, true)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPage, flat, false)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Mis-nested tags the parser nests a level deeper each time (n times <dt><ol>, or <li><ul>x</li>),
// against the flat page above: parsing must stay proportional to the size.
void ParseMisNestedPage(benchmark::State& state, const char* piece)
{
    std::string html = "<html><body>";
    for (int i = 0; i < state.range(0); ++i)
        html += piece;
    for (auto _ : state)
        benchmark::DoNotOptimize(PageDocument::parse(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK_CAPTURE(ParseMisNestedPage, dt_ol, "<dt><ol>")->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseMisNestedPage, li_ul, "<li><ul>x</li>")->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

std::string repeated(std::size_t n, const std::string& piece)
{
    std::string out;
    out.reserve(n * piece.size());
    for (std::size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

// The pages of the issue at their full size, and the shapes found beside them.
struct HostilePage {
    const char* name;
    std::string html;
};

const std::vector<HostilePage>& hostilePages()
{
    static const std::vector<HostilePage> pages = {
        {"nul_bytes_in_spans", repeated(510, "<span>") + std::string(500000, '\0')},
        {"stray_end_tags_in_spans", repeated(510, "<span>") + repeated(250000, "</x>")},
        {"comment_ends_at_once", repeated(11000, "<!--><div>")},
        {"comment_ends_after_dash", repeated(10000, "<!---><div>")},
        {"comment_ends_with_bang", repeated(8000, "<!-- --!><div>")},
        {"end_tag_bogus_before_xmp", repeated(9000, "</<xmp><div>")},
        {"end_tag_bogus_before_textarea", repeated(6000, "</ <textarea><div>")},
        {"end_tag_bogus_before_style", repeated(7000, "</1<style><div>")},
        {"select_in_cell_ignores_col", repeated(4500, "<table><td><select><col>")},
        {"isindex_in_table", "<table>" + repeated(5500, "<label><p/><isindex>")},
        {"attribute_name_starts_with_equals", "<b =\">" + repeated(20000, "<div>")},
        {"unknown_end_tag", repeated(10000, "<on><x></on>")},
        {"svg_end_tag_with_blank", "<svg>" + repeated(12000, "<g></g >")},
        {"math_caption_sets_mode", "<math><caption><mi><select><select><select><caption>" + repeated(20000, "<div>")},
    };
    return pages;
}

// The page engine: the nesting cut, gumbo (keeping no error reports) and our element tree.
void ParseHostilePage(benchmark::State& state)
{
    const HostilePage& page = hostilePages()[std::size_t(state.range(0))];
    state.SetLabel(page.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(PageDocument::parse(page.html));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.html.size()));
}

// The anchor: gumbo alone on the bytes the engine gives it (the cut page), keeping no error
// reports either.
void GumboAloneOnCutPage(benchmark::State& state)
{
    const HostilePage& page = hostilePages()[std::size_t(state.range(0))];
    state.SetLabel(page.name);
    std::string cut;
    const std::string& html = HtmlNestingLimit::cut(page.html, PageDocument::kMaxDepth, cut) ? cut : page.html;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    for (auto _ : state) {
        GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&options, output);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.html.size()));
}

// The anchor of the pages of many errors (the first two): gumbo alone on the page as it came,
// keeping no error reports (the others would take it minutes).
void GumboAloneOnPage(benchmark::State& state)
{
    const HostilePage& page = hostilePages()[std::size_t(state.range(0))];
    state.SetLabel(page.name);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    for (auto _ : state) {
        GumboOutput* output = gumbo_parse_with_options(&options, page.html.data(), page.html.size());
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&options, output);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.html.size()));
}
BENCHMARK(GumboAloneOnPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void hostileArgs(benchmark::internal::Benchmark* b)
{
    for (std::size_t i = 0; i < hostilePages().size(); ++i)
        b->Arg(int64_t(i));
}
BENCHMARK(ParseHostilePage)->Apply(hostileArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(GumboAloneOnCutPage)->Apply(hostileArgs)->Unit(benchmark::kMillisecond);

} // namespace
