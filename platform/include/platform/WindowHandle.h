#pragma once
// A window handle: a key that names a window (any QObject, usually a QWidget) and stays
// valid as a key after the window died. It never becomes a dangling pointer: object()
// simply returns nullptr once the window is gone, and posting to a dead handle does nothing.
//
// Usage:
//   platform::WindowHandle h = platform::WindowHandle::of(someWidget);  // registers on first use
//   if (QWidget* w = h.widget()) ...          // GUI thread only; nullptr when dead
//   msg.lParam = h.toParam();                 // carry a handle in a message parameter
//   auto back = platform::WindowHandle::fromParam(msg.lParam);
// Handles compare and hash by id; ids are never reused. A null handle (default) has id 0.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

class QObject;
class QWidget;

namespace platform {

class WindowHandle {
public:
    constexpr WindowHandle() = default;

    // The handle of an object; the first call registers it. nullptr gives a null handle.
    // An object whose window was destroyed keeps its old (dead) handle. Call it on the
    // object's own thread; a handle once taken may travel to any thread.
    static WindowHandle of(const QObject* object);
    static constexpr WindowHandle fromParam(std::intptr_t value)
    {
        WindowHandle h;
        h.m_id = static_cast<std::uint64_t>(value);
        return h;
    }
    constexpr std::intptr_t toParam() const { return static_cast<std::intptr_t>(m_id); }
    constexpr std::uint64_t id() const { return m_id; }

    constexpr bool isNull() const { return m_id == 0; }
    constexpr explicit operator bool() const { return m_id != 0; }

    // The living object behind the handle, or nullptr. Call on the GUI thread only.
    QObject* object() const;
    QWidget* widget() const;
    template <typename T>
    T* as() const { return dynamic_cast<T*>(object()); }
    // Whether the window still exists (any thread).
    bool isAlive() const;
    // Runs fn with the living object while it cannot be destroyed (any thread; fn must not
    // block on the GUI thread). False, without calling fn, when the window is dead.
    bool withObject(const std::function<void(QObject*)>& fn) const;

    // Makes the handle dead at once, before the object itself goes (used by the window layer
    // when a window is destroyed and its widget is released later).
    static void release(const QObject* object);

    friend constexpr bool operator==(WindowHandle a, WindowHandle b) { return a.m_id == b.m_id; }
    friend constexpr auto operator<=>(WindowHandle a, WindowHandle b) { return a.m_id <=> b.m_id; }

private:
    std::uint64_t m_id = 0;
};

} // namespace platform

template <>
struct std::hash<platform::WindowHandle> {
    std::size_t operator()(platform::WindowHandle h) const noexcept
    {
        return std::hash<std::uint64_t>{}(h.id());
    }
};
