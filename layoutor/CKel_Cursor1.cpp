/*
 * Turns cursor requests into a single Qt override cursor of this process. Requests arrive as
 * WM_SET_SYSTEM_CURSOR through a MessageMap on this object, so SetCursorType only posts and the
 * change happens when the message is handled, while PushWait and PopWait act at once. All three
 * end in apply, which combines the requested type with the wait depth.
 */
#include "CKel_Cursor1.h"

#include "platform/MessageMap.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// The cursor of a requested type 2 to 12; nothing for the normal cursor.
std::optional<Qt::CursorShape> shapeOf(int type)
{
    switch (type) {
    case 2: return Qt::WaitCursor;
    case 3: return Qt::BusyCursor;
    case 4: return Qt::CrossCursor;
    case 5: return Qt::IBeamCursor;
    case 6: return Qt::ForbiddenCursor;
    case 7: return Qt::SizeAllCursor;
    case 8: return Qt::SizeBDiagCursor;
    case 9: return Qt::SizeVerCursor;
    case 10: return Qt::SizeFDiagCursor;
    case 11: return Qt::SizeHorCursor;
    case 12: return Qt::UpArrowCursor;
    default: return std::nullopt;
    }
}

} // namespace

CKel_Cursor1::CKel_Cursor1(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("CurWnd"));
    m_handle = platform::WindowHandle::of(this);
    auto* map = new platform::MessageMap(this);
    map->on(WM_SET_SYSTEM_CURSOR, [this](platform::WParam w, platform::LParam) {
        OnSetSystemCursor(static_cast<int>(w));
    });
}

CKel_Cursor1::~CKel_Cursor1()
{
    // Only an override this object set is restored, and only while an application object exists.
    if (m_bOverride && QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

bool CKel_Cursor1::SetCursorType(int type)
{
    platform::postMessage(m_handle, WM_SET_SYSTEM_CURSOR, type, 0);
    return true;
}

void CKel_Cursor1::OnSetSystemCursor(int type)
{
    // Example: type 0 or 13 stores kNormal, so CurrentType reports 1.
    m_nCurrentType = shapeOf(type) ? type : kNormal;
    apply();
}

void CKel_Cursor1::PushWait()
{
    ++m_nWaitDepth;
    apply();
}

void CKel_Cursor1::PopWait()
{
    // An unmatched PopWait leaves the depth at 0 instead of going negative.
    if (m_nWaitDepth > 0)
        --m_nWaitDepth;
    apply();
}

// Keeps exactly one override cursor of ours while anything is requested: the wait cursor while
// a progress display runs, else the requested one.
void CKel_Cursor1::apply()
{
    std::optional<Qt::CursorShape> shape = shapeOf(m_nCurrentType);
    if (m_nWaitDepth > 0)
        shape = Qt::WaitCursor;
    if (!shape) {
        if (m_bOverride)
            QGuiApplication::restoreOverrideCursor();
        m_bOverride = false;
        return;
    }
    // An override already set is changed in place, so this object keeps one entry on Qt's override
    // stack.
    if (m_bOverride)
        QGuiApplication::changeOverrideCursor(QCursor(*shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(*shape));
    m_bOverride = true;
}
