#pragma once
// What Layoutor does while a file object fills its buffer, supplied by its main window:
// begin() switches the window hook off and, with showProgress, hides Layoutor's progress
// window, shows the wait cursor and a temporary captioned progress window over the host
// window; end() puts everything back as it was.

#include <string>

namespace layoutor {

class BufferingIndicator {
public:
    virtual ~BufferingIndicator() = default;
    virtual void begin(const std::string& caption, bool showProgress) = 0;
    // percent 0 to 100; only while the progress window is shown.
    virtual void setPosition(int percent) = 0;
    // Called once after every begin(), on success and on failure.
    virtual void end() = 0;
};

// Calls begin() for its lifetime and end() on every exit.
class BufferingScope {
public:
    BufferingScope(BufferingIndicator* indicator, const std::string& caption, bool showProgress)
        : m_indicator(indicator), m_showProgress(indicator && showProgress)
    {
        if (m_indicator)
            m_indicator->begin(caption, showProgress);
    }
    ~BufferingScope()
    {
        if (m_indicator)
            m_indicator->end();
    }
    BufferingScope(const BufferingScope&) = delete;
    BufferingScope& operator=(const BufferingScope&) = delete;

    // Position done of total, when the progress window is shown and total is known.
    void progress(int done, int total)
    {
        if (m_showProgress && total > 0)
            m_indicator->setPosition(done >= total ? 100 : done * 100 / total);
    }

private:
    BufferingIndicator* m_indicator;
    bool m_showProgress;
};

} // namespace layoutor
