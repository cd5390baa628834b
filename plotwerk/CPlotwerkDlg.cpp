#include "CPlotwerkDlg.h"

#include "CKel_Edit1.h"
#include "CPlotwerkChartControl.h"
#include "Plotwerk.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QRadioButton>

#include <iterator>

namespace {

struct ControlBox {
    int id;
    int left;
    int top;
    int right;
    int bottom;
};

// Where the controls sit in the client area, in the frame from -1000 to +1000 (y upwards).
// The navigation buttons are mirrored about the centre; the picker lies over the date field.
constexpr ControlBox kLayout[] = {
    {CPlotwerkDlg::IDC_CHART, -1000, 910, 1000, -880},
    {CPlotwerkDlg::IDC_TITLE, -280, 980, 280, 890},
    {CPlotwerkDlg::IDC_CHOICE1, -970, -900, -930, -950},
    {CPlotwerkDlg::IDC_VALUE1, -930, -890, -835, -960},
    {CPlotwerkDlg::IDC_CHOICE2, -800, -900, -760, -950},
    {CPlotwerkDlg::IDC_VALUE2, -760, -890, -665, -960},
    {CPlotwerkDlg::IDC_PREV1, -150, -880, -40, -970},
    {CPlotwerkDlg::IDC_PREV2, -290, -880, -180, -970},
    {CPlotwerkDlg::IDC_PREV3, -430, -880, -320, -970},
    {CPlotwerkDlg::IDC_NEXT1, 40, -880, 150, -970},
    {CPlotwerkDlg::IDC_NEXT2, 180, -880, 290, -970},
    {CPlotwerkDlg::IDC_NEXT3, 320, -880, 430, -970},
    {CPlotwerkDlg::IDC_PREV4, -570, -880, -460, -970},
    {CPlotwerkDlg::IDC_NEXT4, 460, -880, 570, -970},
    {CPlotwerkDlg::IDC_DATE_PICKER, 600, -895, 970, -955},
    {CPlotwerkDlg::IDC_DATE_FIELD, 600, -895, 970, -955},
};

// The window's size before it is first placed: 763 x 365 dialog units of an 8-point dialog font.
constexpr QSize kTemplateSize(1145, 593);
// The controls' texts are set in the template's font size, so "< < < <" fits its button.
constexpr int kTemplateFontPoints = 8;

void useTemplateFont(QWidget* control)
{
    QFont font = control->font();
    font.setPointSize(kTemplateFontPoints);
    control->setFont(font);
}

// The room a push button leaves for its label.
QRect labelRoom(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.features = QStyleOptionButton::None;
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

// The template's font, made smaller until the label fits whole into its button, as the
// graphic edit field shrinks its text: in a small chart "< < < <" and "< <" would otherwise
// both show as "< <".
void fitLabel(QPushButton& button)
{
    QFont font = button.font();
    font.setPointSize(kTemplateFontPoints);
    const QRect room = labelRoom(button);
    int pixels = QFontInfo(font).pixelSize();
    const auto fits = [&](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        return metrics.horizontalAdvance(button.text()) <= room.width() && metrics.height() <= room.height();
    };
    // The blanks between the arrows give way first (up to a quarter of the font size per
    // character), then the font shrinks.
    for (; pixels > 1; font.setPixelSize(--pixels)) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        if (fits(font))
            break;
        font.setLetterSpacing(QFont::AbsoluteSpacing, -pixels / 4.0);
        if (fits(font))
            break;
    }
    button.setFont(font);
}

const QLocale& german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

QRadioButton* makeChoiceButton(QWidget* parent)
{
    auto* button = new QRadioButton(QStringLiteral("Button1"), parent);
    // Each choice is a group of its own: the window unchecks the other one itself.
    button->setAutoExclusive(false);
    return button;
}

} // namespace

const std::array<CPlotwerkDlg::NavigationButton, 8> CPlotwerkDlg::kNavigationButtons = {{
    {IDC_PREV1, PLOTWERK_CMD_PREV1, "<"},
    {IDC_PREV2, PLOTWERK_CMD_PREV2, "< <"},
    {IDC_PREV3, PLOTWERK_CMD_PREV3, "< < <"},
    {IDC_NEXT1, PLOTWERK_CMD_NEXT1, ">"},
    {IDC_NEXT2, PLOTWERK_CMD_NEXT2, "> >"},
    {IDC_NEXT3, PLOTWERK_CMD_NEXT3, "> > >"},
    {IDC_PREV4, PLOTWERK_CMD_PREV4, "< < < <"},
    {IDC_NEXT4, PLOTWERK_CMD_NEXT4, "> > > >"},
}};

CPlotwerkDlg::CPlotwerkDlg(CElementWindowFamily& family)
    : CElementWindow(family, TileTable::Elements)
{
}

CPlotwerkDlg::~CPlotwerkDlg() = default;

bool CPlotwerkDlg::Create(platform::WindowHandle parent, const CLayoutor_PARAMETERS* rec)
{
    if (!CreateElement(parent, rec))
        return false;
    setWindowStyle(platform::WindowStyle(platform::WS_CAPTION | platform::WS_SYSMENU | platform::DS_MODALFRAME,
                                         platform::WS_EX_DLGMODALFRAME));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(kTemplateSize);
    setMouseTracking(true);
    BuildControls();
    OnInitDialog();
    return true;
}

void CPlotwerkDlg::BuildControls()
{
    m_chart = new CPlotwerkChartControl(this);
    m_title = new CKel_Edit1(this);
    m_value1 = new CKel_Edit1(this);
    m_value2 = new CKel_Edit1(this);
    m_choice1 = makeChoiceButton(this);
    m_choice2 = makeChoiceButton(this);
    m_choice2->setText(QStringLiteral("Button2"));
    // An automatic radio button is checked by every click, never unchecked by one.
    connect(m_choice1, &QRadioButton::clicked, this, [this] {
        m_choice1->setChecked(true);
        OnChoice(1);
    });
    connect(m_choice2, &QRadioButton::clicked, this, [this] {
        m_choice2->setChecked(true);
        OnChoice(2);
    });
    for (std::size_t i = 0; i < kNavigationButtons.size(); ++i) {
        const NavigationButton& nav = kNavigationButtons[i];
        m_navigation[i] = new QPushButton(QString::fromLatin1(nav.text), this);
        m_navigation[i]->setFocusPolicy(Qt::NoFocus);
        connect(m_navigation[i], &QPushButton::clicked, this, [this, command = nav.command] {
            PostCommand(command);
        });
    }
    m_dateField = new CKel_Edit1(this);
    BuildDatePicker();
    for (QWidget* control : {static_cast<QWidget*>(m_choice1), static_cast<QWidget*>(m_choice2),
                             static_cast<QWidget*>(m_datePicker)})
        useTemplateFont(control);
    for (QPushButton* button : m_navigation)
        useTemplateFont(button);
}

void CPlotwerkDlg::BuildDatePicker()
{
    m_datePicker = new QDateEdit(this);
    m_datePicker->setLocale(german());
    m_datePicker->setDisplayFormat(german().dateFormat(QLocale::LongFormat));
    m_datePicker->setCalendarPopup(true);
    // The epoch itself would post the code 0: the first day offered is the one after it, so a
    // picked date always posts a negative code and never one of the command codes.
    m_datePicker->setMinimumDate(PLOTWERK_DATE_EPOCH.addDays(1).toQDate());
    m_datePicker->setAlignment(Qt::AlignRight);
    m_datePicker->hide();
    m_datePicker->installEventFilter(this);
}

// The calendar is made when the picker is about to open it: a calendar for every chart window
// made up front was a good part of opening a project with many charts.
void CPlotwerkDlg::EnsureCalendar()
{
    if (m_calendarPopup)
        return;
    QCalendarWidget* calendar = m_datePicker->calendarWidget();
    calendar->setLocale(german());
    m_calendarPopup = calendar->window();
    m_calendarPopup->installEventFilter(this);
}

void CPlotwerkDlg::OnInitDialog()
{
    m_bDialogReady = 1;
    m_choice1->setText(QString());
    m_choice2->setText(QString());
    SetProperties(&m_Params);
}

QRect CPlotwerkDlg::BoxToClient(const QRect& client, int left, int top, int right, int bottom)
{
    const int w = client.width();
    const int h = client.height();
    const int l = client.left();
    const int t = client.top();
    const int x = (left + 1000) * w / 2000 + l;
    const int y = (1000 - top) * h / 2000 + t;
    const int width = (right + 1000) * w / 2000 + l - x;
    const int height = (1000 - bottom) * h / 2000 + t - y;
    return QRect(x, y, width, height);
}

void CPlotwerkDlg::LayoutControls()
{
    const QRect client = clientRect();
    // Raising a control makes Qt look for this window among all windows of the layer (over a
    // thousand in a large display); the controls are raised only when they are not stacked in
    // layout order on top already, which raising them would leave as it is.
    const bool stacked = ControlsStackedInLayoutOrder();
    for (const ControlBox& box : kLayout) {
        QWidget* control = Control(box.id);
        control->setGeometry(BoxToClient(client, box.left, box.top, box.right, box.bottom));
        if (!stacked)
            control->raise();
    }
    for (std::size_t i = 0; i < m_navigation.size(); ++i) {
        QPushButton& button = *m_navigation[i];
        std::optional<FittedLabel>& fitted = m_fitted[i];
        if (fitted && fitted->size == button.size() && fitted->text == button.text() && fitted->font == button.font())
            continue;
        fitLabel(button);
        fitted = FittedLabel{button.size(), button.text(), button.font()};
    }
}

bool CPlotwerkDlg::ControlsStackedInLayoutOrder() const
{
    const QObjectList& stack = children();
    constexpr auto count = static_cast<qsizetype>(std::size(kLayout));
    if (stack.size() < count)
        return false;
    qsizetype at = stack.size() - count;
    for (const ControlBox& box : kLayout) {
        QWidget* control = Control(box.id);
        if (stack[at++] != control || !control->testAttribute(Qt::WA_WState_Created))
            return false;
    }
    return true;
}

QWidget* CPlotwerkDlg::Control(int id) const
{
    switch (id) {
    case IDC_CHART: return m_chart;
    case IDC_TITLE: return m_title;
    case IDC_VALUE1: return m_value1;
    case IDC_VALUE2: return m_value2;
    case IDC_CHOICE1: return m_choice1;
    case IDC_CHOICE2: return m_choice2;
    case IDC_DATE_FIELD: return m_dateField;
    case IDC_DATE_PICKER: return m_datePicker;
    default: break;
    }
    for (std::size_t i = 0; i < kNavigationButtons.size(); ++i)
        if (kNavigationButtons[i].id == id)
            return m_navigation[i];
    return nullptr;
}

void CPlotwerkDlg::PostCommand(int wParam) const
{
    platform::postMessage(m_Params.pOwnerWnd, WM_PLOTWERK_COMMAND, wParam, m_Params.nParameterID);
}

void CPlotwerkDlg::OnChoice(int choice)
{
    QRadioButton* chosen = choice == 1 ? m_choice1 : m_choice2;
    QRadioButton* other = choice == 1 ? m_choice2 : m_choice1;
    if (!chosen->isChecked())
        return;
    m_Params.nRadioChoice = choice;
    other->setChecked(false);
    other->update();
    PostCommand(choice == 1 ? PLOTWERK_CMD_SELECT1 : PLOTWERK_CMD_SELECT2);
}

bool CPlotwerkDlg::IsDateFeatureOn() const
{
    return m_Params.nButtonFlags[16] > 0;
}

void CPlotwerkDlg::ShowDateField(bool showField)
{
    m_dateField->setVisible(showField);
    m_datePicker->setVisible(!showField);
}

void CPlotwerkDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (clientRect().contains(point)) {
        // The value fields let clicks through in graph mode; a click on one picks its choice.
        // A hidden field has nothing to click on.
        const struct { CKel_Edit1* field; QRadioButton* choice; QRadioButton* other; int n; } pairs[] = {
            {m_value1, m_choice1, m_choice2, 1},
            {m_value2, m_choice2, m_choice1, 2},
        };
        for (const auto& p : pairs) {
            if (!p.field->isHidden() && p.field->geometry().contains(point) && !p.choice->isChecked()) {
                p.other->setChecked(false);
                p.choice->setChecked(true);
                OnChoice(p.n);
            }
        }
        if (IsDateFeatureOn() && !m_datePicker->geometry().contains(point))
            OnDateCloseUp();
    }
    CElementWindow::mousePressEvent(event);
}

void CPlotwerkDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (IsDateFeatureOn()) {
        if (m_dateField->geometry().contains(event->position().toPoint()))
            ShowDateField(false);
        else if (m_dateField->isHidden() && m_bDateChoice == 0)
            ShowDateField(true);
    }
    CElementWindow::mouseMoveEvent(event);
}

bool CPlotwerkDlg::eventFilter(QObject* watched, QEvent* event)
{
    const bool onPicker = watched == m_datePicker;
    if (onPicker && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick
                     || event->type() == QEvent::KeyPress))
        EnsureCalendar();
    const bool onCalendar = m_calendarPopup != nullptr && watched == m_calendarPopup;
    if ((onPicker && event->type() == QEvent::FocusIn) || (onCalendar && event->type() == QEvent::Show)) {
        if (IsDateFeatureOn() && !m_datePicker->isHidden())
            m_bDateChoice = 1;
    } else if (onCalendar && event->type() == QEvent::Hide) {
        OnDateCloseUp();
    }
    return CElementWindow::eventFilter(watched, event);
}

void CPlotwerkDlg::OnDateCloseUp()
{
    const platform::DateTime picked = platform::DateTime::fromQDate(m_datePicker->date());
    const layoutor::DatedValue& stored = m_Params.codtDate;
    // A chart that was never given a date reports none.
    const bool hasDate = stored.isValid() && stored != layoutor::DatedValue(1111, 1, 1);
    if (hasDate && picked.isValid() && picked != stored.dateTime().date()) {
        m_Params.codtDate = layoutor::DatedValue(picked);
        m_dateField->SET_EDIT_TEXT(m_datePicker->text().toUtf8().constData());
        PostCommand(static_cast<int>(-PLOTWERK_DATE_EPOCH.daysTo(picked)));
    }
    m_bDateChoice = 0;
    ShowDateField(true);
}

void CPlotwerkDlg::onDestroy()
{
    CElementWindow::onDestroy();
    m_bDialogReady = 0;
}
