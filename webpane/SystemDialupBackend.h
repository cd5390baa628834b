#pragma once
// The system's dial-up service: NetworkManager's dial-up connections and pppd's peers together.
// A name both know is dialled through NetworkManager.

#include "NmcliBackend.h"
#include "PppdBackend.h"

class SystemDialupBackend : public DialupBackend {
public:
    explicit SystemDialupBackend(std::string peersFolder = "/etc/ppp/peers", std::string runFolder = "/run");

    std::vector<std::string> entries() override;
    bool activeConnections(std::vector<DialupConnection>& out, int& error) override;
    bool dial(const std::string& name, int& error) override;
    bool hangUp(const DialupConnection& connection, int& error) override;

private:
    NmcliBackend m_nm;
    PppdBackend m_pppd;
};
