#pragma once
// The names a C++ source keeps to itself, read from its text: what it declares at namespace scope
// inside an unnamed namespace (functions, classes, structs, unions, enums, type aliases,
// variables, constants, nested namespaces), what it declares there as `static`, and its
// namespace-scope constants (`constexpr`, or `const` of a type without '*'), which C++ also keeps
// to the source. Each with the named namespaces around it, so that two sources compiled as one
// (a batch of the test build) define the same name exactly when they give the same scope and name.
//
// A scanner, not a compiler: comments, string and character literals and preprocessor lines are
// left out first; then declarations are read at namespace scope only (bodies of functions and
// classes are passed over). Left out: out-of-line members ("A::f"), operators (they belong to
// their types), using-declarations and directives, macro invocations (a name in capitals that
// opens a declaration, such as TEST(...)), and friends declared inside a class.

#include <string>
#include <string_view>
#include <vector>

class InternalNames {
public:
    struct Name {
        std::string qualified; // "postfach::lowerCase", "lowerCase" in the global namespace
        int line = 0;
    };

    static std::vector<Name> of(std::string_view source);
};
