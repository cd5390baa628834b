#pragma once
// The pages the webpane benchmarks read and show: the README's example page, logger status pages
// and ordinary markup of a given size.

#include <string>

// A status page of n inverters, each its address and 16 value texts in table cells.
inline std::string loggerPage(int inverters)
{
    std::string html = "<html><head><title>Sonnlog</title></head><body><table>";
    for (int i = 1; i <= inverters; ++i) {
        html += "<tr><td><b>" + std::to_string(1000 + i) + "</b></td></tr>";
        for (int v = 0; v < 16; ++v)
            html += "<tr><td>" + std::to_string(i * 100 + v) + ".5</td><td>kWh</td></tr>";
    }
    return html + "</table><p></p></body></html>";
}

// The README's example page.
inline const std::string kReadmePage = "<html><body>\n<table>\n"
                                       "<tr><td>WR</td><td>Leistung</td><td>Energie heute</td></tr>\n"
                                       "<tr><td>1</td><td>512 W</td><td>4711</td></tr>\n"
                                       "<tr><td>2</td><td>498 W</td><td>4650</td></tr>\n"
                                       "</table>\n<p></p>\n</body></html>\n";

// Ordinary markup of about bytes: headings, paragraphs with links and emphasis, lists and small
// tables.
inline std::string ordinaryPage(std::size_t bytes)
{
    std::string html = "<!DOCTYPE html><html><head><title>Anlage</title><style>td { padding: 2px }</style></head><body>";
    for (int i = 0; html.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        html += "<h2 id=\"a" + n + "\">Abschnitt " + n + "</h2><p class=\"text\">Der Ertrag des Tages <b>" + n
            + " kWh</b> liegt <a href=\"#a" + n + "\">hier</a> &amp; dort.</p><ul><li>eins</li><li>zwei</li></ul>"
            + "<table><tr><td>WR " + n + "</td><td>512 W</td><td>4711</td></tr></table>\n";
    }
    return html + "</body></html>";
}
