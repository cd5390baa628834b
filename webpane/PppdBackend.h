#pragma once
// Dial-up links of pppd: the phonebook is the peers folder (/etc/ppp/peers), a link is dialled
// with "pppd call NAME linkname NAME updetach" and is active while its pid file
// "ppp-NAME.pid" in the run folder (/run) names a living process (its second line names the
// link's network device); hanging up ends that process.
// Names that could select another file or pass for an option are refused.

#include "DialupBackend.h"

class PppdBackend : public DialupBackend {
public:
    explicit PppdBackend(std::string peersFolder = "/etc/ppp/peers", std::string runFolder = "/run");

    std::vector<std::string> entries() override;
    bool activeConnections(std::vector<DialupConnection>& out, int& error) override;
    bool dial(const std::string& name, int& error) override;
    bool hangUp(const DialupConnection& connection, int& error) override;

    // The network device of every active link, as its pid file names it.
    std::vector<std::string> linkDevices() const;

private:
    long pidOf(const std::string& name) const;
    std::vector<std::string> activeNames() const;

    std::string m_peers;
    std::string m_run;
};
