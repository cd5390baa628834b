#pragma once
// The dial-up service behind the four connection exports: only dial-up kinds (modem, mobile
// broadband, PPPoE, pppd links) are dialled and hung up, so hanging up every connection never
// takes down Ethernet or Wi-Fi. The other network connections that are up (Ethernet, Wi-Fi,
// VPN) are listed too, marked as no dial-up: a program asking whether some connection is up
// finds them. Programs are started with an argument list, never through a shell.
//
// The service in use is the system's (NetworkManager through nmcli, and pppd peers) unless
// another was installed; tests install a fake.

#include "platform/ChildProcess.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct DialupConnection {
    std::string name;
    std::string origin; // which service made it ("nmcli", "pppd", ...)
    bool dialup = true; // false: another network connection, never hung up
};

class DialupBackend {
public:
    // Error codes passed into the traces.
    static constexpr int kErrorProgramMissing = 2;
    static constexpr int kErrorInvalidName = 87;
    static constexpr int kErrorUnknownEntry = 623;
    static constexpr int kErrorNoService = 711; // no NetworkManager, and no pppd peer of the name

    virtual ~DialupBackend() = default;

    // The phonebook: names of the dial-up connections that can be dialled.
    virtual std::vector<std::string> entries() = 0;
    // The active connections (dial-up, and the other network connections marked so); false
    // (with error) when they cannot be listed.
    virtual bool activeConnections(std::vector<DialupConnection>& out, int& error) = 0;
    // Dials the entry and returns when it is up or failed.
    virtual bool dial(const std::string& name, int& error) = 0;
    virtual bool hangUp(const DialupConnection& connection, int& error) = 0;

    static DialupBackend& instance();
    // Installs a backend and returns the previous one (nullptr restores the system's).
    static std::unique_ptr<DialupBackend> install(std::unique_ptr<DialupBackend> backend);

    // A name that cannot select another file or pass for an option: not empty, at most 256
    // characters, no "/", no control character, not starting with "." or "-".
    static bool isSafeName(const std::string& name);

protected:
    // Runs a system program from an argument list (the program first, found on PATH), its
    // standard output kept, its whole process group ended when it runs past the time limit.
    static platform::ChildProcess::Result runProgram(std::vector<std::string> arguments,
                                                     std::chrono::milliseconds timeLimit = std::chrono::seconds(60));
};
