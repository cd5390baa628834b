/*
 * Finds the names a C++ source declares at namespace scope that the code treats as internal: every
 * name in an unnamed namespace, any static declaration, and const or constexpr variables that are
 * neither extern nor inline. Tokenizer turns the source into tokens without comments, preprocessor
 * lines or literal contents, each with its line. Scanner cuts the tokens into declarations at ';'
 * and '{' and asks declared() for each one's name and properties. Every name is reported qualified
 * by its named namespaces, with the line of its token.
 */
#include "InternalNames.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {

// Every number becomes "0" and every literal a pair of quotes, so later checks compare shapes
// only; line is the 1-based line where the token begins.
struct Token {
    std::string text; // an identifier, a number, "::", "\"\"" for any literal, or one character
    int line = 0;
};

bool isIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool isIdentifierPart(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool isIdentifier(const std::string& text)
{
    return !text.empty() && isIdentifierStart(text.front());
}

bool isOneOf(const std::string& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text == word; });
}

// The source as tokens, without comments, preprocessor lines and the contents of literals.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view source) : m_source(source) {}

    std::vector<Token> tokens()
    {
        bool lineStart = true;
        while (m_at < m_source.size()) {
            const char c = m_source[m_at];
            if (c == '\n') {
                ++m_line;
                ++m_at;
                lineStart = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_at;
            } else if (c == '#' && lineStart) {
                passDirective();
            } else if (startsWith("//")) {
                passUntil("\n", false);
            } else if (startsWith("/*")) {
                m_at += 2;
                passUntil("*/", true);
            } else {
                lineStart = false;
                readToken();
            }
        }
        return std::move(m_tokens);
    }

private:
    bool startsWith(std::string_view text) const { return m_source.substr(m_at, text.size()) == text; }

    // Up to the end mark (passed when consume), counting the lines on the way.
    void passUntil(std::string_view end, bool consume)
    {
        const std::size_t found = m_source.find(end, m_at);
        const std::size_t stop = found == std::string_view::npos ? m_source.size() : found;
        // Newlines inside the skipped stretch are counted, so a block comment over three lines
        // adds 2 and the tokens after it keep their lines.
        m_line += int(std::count(m_source.begin() + std::ptrdiff_t(m_at), m_source.begin() + std::ptrdiff_t(stop), '\n'));
        m_at = found == std::string_view::npos ? stop : consume ? stop + end.size() : stop;
    }

    // A preprocessor line with its continuations.
    void passDirective()
    {
        while (m_at < m_source.size() && m_source[m_at] != '\n') {
            if (m_source[m_at] == '\\' && m_at + 1 < m_source.size() && m_source[m_at + 1] == '\n') {
                ++m_line;
                ++m_at;
            } else if (startsWith("/*")) {
                m_at += 2;
                passUntil("*/", true);
                continue;
            }
            ++m_at;
        }
    }

    // A quoted literal from its opening quote on, escapes included.
    void passQuoted(char quote)
    {
        // A backslash skips the character after it, so an escaped quote does not end the literal;
        // a newline ends it as well.
        for (++m_at; m_at < m_source.size() && m_source[m_at] != quote && m_source[m_at] != '\n'; ++m_at)
            if (m_source[m_at] == '\\')
                ++m_at;
        ++m_at;
    }

    // R"delimiter( ... )delimiter" from its quote on.
    void passRaw()
    {
        const std::size_t open = m_source.find('(', m_at);
        if (open == std::string_view::npos) {
            m_at = m_source.size();
            return;
        }
        // The end mark is ')' plus the delimiter plus the quote: for R"x(a)"b)x" the delimiter is
        // x, so the )" inside does not end it and only )x" does.
        std::string end = ")";
        end.append(m_source.substr(m_at + 1, open - m_at - 1)).append("\"");
        m_at = open + 1;
        passUntil(end, true);
    }

    void readToken()
    {
        const char c = m_source[m_at];
        const int line = m_line;
        if (isIdentifierStart(c)) {
            const std::size_t begin = m_at;
            while (m_at < m_source.size() && isIdentifierPart(m_source[m_at]))
                ++m_at;
            const std::string word(m_source.substr(begin, m_at - begin));
            // A word that is one of these prefixes and touches a quote starts a literal, so
            // u8"..." or LR"(...)" becomes one quotes token instead of a word and a literal.
            if (m_at < m_source.size() && (m_source[m_at] == '"' || m_source[m_at] == '\'')
                && isOneOf(word, {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"})) {
                if (word.back() == 'R')
                    passRaw();
                else
                    passQuoted(m_source[m_at]);
                m_tokens.push_back({"\"\"", line});
                return;
            }
            m_tokens.push_back({word, line});
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Digits, letters, '.', digit separators and exponent signs.
            for (++m_at; m_at < m_source.size(); ++m_at) {
                const char d = m_source[m_at];
                const char before = m_source[m_at - 1];
                // A sign is part of the number only after an exponent letter: 1.5e-3 stays one
                // token, 10'000u too, while in 3-1 the '-' ends the number.
                if (!(isIdentifierPart(d) || d == '.' || d == '\''
                      || ((d == '+' || d == '-') && (before == 'e' || before == 'E' || before == 'p' || before == 'P'))))
                    break;
            }
            m_tokens.push_back({"0", line});
        } else if (c == '"' || c == '\'') {
            passQuoted(c);
            m_tokens.push_back({"\"\"", line});
        } else if (startsWith("::")) {
            m_at += 2;
            m_tokens.push_back({"::", line});
        } else {
            ++m_at;
            m_tokens.push_back({std::string(1, c), line});
        }
    }

    std::string_view m_source;
    std::size_t m_at = 0;
    int m_line = 1;
    std::vector<Token> m_tokens;
};

using Declaration = std::vector<const Token*>;

bool isMacroName(const std::string& text)
{
    return isIdentifier(text) && std::none_of(text.begin(), text.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

// The position after the bracket that closes the one at from (any of ( [ <), or the end; a '>'
// in parentheses closes no template header.
std::size_t afterClosing(const Declaration& d, std::size_t from)
{
    const std::string open = d[from]->text;
    const std::string close = open == "(" ? ")" : open == "[" ? "]" : ">";
    // For "template < class = enable_if_t < X > >" depth goes 1, 2, 1, 0, and the position after
    // the last '>' is returned.
    int depth = 0;
    int parens = 0;
    for (std::size_t i = from; i < d.size(); ++i) {
        const std::string& t = d[i]->text;
        if (open == "<" && (t == "(" || t == ")"))
            parens += t == "(" ? 1 : -1;
        else if (parens > 0)
            continue;
        else if (t == open)
            ++depth;
        else if (t == close && --depth == 0)
            return i + 1;
    }
    return d.size();
}

// What comes before a declaration's own words: template headers, attributes, macro invocations.
Declaration withoutPreamble(const Declaration& d)
{
    std::size_t i = 0;
    // Repeats until none applies, so "template <class T> [[nodiscard]] EXPORT(x) static T f()" is
    // cut down to "static T f()".
    while (i < d.size()) {
        if (d[i]->text == "template" && i + 1 < d.size() && d[i + 1]->text == "<")
            i = afterClosing(d, i + 1);
        else if (d[i]->text == "[" && i + 1 < d.size() && d[i + 1]->text == "[")
            i = afterClosing(d, i);
        else if (isMacroName(d[i]->text) && i + 1 < d.size() && d[i + 1]->text == "(")
            i = afterClosing(d, i + 1);
        else
            break;
    }
    return Declaration(d.begin() + std::ptrdiff_t(i), d.end());
}

// The first token at bracket depth 0 (template arguments counted) that is one of the words.
std::size_t findAtTop(const Declaration& d, std::initializer_list<const char*> words)
{
    // Every '<' counts as an opening, so in "std::function<void(int)> f" the '(' is hidden and the
    // declaration reads as a variable, not a function.
    int depth = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const std::string& t = d[i]->text;
        if (depth == 0 && isOneOf(t, words))
            return i;
        if (t == "(" || t == "[" || t == "<")
            ++depth;
        else if ((t == ")" || t == "]" || t == ">") && depth > 0)
            --depth;
    }
    return d.size();
}

struct Declared {
    const Token* name = nullptr;
    bool isClass = false;    // class, struct, union, enum: its body ends in ';'
    bool isFunction = false; // its body ends the declaration
    bool isStatic = false;
    bool isConstant = false;
    bool isUnscopedEnum = false;
};

// The class key's name: "class X", "enum class X : int".
void readClassKey(const Declaration& d, std::size_t key, Declared& out)
{
    out.isClass = true;
    std::size_t i = key + 1;
    const bool isEnum = d[key]->text == "enum";
    // "enum class E : int" skips the second key and is scoped; a plain "enum E" is marked
    // unscoped, so its enumerators are looked for too.
    if (isEnum && i < d.size() && isOneOf(d[i]->text, {"class", "struct"}))
        ++i;
    else
        out.isUnscopedEnum = isEnum;
    while (i < d.size() && (d[i]->text == "[" || d[i]->text == "alignas")) // attributes
        i = d[i]->text == "[" ? afterClosing(d, i) : afterClosing(d, i + 1);
    // No name for "struct Outer::Inner", whose name belongs to another scope, nor for an anonymous
    // "struct {".
    if (i < d.size() && isIdentifier(d[i]->text) && (i + 1 == d.size() || d[i + 1]->text != "::"))
        out.name = d[i];
}

// A function's name (the word before its parameters) or a variable's (the last word before its
// initializer); none for a qualified name, an operator, or a first word (a call or a macro).
void readDeclarator(const Declaration& d, Declared& out)
{
    // Whichever comes first at top level decides: in "int f(int)" the '(' does, so f is a
    // function; in "int x = g(1)" the '=' does, and the name is the last word before it.
    const std::size_t paren = findAtTop(d, {"("});
    const std::size_t assign = findAtTop(d, {"=", "{"});
    std::size_t name = d.size();
    if (paren < assign) {
        out.isFunction = true;
        if (paren + 2 < d.size() && isOneOf(d[paren + 1]->text, {"*", "&"}) && isIdentifier(d[paren + 2]->text)) {
            out.isFunction = false; // a pointer to a function
            name = paren + 2;
        } else if (paren > 0 && isIdentifier(d[paren - 1]->text)) {
            name = paren - 1;
        }
    } else {
        const std::size_t end = std::min(assign, findAtTop(d, {"["}));
        for (std::size_t i = end; i-- > 0;)
            if (isIdentifier(d[i]->text)) {
                name = i;
                break;
            }
    }
    // Rejected: the first word (a call such as f(1), or a macro), a name after "::" such as
    // Widget::Widget, operators, and specifiers picked up by the backward walk.
    if (name == 0 || name >= d.size() || d[name - 1]->text == "::" || d[name - 1]->text == "operator"
        || d[name]->text == "operator" || isOneOf(d[name]->text, {"const", "noexcept", "override", "final"}))
        return;
    out.name = d[name];
    // A static anywhere before the name counts; extern or inline end the reading, so "inline
    // constexpr int k = 1" is not marked constant.
    for (std::size_t i = 0; i < name; ++i) {
        out.isStatic = out.isStatic || d[i]->text == "static";
        if (isOneOf(d[i]->text, {"extern", "inline"}))
            return;
    }
    if (!out.isFunction) {
        const std::size_t constant = findAtTop(d, {"constexpr", "const"});
        const bool pointer = findAtTop(d, {"*"}) < name;
        // "const char* p" is not constant, since only the characters are; "constexpr const char*
        // p" is, since constexpr is found first.
        out.isConstant = constant < name && (d[constant]->text == "constexpr" || !pointer);
    }
}

Declared declared(const Declaration& whole)
{
    Declared out;
    const Declaration d = withoutPreamble(whole);
    if (d.empty() || isOneOf(d.front()->text, {"static_assert", "friend", "namespace"}))
        return out;
    if (d.front()->text == "using") {
        if (d.size() > 2 && isIdentifier(d[1]->text) && d[2]->text == "=")
            out.name = d[1];
        return out;
    }
    if (d.front()->text == "typedef") {
        // A function pointer type such as "typedef void (*Fn)(int)" names Fn; otherwise the last
        // word does, as Size in "typedef unsigned long Size".
        const std::size_t paren = findAtTop(d, {"("});
        if (paren + 2 < d.size() && d[paren + 1]->text == "*")
            out.name = d[paren + 2];
        else
            for (std::size_t i = d.size(); i-- > 1;)
                if (isIdentifier(d[i]->text)) {
                    out.name = d[i];
                    break;
                }
        return out;
    }
    const std::size_t key = findAtTop(d, {"class", "struct", "union", "enum"});
    // A class key only counts before the first top-level '(' or '=': "static struct S {" names S
    // as a static class.
    if (key < std::min({findAtTop(d, {"("}), findAtTop(d, {"="}), d.size()})) {
        readClassKey(d, key, out);
        out.isStatic = findAtTop(d, {"static"}) < key;
        return out;
    }
    readDeclarator(d, out);
    return out;
}

// Declarations at namespace scope, namespace by namespace.
class Scanner {
public:
    // The tokens are referenced, not copied, and declarations point into them, so they must
    // outlive the scanner.
    explicit Scanner(const std::vector<Token>& tokens) : m_tokens(tokens) {}

    std::vector<InternalNames::Name> names()
    {
        std::size_t i = 0;
        // A '}' with no namespace open ends namespaceBody early; the loop starts it again past
        // that brace, so a stray brace does not stop the scan.
        while (i < m_tokens.size())
            namespaceBody(i, std::string(), false);
        return std::move(m_names);
    }

private:
    const std::string& text(std::size_t i) const { return m_tokens[i].text; }

    // From i to the '}' that closes the namespace (passed), or the end.
    void namespaceBody(std::size_t& i, const std::string& scope, bool unnamed)
    {
        // d gathers the current declaration's tokens; parens counts open ( and [ so that a ';' or
        // '}' inside them neither ends the declaration nor closes the namespace.
        Declaration d;
        int parens = 0;
        while (i < m_tokens.size()) {
            const std::string& t = text(i);
            if (parens == 0 && t == "}") {
                ++i;
                return;
            }
            if (parens == 0 && t == ";") {
                take(d, scope, unnamed);
                d.clear();
                ++i;
            } else if (t == "{" && parens == 0) {
                opening(d, i, scope, unnamed);
                d.clear();
            } else if (t == "{") {
                passBraces(i); // a brace inside parentheses: a default argument
            } else {
                parens += t == "(" || t == "[" ? 1 : t == ")" || t == "]" ? -1 : 0;
                parens = std::max(parens, 0);
                d.push_back(&m_tokens[i++]);
            }
        }
    }

    // At a '{' that ends the declaration's head: a namespace, a linkage block or a body.
    void opening(const Declaration& head, std::size_t& i, const std::string& scope, bool unnamed)
    {
        std::size_t k = 0;
        if (k < head.size() && head[k]->text == "inline")
            ++k;
        // The name joins every token after the key, so "namespace a::b {" opens the scope a::b; an
        // empty name keeps the scope and marks what follows as unnamed.
        if (k < head.size() && head[k]->text == "namespace") {
            std::string name;
            for (++k; k < head.size(); ++k)
                name += head[k]->text;
            ++i;
            if (!name.empty() && unnamed)
                record(head[1 + (head[0]->text == "inline")], scope);
            namespaceBody(i, name.empty() ? scope : scope.empty() ? name : scope + "::" + name, unnamed || name.empty());
            return;
        }
        // This is extern "C" {, whose literal became a quotes token; its body is scanned at the
        // same scope.
        if (head.size() == 2 && head[0]->text == "extern" && head[1]->text == "\"\"") {
            ++i;
            namespaceBody(i, scope, unnamed);
            return;
        }
        if (withoutPreamble(head).empty()) {
            passBraces(i); // a block, or a macro's body such as a test's
            return;
        }
        const Declared found = declared(head);
        if (found.name && (unnamed || found.isStatic || found.isConstant))
            record(found.name, scope);
        if (found.isUnscopedEnum && (unnamed || found.isStatic))
            recordEnumerators(i, scope);
        if (found.isFunction) {
            passFunctionBody(head, i);
            return;
        }
        passBraces(i);
        passToSemicolon(i); // a class's declarators, the rest of an initializer
    }

    // A constructor's member initializers ("): a(1), b{2} {") before its body.
    void passFunctionBody(const Declaration& head, std::size_t& i)
    {
        // A head with ") :" belongs to a constructor with initializers: a '{' right after a word
        // or '>' is a brace initializer, passed before looking on. For "S::S() : a(1), b{2} {" the
        // head ends at b, the first '{' is b's and the next one is the body.
        bool initializers = false;
        for (std::size_t k = 1; k < head.size(); ++k)
            initializers = initializers || (head[k]->text == ":" && head[k - 1]->text == ")");
        while (i < m_tokens.size()) {
            const bool initializer = initializers && i > 0 && (isIdentifier(text(i - 1)) || text(i - 1) == ">");
            if (text(i) == "{") {
                passBraces(i);
                if (!initializer)
                    return;
            } else {
                ++i;
            }
        }
    }

    void passBraces(std::size_t& i)
    {
        int depth = 0;
        for (; i < m_tokens.size(); ++i) {
            if (text(i) == "{")
                ++depth;
            else if (text(i) == "}" && --depth == 0) {
                ++i;
                return;
            }
        }
    }

    void passToSemicolon(std::size_t& i)
    {
        // Braces on the way, such as an initializer after a class body, are passed whole; a '}' is
        // left unconsumed so namespaceBody can still close the namespace with it.
        while (i < m_tokens.size() && text(i) != ";" && text(i) != "}") {
            if (text(i) == "{")
                passBraces(i);
            else
                ++i;
        }
        if (i < m_tokens.size() && text(i) == ";")
            ++i;
    }

    // The names of an unscoped enumeration's body at i: each first word of its entries.
    void recordEnumerators(std::size_t i, const std::string& scope)
    {
        bool entryStart = true;
        int depth = 0;
        // For "{ A = 1, B = f(2, 3), C }" this records A, B and C: only a comma at depth 0 starts
        // an entry.
        for (++i; i < m_tokens.size() && !(depth == 0 && text(i) == "}"); ++i) {
            if (depth == 0 && entryStart && isIdentifier(text(i)))
                record(&m_tokens[i], scope);
            entryStart = depth == 0 && text(i) == ",";
            depth += text(i) == "(" || text(i) == "{" ? 1 : text(i) == ")" || text(i) == "}" ? -1 : 0;
        }
    }

    void take(const Declaration& d, const std::string& scope, bool unnamed)
    {
        if (d.empty())
            return;
        const Declared found = declared(d);
        if (found.name && (unnamed || found.isStatic || found.isConstant))
            record(found.name, scope);
    }

    void record(const Token* name, const std::string& scope)
    {
        // An unnamed namespace adds no part, so x in "namespace a { namespace { int x; } }"
        // becomes a::x.
        m_names.push_back({scope.empty() ? name->text : scope + "::" + name->text, name->line});
    }

    const std::vector<Token>& m_tokens;
    std::vector<InternalNames::Name> m_names;
};

} // namespace

std::vector<InternalNames::Name> InternalNames::of(std::string_view source)
{
    const std::vector<Token> tokens = Tokenizer(source).tokens();
    return Scanner(tokens).names();
}
