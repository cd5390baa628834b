/*
 * Each add appends ':' and the field to the request text. A field that would change the framing is
 * still appended, but it clears the valid flag, and exchange then refuses to send the request.
 */
#include "MDIRequest.h"

#include "platform/Numbers.h"

#include <cmath>

namespace simgate {

MDIRequest::MDIRequest(std::string_view word) : m_word(word), m_text(word) {}

MDIRequest& MDIRequest::add(int number)
{
    m_text += ':';
    m_text += std::to_string(number);
    return *this;
}

MDIRequest& MDIRequest::add(double value)
{
    if (!std::isfinite(value))
        m_valid = false;
    m_text += ':';
    m_text += platform::Numbers::format(value, 6);
    return *this;
}

MDIRequest& MDIRequest::add(std::string_view text)
{
    if (text.find_first_of(":\r\n") != std::string_view::npos)
        m_valid = false;
    m_text += ':';
    m_text += text;
    return *this;
}

} // namespace simgate
