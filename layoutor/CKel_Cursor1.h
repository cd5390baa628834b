#pragma once
// The cursor window "CurWnd": the process's cursor as Layoutor's callers request it.
// A request (WM_SET_SYSTEM_CURSOR, wParam the cursor type) fills one slot that the next request
// replaces: 2 to 12 name a cursor, 1 and every other value restore the normal one. Wait cursors
// of Layoutor's own progress displays stack above the request and give it back when they end.
// The cursor is an override cursor of this process; nothing outside it changes.
//
// Usage:
//   auto* cursor = new CKel_Cursor1(mainWindowObject);    // child object named "CurWnd"
//   cursor->SetCursorType(2);                             // posts WM_SET_SYSTEM_CURSOR
//   cursor->PushWait(); ... cursor->PopWait();

#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"

#include <QObject>

#include <optional>

inline constexpr unsigned WM_SET_SYSTEM_CURSOR = platform::WM_USER + 19; // 1043

class CKel_Cursor1 : public QObject {
public:
    static constexpr int kNormal = 1;

    explicit CKel_Cursor1(QObject* parent);
    ~CKel_Cursor1() override;

    platform::WindowHandle Handle() const { return m_handle; }

    // Posts the request to this window; always true.
    bool SetCursorType(int type);
    // The handler of WM_SET_SYSTEM_CURSOR.
    void OnSetSystemCursor(int type);
    int CurrentType() const { return m_nCurrentType; }

    void PushWait();
    void PopWait();

private:
    void apply();

    platform::WindowHandle m_handle;
    int m_nCurrentType = kNormal;
    int m_nWaitDepth = 0;
    bool m_bOverride = false;
};
