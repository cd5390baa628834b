#pragma once
// Dial-up connections of NetworkManager, through nmcli: mobile broadband (gsm, cdma), PPPoE and
// ADSL connections. Every other active connection but the loopback (Ethernet, Wi-Fi, VPN,
// bridges, bonds, VLANs, tunnels, ...) is listed as active and not dial-up, so it counts as a
// connection; it is never offered, dialled or hung up.

#include "DialupBackend.h"

class NmcliBackend : public DialupBackend {
public:
    std::vector<std::string> entries() override;
    bool activeConnections(std::vector<DialupConnection>& out, int& error) override;
    // The same; running is false when there is no NetworkManager to ask (no nmcli, or nmcli
    // says its service is not running), which lists nothing and is no failure.
    bool activeConnections(std::vector<DialupConnection>& out, int& error, bool& running);
    bool dial(const std::string& name, int& error) override;
    bool hangUp(const DialupConnection& connection, int& error) override;

    static bool isDialupType(const std::string& type);
    // Any kind but the dial-up ones and the loopback: a connection that may reach beyond this
    // machine (Ethernet, Wi-Fi, VPN, a bridge, ...).
    static bool isNetworkType(const std::string& type);
    // nmcli's terse lines "name:type" with "\:" and "\\" escaped; only dial-up kinds.
    static std::vector<std::string> parseTerse(const std::string& output);
    // The same lines of the active connections: dial-up kinds and network kinds, marked.
    static std::vector<DialupConnection> parseActive(const std::string& output);
    static bool isAvailable();
};
