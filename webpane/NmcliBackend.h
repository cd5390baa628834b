#pragma once
// Dial-up connections of NetworkManager, through nmcli: mobile broadband (gsm, cdma), PPPoE and
// ADSL connections. Other kinds (Ethernet, Wi-Fi, VPN, ...) are never listed, dialled or hung up.

#include "DialupBackend.h"

class NmcliBackend : public DialupBackend {
public:
    std::vector<std::string> entries() override;
    bool activeConnections(std::vector<DialupConnection>& out, int& error) override;
    bool dial(const std::string& name, int& error) override;
    bool hangUp(const DialupConnection& connection, int& error) override;

    static bool isDialupType(const std::string& type);
    // nmcli's terse lines "name:type" with "\:" and "\\" escaped; only dial-up kinds.
    static std::vector<std::string> parseTerse(const std::string& output);
};
