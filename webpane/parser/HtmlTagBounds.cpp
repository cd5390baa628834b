#include "HtmlTagBounds.h"

#include "HtmlTagReader.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Elements whose contents the tokenizer reads as text up to their own end tag.
bool holdsText(const std::string& name)
{
    for (const char* tag : {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"})
        if (name == tag)
            return true;
    return false;
}

} // namespace

HtmlTagBounds::Result HtmlTagBounds::apply(std::string_view html, std::size_t maxAttributes, std::size_t maxStartTags,
                                           std::string& out)
{
    Result result;
    HtmlTagReader reader(html);
    HtmlTagReader::Token token;
    std::size_t copied = 0;         // the page up to here is in out, once changed
    std::size_t rootAttributes = 0; // kept on <html> and <body> tags so far
    while (reader.next(token)) {
        if (token.kind == HtmlTagReader::Kind::CdataOpener) {
            reader.passBogusComment();
            continue;
        }
        if (token.kind != HtmlTagReader::Kind::StartTag)
            continue;
        if (++result.startTags > maxStartTags)
            return result;
        std::size_t keep = std::min(token.attributeStarts.size(), maxAttributes);
        if (token.name == "html" || token.name == "body") {
            keep = std::min(keep, maxAttributes - rootAttributes);
            rootAttributes += keep;
        }
        if (keep < token.attributeStarts.size()) {
            if (!result.changed)
                out.clear();
            result.changed = true;
            out.append(html.substr(copied, token.attributeStarts[keep] - copied));
            out += token.selfClosing ? "/>" : ">";
            copied = token.end;
        }
        if (token.name == "plaintext")
            break; // the rest of the page is text
        if (holdsText(token.name))
            reader.passText(token.name);
    }
    if (result.changed)
        out.append(html.substr(copied));
    return result;
}
