#pragma once
// An edit field that, in graph mode, paints its text itself: a coloured background and one
// line of text whose font follows the field's height and shrinks until the text fits. On
// request it turns into a plain white edit field; when it loses the focus it takes over what
// was typed, returns to graph mode and tells its parent with WM_KEL_EDIT_NOTIFY (110, 100).

#include "platform/Colour.h"

#include <QFont>
#include <QLineEdit>
#include <QString>

class QPainter;

// Posted to the parent when edit mode has ended; other windows use 1029 for their own messages.
inline constexpr unsigned WM_KEL_EDIT_NOTIFY = 1029;
inline constexpr int KEL_EDIT_NOTIFY_WPARAM = 110;
inline constexpr int KEL_EDIT_NOTIFY_LPARAM = 100;

class CKel_Edit1 : public QLineEdit {
public:
    // Text alignment codes.
    static constexpr unsigned ALIGN_LEFT = 0;
    static constexpr unsigned ALIGN_RIGHT = 2;
    static constexpr unsigned ALIGN_CENTRE = 6;

    explicit CKel_Edit1(QWidget* parent = nullptr);
    ~CKel_Edit1() override;

    // The setters act in graph mode only and repaint; SET_EDIT_GRAPHMODE always acts.
    void SET_EDIT_BKCOLOR(platform::ColorRef colour);
    void SET_EDIT_EDITMODE();
    // Null pointers leave the value unchanged; only the face and style of the font are taken,
    // its height is set anew at every paint.
    void SET_EDIT_FONT(const QFont* font, const int* autoSize, const unsigned* alignment);
    void SET_EDIT_GRAPHMODE(int mode);
    // UTF-8 text.
    void SET_EDIT_TEXT(const char* text);
    void SET_EDIT_TEXTCOL(platform::ColorRef colour);

    bool isGraphMode() const { return m_graphMode != 0; }
    bool isEditMode() const { return m_editMode != 0; }
    bool isEditingAllowed() const { return m_editingAllowed != 0; }
    unsigned alignment() const { return m_alignment; }
    // The font height of the last paint: negative a character height, positive a cell height.
    int fontHeight() const { return m_fontHeight; }
    platform::ColorRef backgroundColour() const { return m_bkColour; }
    platform::ColorRef textColour() const { return m_textColour; }
    const QString& graphText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyDefaults();
    void ensureInitialised();
    void endEditMode();
    void restoreParentStyle();
    void paintGraph();
    // The font height at which the text fits the field, 0 when none does.
    int fittingFontHeight(QFont& font) const;
    void drawText(QPainter& painter, const QFont& font);

    quint32 m_savedParentStyle = 0;
    quint32 m_savedParentExStyle = 0;
    platform::ColorRef m_savedTextColour = 0;
    platform::ColorRef m_savedBkColour = 0;
    int m_initialised = 0;
    int m_editingAllowed = 0;
    unsigned m_alignment = ALIGN_CENTRE;
    int m_autoSize = 1;
    QString m_text;
    int m_graphMode = 0;
    QFont m_font;
    int m_fontHeight = 16;
    platform::ColorRef m_bkColour = 255;
    platform::ColorRef m_textColour = 0;
    int m_editMode = 0;
};
