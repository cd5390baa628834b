/*
 * Keeps window entries in a vector in creation order beside a map counting entries per window
 * handle. Adds go through Append, and each removal either drops a window's map key or rebuilds the
 * map, so IsWindowRegistered answers without a scan. Lookups by window, parent or tab index walk
 * the vector and return the first match. Only AddWindowAt and RemoveWindowClosingGap shift tab
 * indices.
 */
#include "CElementWindowList.h"

#include "platform/WindowMessage.h"

#include <algorithm>

using platform::WindowHandle;

CElementWindowList::CElementWindowList(int initialCapacity) : m_capacity(initialCapacity)
{
    m_entries.reserve(static_cast<std::size_t>(initialCapacity));
}

void CElementWindowList::GrowIfFull()
{
    if (size() >= m_capacity) {
        // m_capacity is a counter of its own, apart from the vector's capacity: at 50 entries and
        // capacity 50 it becomes 60, and the vector reserves room for 60.
        m_capacity = size() + 10;
        m_entries.reserve(static_cast<std::size_t>(m_capacity));
    }
}

void CElementWindowList::Append(const Entry& entry)
{
    m_entries.push_back(entry);
    ++m_counts[entry.window];
}

void CElementWindowList::Recount()
{
    // Rebuilt from scratch because removing one parent's entries can touch the counts of many
    // windows.
    m_counts.clear();
    for (const Entry& e : m_entries)
        ++m_counts[e.window];
}

bool CElementWindowList::AddWindow(WindowHandle window, WindowHandle parent)
{
    if (!window || !parent)
        return false;
    GrowIfFull();
    Append({window, parent, 0});
    return true;
}

bool CElementWindowList::AddWindowAt(WindowHandle window, WindowHandle parent, int index)
{
    if (!window || !parent)
        return false;
    GrowIfFull();
    int siblings = 0;
    for (Entry& e : m_entries) {
        if (e.parent != parent)
            continue;
        // Example: parent P holds indices 0, 1, 2 and index is 1: entries 1 and 2 become 2 and 3,
        // siblings ends at 3, and the new entry takes min(1, 3) = 1; index 7 moves nothing and the
        // entry takes 3.
        if (e.nTabIndex >= index)
            ++e.nTabIndex;
        ++siblings;
    }
    Append({window, parent, std::min(index, siblings)});
    return true;
}

bool CElementWindowList::RemoveWindow(WindowHandle window)
{
    if (!IsWindowRegistered(window))
        return false;
    std::erase_if(m_entries, [&](const Entry& e) { return e.window == window; });
    m_counts.erase(window);
    return true;
}

bool CElementWindowList::RemoveWindowClosingGap(WindowHandle window)
{
    bool removed = false;
    WindowHandle parent;
    int index = 0;
    // Erases every entry of the window; when there are several, parent and index come from the
    // last one erased.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->window == window) {
            parent = it->parent;
            index = it->nTabIndex;
            it = m_entries.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed)
        return false;
    m_counts.erase(window);
    // Example: indices 0, 1, 2, 3 with 1 removed become 0, 1, 2.
    for (Entry& e : m_entries) {
        if (e.parent == parent && e.nTabIndex > index)
            --e.nTabIndex;
    }
    return true;
}

bool CElementWindowList::RemoveChildWindows(WindowHandle parent)
{
    const auto removed = std::erase_if(m_entries, [&](const Entry& e) { return e.parent == parent; });
    if (removed > 0)
        Recount();
    return removed > 0;
}

bool CElementWindowList::CloseChildWindows(WindowHandle parent)
{
    bool any = false;
    for (const Entry& e : m_entries) {
        if (e.parent == parent) {
            platform::postMessage(e.window, platform::WM_CLOSE);
            any = true;
        }
    }
    // any reports whether a message was posted, not the result of the removal.
    RemoveChildWindows(parent);
    return any;
}

bool CElementWindowList::IsWindowRegistered(WindowHandle window) const
{
    return window && m_counts.contains(window);
}

WindowHandle CElementWindowList::GetParentWindow(WindowHandle window) const
{
    for (const Entry& e : m_entries) {
        if (e.window == window)
            return e.parent;
    }
    return {};
}

int CElementWindowList::GetWindowIndex(WindowHandle window) const
{
    for (const Entry& e : m_entries) {
        if (e.window == window)
            return e.nTabIndex;
    }
    return -1;
}

WindowHandle CElementWindowList::FindWindowByIndex(WindowHandle parent, int index) const
{
    for (const Entry& e : m_entries) {
        if (e.parent == parent && e.nTabIndex == index)
            return e.window;
    }
    return {};
}

bool CElementWindowList::HasChildren(WindowHandle parent) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.parent == parent; });
}

std::optional<std::vector<CElementWindowList::Entry>> CElementWindowList::Select(WindowHandle window,
                                                                                 WindowHandle parent) const
{
    // Both handles given yields nullopt rather than an empty vector, so a caller can tell this
    // case from an empty match.
    if (window && parent)
        return std::nullopt;
    std::vector<Entry> selected;
    for (const Entry& e : m_entries) {
        if ((!window || e.window == window) && (!parent || e.parent == parent))
            selected.push_back(e);
    }
    return selected;
}
