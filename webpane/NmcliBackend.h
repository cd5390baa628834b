#pragma once
// Dial-up connections of NetworkManager, through nmcli: mobile broadband (gsm, cdma), PPPoE and
// ADSL connections. Ethernet, Wi-Fi and VPN connections that are up are listed as active (not
// dial-up), so they count as a connection; they are never offered, dialled or hung up. Other
// kinds (loopback, bridges, tunnels) are ignored.

#include "DialupBackend.h"

class NmcliBackend : public DialupBackend {
public:
    std::vector<std::string> entries() override;
    bool activeConnections(std::vector<DialupConnection>& out, int& error) override;
    bool dial(const std::string& name, int& error) override;
    bool hangUp(const DialupConnection& connection, int& error) override;

    static bool isDialupType(const std::string& type);
    // Ethernet, Wi-Fi, VPN: a network connection that reaches beyond this machine.
    static bool isNetworkType(const std::string& type);
    // nmcli's terse lines "name:type" with "\:" and "\\" escaped; only dial-up kinds.
    static std::vector<std::string> parseTerse(const std::string& output);
    // The same lines of the active connections: dial-up kinds and network kinds, marked.
    static std::vector<DialupConnection> parseActive(const std::string& output);
    static bool isAvailable();
};
