#pragma once
// The system's dial-up service: NetworkManager's dial-up connections and pppd's peers together.
// A name both know is dialled through NetworkManager.
//
// Without NetworkManager (no nmcli, or its service not running) the network is run by something
// else: then every device with a default route in the kernel's routing tables (routeFolder,
// "/proc/net") that is no pppd link's own (no "ppp" device) is listed as an active connection
// that is not dial-up, named after the device.

#include "NmcliBackend.h"
#include "PppdBackend.h"

class SystemDialupBackend : public DialupBackend {
public:
    explicit SystemDialupBackend(std::string peersFolder = "/etc/ppp/peers", std::string runFolder = "/run",
                                 std::string routeFolder = "/proc/net");

    std::vector<std::string> entries() override;
    bool activeConnections(std::vector<DialupConnection>& out, int& error) override;
    bool dial(const std::string& name, int& error) override;
    bool hangUp(const DialupConnection& connection, int& error) override;

private:
    NmcliBackend m_nm;
    PppdBackend m_pppd;
    std::string m_routes;
};
