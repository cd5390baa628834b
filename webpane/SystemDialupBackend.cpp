#include "SystemDialupBackend.h"

#include <algorithm>

SystemDialupBackend::SystemDialupBackend(std::string peersFolder, std::string runFolder)
    : m_pppd(std::move(peersFolder), std::move(runFolder))
{
}

std::vector<std::string> SystemDialupBackend::entries()
{
    std::vector<std::string> names = m_nm.entries();
    for (std::string& name : m_pppd.entries())
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    return names;
}

bool SystemDialupBackend::activeConnections(std::vector<DialupConnection>& out, int& error)
{
    return m_nm.activeConnections(out, error) && m_pppd.activeConnections(out, error);
}

bool SystemDialupBackend::dial(const std::string& name, int& error)
{
    const std::vector<std::string> nm = m_nm.entries();
    if (std::find(nm.begin(), nm.end(), name) != nm.end())
        return m_nm.dial(name, error);
    const bool dialled = m_pppd.dial(name, error);
    // Without NetworkManager an unknown name says more than "no such entry".
    if (!dialled && error == kErrorUnknownEntry && !NmcliBackend::isAvailable())
        error = kErrorNoService;
    return dialled;
}

bool SystemDialupBackend::hangUp(const DialupConnection& connection, int& error)
{
    return connection.origin == "nmcli" ? m_nm.hangUp(connection, error) : m_pppd.hangUp(connection, error);
}
