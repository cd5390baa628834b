#pragma once
// Stand-ins for nmcli and pppd on PATH, for the system dial-up service: nmcli answers
// "connection show" from the files nm-all and nm-active of its folder and takes a connection
// down by removing its line from nm-active, and fails to bring one up while the file nm-fail-up
// exists; while the file nm-not-running exists it answers as nmcli does when the NetworkManager
// service is off (exit status 8). pppd succeeds. Every call's arguments are logged.
// Without nmcli (withNmcli false) the machine has no NetworkManager. The kernel's routing tables
// are the files proc-net/route and proc-net/ipv6_route of the folder (none at first: no default
// route). PATH is restored at the end.

#include "SystemDialupBackend.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class FakeNmcli {
public:
    explicit FakeNmcli(bool withNmcli = true)
    {
        QDir(m_dir.path()).mkpath("bin");
        QDir(m_dir.path()).mkpath("peers");
        QDir(m_dir.path()).mkpath("run");
        QDir(m_dir.path()).mkpath("proc-net");
        if (withNmcli) {
            writeStub("nmcli", R"(
if [ -e "$STUB_DIR/nm-not-running" ]; then echo 'Error: NetworkManager is not running.' >&2; exit 8; fi
case "$*" in
  *--active*) cat "$STUB_DIR/nm-active" ;;
  *"connection show"*) cat "$STUB_DIR/nm-all" ;;
  *"connection down"*) for last; do :; done
                       grep -vF "$last:" "$STUB_DIR/nm-active" > "$STUB_DIR/nm-active.new"
                       mv "$STUB_DIR/nm-active.new" "$STUB_DIR/nm-active" ;;
  *"connection up"*) if [ -e "$STUB_DIR/nm-fail-up" ]; then echo 'Error: activation failed' >&2; exit 4; fi ;;
esac
exit 0
)");
        }
        writeStub("pppd", "exit 0\n");
        writeFile("nm-all", "");
        writeFile("nm-active", "");
        m_oldPath = qgetenv("PATH");
        // The shell's tools stay reachable, but no nmcli or pppd of the machine.
        qputenv("PATH", (m_dir.path() + "/bin:" + toolsFolder()).toUtf8());
        qputenv("STUB_DIR", m_dir.path().toUtf8());
        qputenv("STUB_LOG", (m_dir.path() + "/argv.log").toUtf8());
    }
    ~FakeNmcli() { qputenv("PATH", m_oldPath); }
    FakeNmcli(const FakeNmcli&) = delete;
    FakeNmcli& operator=(const FakeNmcli&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

    // The system service over these stand-ins, with pppd's peers and pid files and the routing
    // tables in this folder.
    std::unique_ptr<SystemDialupBackend> backend() const
    {
        return std::make_unique<SystemDialupBackend>((m_dir.path() + "/peers").toStdString(),
                                                     (m_dir.path() + "/run").toStdString(),
                                                     (m_dir.path() + "/proc-net").toStdString());
    }

    bool writeFile(const QString& name, const QByteArray& text)
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

    // The logged calls, one list of arguments each (program name first).
    std::vector<std::vector<std::string>> calls() const
    {
        std::vector<std::vector<std::string>> out(1);
        QFile f(m_dir.filePath("argv.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line == "--")
                out.emplace_back();
            else if (!line.isEmpty())
                out.back().push_back(line.toStdString());
        }
        out.pop_back();
        return out;
    }
    bool anyCallContains(const std::string& word) const
    {
        for (const auto& call : calls())
            for (const std::string& a : call)
                if (a.find(word) != std::string::npos)
                    return true;
        return false;
    }
    // A call that brings a connection up (nmcli ... up, pppd call ...).
    bool anyDial() const
    {
        for (const auto& call : calls()) {
            if (std::find(call.begin(), call.end(), "up") != call.end() || (call.size() > 1 && call[1] == "call"))
                return true;
        }
        return false;
    }

    // Makes a program of the machine reachable on PATH (a fetch program, say); false when the
    // machine has none.
    bool addTool(const char* tool)
    {
        for (const char* folder : {"/usr/local/bin/", "/usr/bin/", "/bin/"}) {
            const QString program = QString(folder) + tool;
            if (QFile::exists(program))
                return QFile::link(program, m_dir.filePath(QString("tools/") + tool));
        }
        return false;
    }

private:
    // A folder of its own with links to the few tools the stubs use.
    QString toolsFolder()
    {
        QDir(m_dir.path()).mkpath("tools");
        for (const char* tool : {"sh", "cat", "grep", "mv", "printf"})
            addTool(tool);
        return m_dir.path() + "/tools";
    }

    // A stub that logs its name and each argument on a line of its own, then "--".
    void writeStub(const QString& name, const QByteArray& body)
    {
        writeFile("bin/" + name, "#!/bin/sh\n{ echo '" + name.toUtf8()
                                     + "'; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> \"$STUB_LOG\"\n"
                                     + body);
        QFile::setPermissions(m_dir.filePath("bin/" + name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
