#pragma once
// The text of one model-server request: a command word and fields joined by ":", built in a
// growing buffer. A text field holding ":" or a line break, or a number that is not finite,
// would send a different request than the caller meant: the request then turns invalid and is
// not sent.
//
//   MDIRequest request("_PARA_");
//   request.add(model).add(signal).add(value);     // "_PARA_:3:5:1.500000"
//   if (!request.valid()) ...

#include <string>
#include <string_view>

namespace simgate {

class MDIRequest {
public:
    explicit MDIRequest(std::string_view word);

    MDIRequest& add(int number);                  // "%d"
    MDIRequest& add(double value);                // "%f", locale-free
    MDIRequest& add(std::string_view text);       // as it stands
    MDIRequest& add(const char* text) { return add(std::string_view(text ? text : "")); }

    bool valid() const { return m_valid; }
    const std::string& text() const { return m_text; }
    const std::string& word() const { return m_word; }

private:
    std::string m_word;
    std::string m_text;
    bool m_valid = true;
};

} // namespace simgate
