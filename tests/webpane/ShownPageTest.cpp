// What the view shows of a page: the text document built from the page's tree is the one Qt's
// HTML import made of the page's HTML (the same frames, tables, blocks, texts and formats, so the
// same picture), for the pages the program shows and for pages of every shape; a run too long
// for a line gets break opportunities; the budget ends a page too large with the German line.
#include "MessagePage.h"
#include "PageCharset.h"
#include "PageShapes.h"
#include "ParsedPage.h"
#include "QStringPrinter.h"
#include "QtImportReference.h"
#include "ShownPage.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string shippedPage(const std::string& name)
{
    std::ifstream in(std::string(SW_SOURCE_DIR) + "/templates/bin/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return PageCharset::toUtf8(bytes, PageCharset::detect({}, bytes));
}

QImage picture(QTextDocument& document)
{
    document.setTextWidth(780);
    const QSizeF size = document.documentLayout()->documentSize();
    QImage image(780, int(size.height()) + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    return image;
}

struct Compared {
    QString built;
    QString imported;
    bool shortened = false;
    bool samePicture = false;
};

// The page built by the view (without budget) and imported by Qt from its HTML.
Compared compare(const PageDocument& page, bool pictures = false)
{
    QFont font;
    font.setPointSizeF(10);
    QTextDocument built;
    QTextDocument imported;
    built.setDefaultFont(font);
    imported.setDefaultFont(font);
    const ShownPage shown = ShownPage::build(page, built, ShownBudget::unlimited());
    imported.setHtml(QString::fromStdString(qtimport::html(page)));
    Compared c{qtimport::structure(built), qtimport::structure(imported), shown.shortened(), false};
    if (pictures)
        c.samePicture = picture(built) == picture(imported);
    return c;
}

// The first line where two written documents differ, for the failure message.
std::string firstDifference(const QString& a, const QString& b)
{
    const QStringList la = a.split('\n');
    const QStringList lb = b.split('\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i))
            return "line " + std::to_string(i) + "\n  built:    " + la.value(i).left(300).toStdString()
                + "\n  imported: " + lb.value(i).left(300).toStdString();
    return {};
}

struct NamedPage {
    const char* name;
    std::function<PageDocument()> page;
};

// The pages the program shows, and the ordinary parts of pages one by one.
const std::vector<NamedPage>& namedPages()
{
    static const std::vector<NamedPage> pages = {
        {"the README's example page", [] { return parsePage(kReadmePage); }},
        {"a logger page of 5 inverters", [] { return parsePage(loggerPage(5)); }},
        {"a logger page of 50 inverters", [] { return parsePage(loggerPage(50)); }},
        {"the manual", [] { return parsePage(shippedPage("Dokumentation/Sonnwacht_Manual_D.htm")); }},
        {"the overview", [] { return parsePage(shippedPage("Dokumentation/Sonnwacht_Flyer_D.htm")); }},
        {"the start page", [] { return parsePage(shippedPage("Background.htm")); }},
        {"an error page of the engine", [] {
             return MessagePage::make("Titel", "Die Seite kann nicht angezeigt werden",
                                      {{{"Die Adresse "}, {"http://logger", true}, {" ist nicht erreichbar."}}, {{"Grund: x"}}});
         }},
        {"white space", [] { return parsePage("<p>  a  b \n c  </p><p> d</p>x<b> y </b> z a<br> b<br><br>c<span> d </span>  <i>e</i>"); }},
        {"lists", [] { return parsePage("<ul><li>a<li>b<ul><li>c</ul><li>d</ul>after<ol type=A><li>x<li>y</ol><ul><li><p>p</p><p>q</p></ul>"); }},
        {"definitions and quotes", [] { return parsePage("<dl><dt>t<dd>d</dl><blockquote>q<p>r</blockquote><dd>outside</dd>z"); }},
        {"preformatted text", [] { return parsePage("<pre>\n a  b\n\n c\n</pre><pre><b>x</b>\n y<hr>\n</pre>z<p style='white-space: pre-line'>l  m\nn</p>"); }},
        {"headings", [] { return parsePage("<h1>1</h1><h2>2</h2><h3>3</h3><h4>4</h4><h5>5</h5><h6>6</h6><address>ad</address>"); }},
        {"character formats", [] {
             return parsePage("<b>b<i>bi</i></b><u>u</u><s>s</s><sub>sub</sub><sup>sup</sup><big>big</big><small>sm</small>"
                              "<tt>tt</tt><code>c</code><em>e</em><strong>s</strong><nobr>no  br</nobr>"
                              "<font size=1>1</font><font size=+2>p2</font><font color=red face='Arial, Helvetica'>r</font>");
         }},
        {"links and anchors", [] { return parsePage("<a href='#x'>l</a> <a name=x>n</a><a href=http://e.org name=y>both</a><p id=z title=t>id</p>"); }},
        {"pictures and rules", [] { return parsePage("<p>a<img src=x.png width=20 height=10>b<img src=y.png align=left></p><hr><hr width=50%>x<hr>y"); }},
        {"tables", [] {
             return parsePage("<table border=1 cellspacing=0 cellpadding=3 width=80% bgcolor=#eeeeee><caption>cap</caption>"
                              "<thead><tr><th>h1<th>h2</thead><tbody><tr><td rowspan=2 valign=top>a<td>b<tr><td colspan=1>c</tbody></table>"
                              "<table align=center><tr><td colspan=3>w</td></tr><tr><td>1<td bgcolor=green>2</tr></table>"
                              "<table>\n  <tr>\n    <th>A</th>\n    <td>1</td>\n  </tr>\n</table>");
         }},
        {"tables in tables", [] { return parsePage(repeated(8, "<table><tr><td>") + "in" + "<table border=1><tr><td>x</td></tr></table>"); }},
        {"alignment", [] { return parsePage("<p align=center>c</p><div align=right>r<p>p</p></div><center>ce<p>cp</p></center><p dir=rtl>abc</p>"); }},
        {"inline styles", [] {
             return parsePage("<p style='color: red; font-weight: bold'>r</p><span style='font-size: 14pt; text-decoration: underline'>u</span>"
                              "<div style='margin: 10px 5px; text-align: center'>m</div><table><tr><td style='padding: 5px; background-color: #ff0'>y</td></tr></table>"
                              "<p style='color: rgb(10, 200, 30); font-family: \"Courier New\", mono'>e</p>");
         }},
        {"style sheets", [] {
             return parsePage("<style>p { color: red } .c { font-weight: bold } #i { text-align: center } div p { font-style: italic }"
                              " td > b { color: #00f } ul { list-style-type: square } a:link { color: red } span[lang=de] { font-weight: bold }"
                              " @media print { p { color: green } } @media screen { h1 { margin-top: 40px } }</style>"
                              "<h1>H</h1><p>a</p><p class=c>b</p><p id=i>c</p><div><p>d</p></div><table><tr><td><b>e</b><i><b>f</b></i></td></tr></table>"
                              "<ul><li>a</ul><a href=x>l</a><span lang=de>d</span><style>p { color: blue } a<b>{ }</b></style><p>after</p>");
         }},
        {"style sheets: order, inheritance, later rules", [] {
             return parsePage("<p class=a id=b>x</p><style>#b { color: red } .a { color: blue } p { color: green } p.a { color: yellow }"
                              " div { font-weight: bold; white-space: pre }</style><p class=a id=b>y</p><p class=a>z</p>"
                              "<div><span>a  b</span><p style='font-weight: normal'><b>c</b> d</p></div>"
                              "<style>@import url(x.css); p { font-style: italic } @import url(y.css); p { color: red } em { color: blue }</style><p>q<em>e</em></p>");
         }},
        {"backgrounds", [] { return parsePage("<body bgcolor=#ffeeee><p>x</p><table bgcolor=yellow><tr bgcolor=blue><td>a</td><td bgcolor=green>b</td></tr></table></body>"); }},
        {"unknown elements", [] { return parsePage("<foo>x<bar>y</bar></foo><p>a<xyz>b</xyz>c</p><form><input value=x><select><option>a</select></form>"); }},
        {"text between blocks", [] { return parsePage("<p>a</p>b<div>c</div>d<ul><li>e</ul>f<table><tr><td>g</td></tr></table>h<div></div><p></p>"); }},
    };
    return pages;
}

// The pages the program shows and the ordinary parts of pages: the same document as Qt's import
// made, and for the program's own pages the same picture.
TEST(ShownPage, BuildsTheDocumentQtsImportMadeOfThePage)
{
    for (std::size_t i = 0; i < namedPages().size(); ++i) {
        const NamedPage& named = namedPages()[i];
        const Compared c = compare(named.page(), i < 7);
        EXPECT_EQ(c.built, c.imported) << named.name << ": " << firstDifference(c.built, c.imported);
        EXPECT_FALSE(c.shortened) << named.name;
        if (i < 7) {
            EXPECT_TRUE(c.samePicture) << named.name;
        }
    }
}

// Pages of every shape, made of the elements, attributes, texts and ends of elements in any
// order (as hostile or broken pages come), a third of them with a style sheet: the same
// document as Qt's import made.
TEST(ShownPage, BuildsTheDocumentQtsImportMadeOfPagesOfAnyShape)
{
    const char* tags[] = {"p", "div", "b", "i", "span", "table", "tr", "td", "th", "ul", "ol", "li", "br", "h1", "h2",
                          "pre", "a", "font", "center", "blockquote", "dl", "dt", "dd", "img", "hr", "tbody", "thead",
                          "caption", "u", "tt", "small", "big", "sub", "nobr", "foo"};
    const char* texts[] = {"x", " ", "  ", "\n", "\n\t", "a b", "&nbsp;", "z\n", " y "};
    const char* sheets[] = {"<style>p{color:red}</style>", "<style>.c{font-weight:bold} div p{font-style:italic}</style>",
                            "<style>td{text-align:right} b{color:#0f0}</style>", "<style>* {font-size: 12pt}</style>",
                            "<style>ul li{list-style:circle} #x{color:blue}</style>"};
    const char* attributes[] = {"", " class=c", " id=x", " align=center", " bgcolor=#ff0", " colspan=2", " rowspan=2", " href=#x", " name=x",
                                " style='color:red'", " width=50%", " border=1", " valign=top", " size=+1", " type=a",
                                " src=x.png", " style='margin: 4px'"};
    unsigned seed = 1;
    const auto next = [&seed](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return std::size_t((seed >> 16) % n);
    };
    for (int page = 0; page < 400; ++page) {
        std::string html = page % 3 == 0 ? sheets[next(std::size(sheets))] : "";
        const std::size_t parts = 5 + next(40);
        for (std::size_t i = 0; i < parts; ++i) {
            switch (next(3)) {
            case 0: html += texts[next(std::size(texts))]; break;
            case 1: html += std::string("<") + tags[next(std::size(tags))] + attributes[next(std::size(attributes))] + ">"; break;
            default: html += std::string("</") + tags[next(std::size(tags))] + ">"; break;
            }
        }
        const Compared c = compare(parsePage(html));
        EXPECT_EQ(c.built, c.imported) << html << "\n" << firstDifference(c.built, c.imported);
    }
}

// The text document of one page, built within the budget.
struct Built {
    std::unique_ptr<QTextDocument> document = std::make_unique<QTextDocument>();
    ShownPage shown;
};

Built build(const std::string& html)
{
    Built b;
    b.shown = ShownPage::build(parsePage(html), *b.document);
    return b;
}

// A run of characters without a break opportunity longer than a line holds (Qt breaks it in
// time of the square of its length) gets an invisible one after every 100 characters, also
// across elements; runs of 100 characters and text with blanks stay as they are.
TEST(ShownPage, OverlongRunsGetBreakOpportunities)
{
    const QString zw(QChar(0x200B));
    const QString a100(100, 'a');
    const struct {
        const char* what;
        std::string html;
        QString shown;
    } cases[] = {
        {"a long word", "<p>" + std::string(250, 'a') + "</p>", a100 + zw + a100 + zw + QString(50, 'a')},
        {"a word of 100 characters", "<p>" + std::string(100, 'a') + " b</p>", a100 + " b"},
        {"across elements", "<p>" + std::string(60, 'a') + "<b>" + std::string(60, 'a') + "</b></p>",
         QString(60, 'a') + QString(40, 'a') + zw + QString(20, 'a')},
        {"blanks between", "<p>" + repeated(40, "wort ") + "</p>", QString::fromStdString(repeated(40, "wort "))},
        {"a new block begins a run", "<p>" + std::string(90, 'a') + "</p><p>" + std::string(90, 'b') + "</p>",
         QString(90, 'a') + "\n" + QString(90, 'b')},
    };
    for (const auto& c : cases) {
        const Built b = build(c.html);
        EXPECT_EQ(b.document->toPlainText(), c.shown) << c.what;
    }
}

QString lastBlock(QTextDocument& document)
{
    return document.lastBlock().text();
}

int tableColumns(QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table->columns();
    return 0;
}

// Pages beyond the budget: shown up to the part that no longer fits, then the German line; the
// units they took within the budget. Each part costs what its layout costs: a row that widens a
// long table gives every row a cell more, a cell inside six tables counts 243 times, the items
// of one list more and more.
TEST(ShownPage, TheBudgetEndsAPageTooLargeWithItsLine)
{
    const QString line = QString::fromUtf8(ShownPage::kShortened);
    const struct {
        const char* what;
        std::string html;
        std::function<bool(QTextDocument&)> shown; // what is shown, beyond its beginning
    } cases[] = {
        {"a long text, up to a whole word", "<p>" + repeated(250000, "wort "),
         [](QTextDocument& d) {
             return d.characterCount() < int(ShownBudget::kUnits / ShownBudget::kCharacter) + 100
                 && d.lastBlock().previous().text().endsWith(QStringLiteral("wort "));
         }},
        {"a row of 100,000 cells", "<table>" + repeated(100000, "<td>x") + "</table>",
         [](QTextDocument& d) { return tableColumns(d) < int(ShownBudget::kUnits / ShownBudget::kCell); }},
        {"a wide row after 2,000 narrow ones", "<table>" + repeated(2000, "<tr><td>x</td></tr>") + "<tr>" + repeated(100, "<td>y</td>") + "</tr></table>",
         [](QTextDocument& d) { return tableColumns(d) == 2; }},
        {"cells inside six tables", repeated(5, "<table><tr><td>") + "<table>" + repeated(10000, "<tr><td>x</td></tr>") + "</table>",
         [](QTextDocument& d) { return d.characterCount() < 200; }},
        {"one list of 50,000 items", "<ul>" + repeated(50000, "<li>x") + "</ul>",
         [](QTextDocument& d) { return d.lastBlock().previous().textList() && d.lastBlock().previous().textList()->count() < 5000; }},
        {"5,000 pictures", repeated(5000, "<img src=bild.png>"),
         [](QTextDocument& d) { return d.characterCount() < int(ShownBudget::kUnits / ShownBudget::kPicture) + 100; }},
        {"200,000 line breaks", repeated(PageDocument::kMaxElements - 3, "<br>"),
         [](QTextDocument& d) { return d.characterCount() < int(ShownBudget::kUnits / ShownBudget::kLineEnd); }},
    };
    for (const auto& c : cases) {
        Built b = build(c.html);
        EXPECT_TRUE(b.shown.shortened()) << c.what;
        EXPECT_EQ(lastBlock(*b.document), line) << c.what;
        EXPECT_LE(b.shown.units(), ShownBudget::kUnits) << c.what;
        EXPECT_TRUE(c.shown(*b.document)) << c.what;
    }
}

// The pages the program shows stay far within the budget: the README's example, the logger
// pages, the help pages and the start page. (A logger page of 50 inverters, 29 KB, takes about
// half: its 1,700 table cells are what costs Qt's layout most.)
TEST(ShownPage, ThePagesTheProgramShowsStayWithinTheBudget)
{
    const struct {
        const char* what;
        std::string html;
        double share; // of the budget, at most
    } cases[] = {
        {"the README's example page", kReadmePage, 0.01},
        {"a logger page of 5 inverters", loggerPage(5), 0.06},
        {"a logger page of 50 inverters", loggerPage(50), 0.55},
        {"the manual", shippedPage("Dokumentation/Sonnwacht_Manual_D.htm"), 0.25},
        {"the start page", shippedPage("Background.htm"), 0.05},
    };
    for (const auto& c : cases) {
        const Built b = build(c.html);
        EXPECT_FALSE(b.shown.shortened()) << c.what;
        EXPECT_LT(b.shown.units(), c.share * ShownBudget::kUnits) << c.what << ": " << b.shown.units();
    }
}

} // namespace
