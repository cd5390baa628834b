#pragma once
// HOME and XDG_CONFIG_HOME as they were, back when the guard ends: tests that move the user's
// journal key (platform::JournalKey) point them at scratch folders, never at the real home.

#include <QByteArray>
#include <QtGlobal>

#include <string>

class KeyEnvironment {
public:
    KeyEnvironment()
        : m_home(qgetenv("HOME")), m_hadHome(qEnvironmentVariableIsSet("HOME")),
          m_config(qgetenv("XDG_CONFIG_HOME")), m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
    }
    // The guard that also points XDG_CONFIG_HOME at folder.
    explicit KeyEnvironment(const std::string& folder)
        : KeyEnvironment()
    {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder));
    }
    ~KeyEnvironment()
    {
        restore("HOME", m_home, m_hadHome);
        restore("XDG_CONFIG_HOME", m_config, m_hadConfig);
    }
    KeyEnvironment(const KeyEnvironment&) = delete;
    KeyEnvironment& operator=(const KeyEnvironment&) = delete;

private:
    static void restore(const char* name, const QByteArray& value, bool had)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QByteArray m_home;
    bool m_hadHome;
    QByteArray m_config;
    bool m_hadConfig;
};
