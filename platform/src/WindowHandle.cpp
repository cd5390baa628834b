/*
 * Maps QObjects to numeric handles, so that code holding only a number, possibly on another
 * thread, can reach a window that may already be gone. of() gives an object its id once, stored as
 * a dynamic property and entered in a registry that the object's destroyed signal clears.
 * object(), widget() and isAlive() look the id up under the registry mutex, and withObject() runs
 * a callback while still holding it.
 */
#include "platform/WindowHandle.h"

#include <QObject>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

constexpr const char* handleProperty = "_sw_window_handle";

// Living windows by handle id. Entries leave when the object is destroyed or released, so a
// handle never resolves to a dead object. The mutex lets workers post while the GUI thread
// destroys.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, QObject*> objects;
    // Ids start at 0x1000 and only grow, so a forgotten id is not handed out again and a stale
    // handle finds nothing rather than a newer window.
    std::atomic<std::uint64_t> nextId{0x1000};
};

Registry& registry()
{
    static Registry* r = new Registry; // never destroyed: objects may die after static teardown
    return *r;
}

void forget(std::uint64_t id)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.objects.erase(id);
}

} // namespace

WindowHandle WindowHandle::of(const QObject* object)
{
    if (!object)
        return {};
    QObject* obj = const_cast<QObject*>(object);
    const QVariant stored = obj->property(handleProperty);
    // A repeated call for the same object returns the id stored the first time, keeping one
    // registry entry per object.
    if (stored.isValid())
        return fromParam(static_cast<std::intptr_t>(stored.toULongLong()));

    Registry& r = registry();
    const std::uint64_t id = r.nextId++;
    {
        std::lock_guard lock(r.mutex);
        r.objects[id] = obj;
    }
    obj->setProperty(handleProperty, QVariant::fromValue<qulonglong>(id));
    // Without a context object the lambda runs directly when destroyed is emitted, from the
    // QObject destructor.
    QObject::connect(obj, &QObject::destroyed, [id] { forget(id); });
    return fromParam(static_cast<std::intptr_t>(id));
}

QObject* WindowHandle::object() const
{
    if (m_id == 0)
        return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.objects.find(m_id);
    return it == r.objects.end() ? nullptr : it->second;
}

QWidget* WindowHandle::widget() const
{
    return qobject_cast<QWidget*>(object());
}

bool WindowHandle::isAlive() const
{
    return object() != nullptr;
}

bool WindowHandle::withObject(const std::function<void(QObject*)>& fn) const
{
    if (m_id == 0)
        return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.objects.find(m_id);
    if (it == r.objects.end())
        return false;
    // fn runs with the mutex held, so the object cannot be forgotten meanwhile; fn must not call
    // object(), of() or anything else that locks the registry.
    fn(it->second);
    return true;
}

void WindowHandle::release(const QObject* object)
{
    if (!object)
        return;
    const QVariant stored = object->property(handleProperty);
    // A registered object leaves the registry but keeps its property, so a later of() returns the
    // same now-dead handle; an unregistered one gets id 0, which object() resolves to no object.
    if (stored.isValid())
        forget(stored.toULongLong());
    else
        const_cast<QObject*>(object)->setProperty(handleProperty, QVariant::fromValue<qulonglong>(0));
}

} // namespace platform
