/*
 * A DialupBackend whose public fields script the phonebook, live connections and failures and
 * record every dial and hang-up. dial() appends to both dialled and active. hangUp() leaves active
 * as it is and notes a release time lingerMs ahead, which activeConnections() then uses to hide
 * the connection. Every override except entries() runs under one mutex.
 */
#pragma once
// A dial-up service for tests: a phonebook, active connections, and scripted failures. Hung-up
// connections disappear after lingerMs, as real lines take a moment to be released.

#include "DialupBackend.h"

#include <QElapsedTimer>

#include <algorithm>
#include <map>
#include <mutex>

class FakeDialupBackend : public DialupBackend {
public:
    std::vector<std::string> phonebook;
    std::vector<DialupConnection> active;
    int listError = 0;          // non-zero: listing fails with it
    std::string failHangUpOf;   // this connection refuses to hang up
    int lingerMs = 0;
    std::vector<std::string> dialled;
    std::vector<std::string> hungUp;

    std::vector<std::string> entries() override { return phonebook; }

    bool activeConnections(std::vector<DialupConnection>& out, int& error) override
    {
        std::lock_guard lock(m_mutex);
        // A set listError wins over everything and leaves out untouched. On success, out is
        // appended to, not cleared.
        if (listError) {
            error = listError;
            return false;
        }
        for (const DialupConnection& c : active) {
            auto it = m_releasedAt.find(c.name);
            // A connection is listed until the clock reaches its release time. Hung up at 200 ms
            // with lingerMs 50, it is listed until 250 ms. With lingerMs 0 it vanishes at once.
            if (it == m_releasedAt.end() || m_clock.elapsed() < it->second)
                out.push_back(c);
        }
        return true;
    }

    bool dial(const std::string& name, int& error) override
    {
        std::lock_guard lock(m_mutex);
        // Names not in the phonebook are refused with kErrorUnknownEntry. Dialling one name twice
        // adds two active entries.
        if (std::find(phonebook.begin(), phonebook.end(), name) == phonebook.end()) {
            error = kErrorUnknownEntry;
            return false;
        }
        dialled.push_back(name);
        active.push_back({name, "fake"});
        return true;
    }

    bool hangUp(const DialupConnection& connection, int& error) override
    {
        std::lock_guard lock(m_mutex);
        // The connection named in failHangUpOf fails without being recorded or given a release
        // time.
        if (connection.name == failHangUpOf) {
            error = 668;
            return false;
        }
        hungUp.push_back(connection.name);
        if (!m_clock.isValid())
            m_clock.start();
        m_releasedAt[connection.name] = m_clock.elapsed() + lingerMs;
        return true;
    }

    FakeDialupBackend() { m_clock.start(); }

private:
    std::mutex m_mutex;
    QElapsedTimer m_clock;
    std::map<std::string, qint64> m_releasedAt;
};
