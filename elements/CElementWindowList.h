#pragma once
// The window list of an element library (Tafelix, Plotwerk, Dialdeck): one entry per created
// window in creation order, keyed by the window handle; the parent is only compared.
// Tafelix keeps tab indices dense per parent (AddWindowAt / RemoveWindowClosingGap); the
// other libraries use AddWindow / RemoveWindow and leave the index at 0.
//
// Usage:
//   CElementWindowList list(50);            // capacity 50 at start, grows to size + 10 when full
//   list.AddWindow(chart, parent);  list.RemoveWindow(chart);
//   auto sel = list.Select(window, parent); // nullopt when both are given, else a snapshot

#include "platform/WindowHandle.h"

#include <optional>
#include <unordered_map>
#include <vector>

struct SctElementWindowEntry {
    platform::WindowHandle window;
    platform::WindowHandle parent;
    int nTabIndex = 0;

    friend bool operator==(const SctElementWindowEntry&, const SctElementWindowEntry&) = default;
};

class CElementWindowList {
public:
    using Entry = SctElementWindowEntry;

    explicit CElementWindowList(int initialCapacity);

    // Appends {window, parent, 0}; false for a null window or parent.
    bool AddWindow(platform::WindowHandle window, platform::WindowHandle parent);
    // Inserts at a tab index: the parent's entries at or after it move up by one, and an index
    // beyond the parent's count becomes the count. False for a null window or parent.
    bool AddWindowAt(platform::WindowHandle window, platform::WindowHandle parent, int index);
    // Removes every entry of the window; true when one was removed.
    bool RemoveWindow(platform::WindowHandle window);
    // As RemoveWindow, then the later indices of the removed entry's parent move down by one.
    bool RemoveWindowClosingGap(platform::WindowHandle window);
    // Removes the entries of one parent; true when one was removed.
    bool RemoveChildWindows(platform::WindowHandle parent);
    // Posts WM_CLOSE to the windows of one parent and removes their entries.
    bool CloseChildWindows(platform::WindowHandle parent);

    bool IsWindowRegistered(platform::WindowHandle window) const;
    // The parent of a listed window; a null handle otherwise.
    platform::WindowHandle GetParentWindow(platform::WindowHandle window) const;
    // The tab index of a listed window; -1 otherwise.
    int GetWindowIndex(platform::WindowHandle window) const;
    // The window of parent at a tab index; a null handle when there is none.
    platform::WindowHandle FindWindowByIndex(platform::WindowHandle parent, int index) const;
    bool HasChildren(platform::WindowHandle parent) const;

    // The selection rule: both given gives nullopt (nothing is done); only the parent: its
    // entries; only the window: its entry; neither: every entry. Always a copy.
    std::optional<std::vector<Entry>> Select(platform::WindowHandle window,
                                             platform::WindowHandle parent) const;

    const std::vector<Entry>& Entries() const { return m_entries; }
    int size() const { return static_cast<int>(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    int capacity() const { return m_capacity; }

private:
    void GrowIfFull();
    void Append(const Entry& entry);
    // Rebuilds the entry counts after entries were removed.
    void Recount();

    std::vector<Entry> m_entries;
    int m_capacity;
    // Entries per window: applying a record to every window asks for each window whether it
    // is listed, which must not walk the whole list each time (a display has over a thousand).
    std::unordered_map<platform::WindowHandle, int> m_counts;
};
