/*
 * A line edit with two modes. Off graph mode it edits like a QLineEdit. In graph mode it is
 * disabled, lets clicks through and paints its saved text itself, on its own background, in a font
 * shrunk to fit. The colour, text and font setters act only in graph mode. SET_EDIT_EDITMODE
 * switches to editing; losing the focus switches back, and the next graph-mode paint ends editing
 * and posts WM_KEL_EDIT_NOTIFY to the parent.
 */
#include "CKel_Edit1.h"

#include "platform/OverlayWindow.h"
#include "platform/WindowMessage.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

namespace {

constexpr platform::ColorRef kWhite = platform::Colour::rgb(255, 255, 255);
// Serves both as the default font's pixel size and as the starting height in fittingFontHeight
// when auto size is off.
constexpr int kFixedFontHeight = 16;
// With auto size the character height is this share of the field's height.
constexpr double kAutoSizeShare = 0.84;

QFont defaultFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setPixelSize(kFixedFontHeight);
    return font;
}

} // namespace

CKel_Edit1::CKel_Edit1(QWidget* parent)
    : QLineEdit(parent)
{
    applyDefaults();
}

CKel_Edit1::~CKel_Edit1() = default;

void CKel_Edit1::applyDefaults()
{
    m_savedTextColour = 0;
    m_savedBkColour = 0;
    m_initialised = 0;
    m_editingAllowed = 0;
    m_alignment = ALIGN_CENTRE;
    m_autoSize = 1;
    m_text = QStringLiteral("default text");
    m_graphMode = 0;
    m_font = defaultFont();
    m_fontHeight = kFixedFontHeight;
    m_bkColour = platform::Colour::rgb(255, 0, 0);
    m_textColour = 0;
    m_editMode = 0;
}

void CKel_Edit1::ensureInitialised()
{
    if (m_initialised)
        return;
    // Runs once, before the first graph-mode switch or paint, and resets every field to its
    // default again; an empty field then shows the default text.
    applyDefaults();
    if (text().isEmpty())
        setText(m_text);
    m_initialised = 1;
}

void CKel_Edit1::SET_EDIT_BKCOLOR(platform::ColorRef colour)
{
    // Calls outside graph mode are ignored, as in the other setters.
    if (!m_graphMode)
        return;
    m_bkColour = colour;
    update();
}

void CKel_Edit1::SET_EDIT_TEXTCOL(platform::ColorRef colour)
{
    if (!m_graphMode)
        return;
    m_textColour = colour;
    update();
}

void CKel_Edit1::SET_EDIT_TEXT(const char* text)
{
    if (!m_graphMode || text == nullptr)
        return;
    m_text = QString::fromUtf8(text);
    setText(m_text);
    update();
}

void CKel_Edit1::SET_EDIT_FONT(const QFont* font, const int* autoSize, const unsigned* alignment)
{
    if (!m_graphMode)
        return;
    if (font != nullptr)
        m_font = *font;
    if (autoSize != nullptr)
        m_autoSize = *autoSize;
    if (alignment != nullptr)
        m_alignment = *alignment;
    update();
}

void CKel_Edit1::SET_EDIT_GRAPHMODE(int mode)
{
    ensureInitialised();
    const bool wasGraphMode = m_graphMode == 1;
    m_graphMode = mode;
    if (mode == 1) {
        // Already in graph mode the field is disabled; that says nothing about editing.
        if (!wasGraphMode)
            m_editingAllowed = isEnabled() ? 1 : 0;
        // The typed text becomes the text graph mode paints; mode 0 puts it back into the field.
        // Any mode other than 0 or 1 is only stored, with clicks no longer passing through.
        m_text = text();
        setEnabled(false);
    } else if (mode == 0) {
        if (m_editingAllowed)
            setEnabled(true);
        setText(m_text);
    }
    // In graph mode clicks go through to the window beneath, which may act on them.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_graphMode == 1);
    update();
}

void CKel_Edit1::SET_EDIT_EDITMODE()
{
    if (!m_graphMode || !m_editingAllowed)
        return;
    // These saved bits are what restoreParentStyle later puts back.
    if (auto* window = dynamic_cast<platform::OverlayWindow*>(parentWidget())) {
        m_savedParentStyle = window->windowStyle().style();
        m_savedParentExStyle = window->windowStyle().exStyle();
    }
    m_savedBkColour = m_bkColour;
    m_savedTextColour = m_textColour;
    // Set while still in graph mode, since the setters ignore calls once mode 0 is on.
    SET_EDIT_BKCOLOR(kWhite);
    SET_EDIT_TEXTCOL(kWhite);
    if (parentWidget() != nullptr)
        parentWidget()->update();
    SET_EDIT_GRAPHMODE(0);
    // Set after the switch to mode 0, so that this switch runs with editing not yet marked as on.
    m_editMode = 1;
    setFocus(Qt::OtherFocusReason);
}

void CKel_Edit1::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The field's own context menu takes the focus for a moment; editing goes on.
    if (!m_editMode || event->reason() == Qt::PopupFocusReason)
        return;
    // The edited text is kept before graph mode copies text() again, so both hold the same value.
    m_text = text();
    // Back directly: the colour setters would not act before graph mode is on again.
    m_bkColour = m_savedBkColour;
    m_textColour = m_savedTextColour;
    if (!m_graphMode)
        SET_EDIT_GRAPHMODE(1);
}

void CKel_Edit1::paintEvent(QPaintEvent* event)
{
    ensureInitialised();
    if (!m_graphMode) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Only the first graph-mode paint after editing gets here with m_editMode set.
    if (m_editMode)
        endEditMode();
    paintGraph();
}

// The first paint in graph mode after editing: the parent learns that a new text is there.
void CKel_Edit1::endEditMode()
{
    m_editMode = 0;
    restoreParentStyle();
    update();
    // The parent is told through its message queue, not by a direct call.
    platform::postMessage(platform::WindowHandle::of(parentWidget()), WM_KEL_EDIT_NOTIFY,
                          KEL_EDIT_NOTIFY_WPARAM, KEL_EDIT_NOTIFY_LPARAM);
}

// Puts back style bits the parent lost while editing; an unchanged parent is left alone, so
// that this paint does not make the parent paint again.
void CKel_Edit1::restoreParentStyle()
{
    auto* window = dynamic_cast<platform::OverlayWindow*>(parentWidget());
    if (window == nullptr)
        return;
    const platform::WindowStyle& style = window->windowStyle();
    // Only bits missing from the current style are added; bits the parent has gained are kept.
    if ((style.style() & m_savedParentStyle) != m_savedParentStyle)
        window->modifyStyle(0, m_savedParentStyle);
    if ((style.exStyle() & m_savedParentExStyle) != m_savedParentExStyle)
        window->modifyStyleEx(0, m_savedParentExStyle);
}

void CKel_Edit1::paintGraph()
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::Colour::toQColor(m_bkColour));

    QFont font = m_font;
    m_fontHeight = fittingFontHeight(font);
    // A height of 0 means no size fits, so only the background is painted.
    if (m_fontHeight == 0)
        return;
    drawText(painter, font);
}

int CKel_Edit1::fittingFontHeight(QFont& font) const
{
    // With auto size the start is negative, and each failed try goes on positive: for a height of
    // 25 the tries are -21, 20, 19 and so on down to 0. With it off they are 16, 15 and so on down
    // to 0.
    int fontHeight = m_autoSize ? -static_cast<int>(height() * kAutoSizeShare) : kFixedFontHeight;
    while (fontHeight != 0) {
        platform::Colour::applyFontHeight(font, fontHeight);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(m_text) <= width() && metrics.height() <= height())
            break;
        fontHeight = std::abs(fontHeight) - 1;
    }
    return fontHeight;
}

void CKel_Edit1::drawText(QPainter& painter, const QFont& font)
{
    painter.setFont(font);
    painter.setPen(platform::Colour::toQColor(m_textColour));
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(m_text);

    // Any other value is stored back as centre.
    if (m_alignment != ALIGN_LEFT && m_alignment != ALIGN_RIGHT)
        m_alignment = ALIGN_CENTRE;
    int x = 0;
    if (m_alignment == ALIGN_RIGHT)
        x = width() - advance;
    else if (m_alignment == ALIGN_CENTRE)
        x = width() / 2 - advance / 2;
    // The baseline sits at the ascent, so the text starts at the field's top.
    painter.drawText(QPoint(x, metrics.ascent()), m_text);
}
