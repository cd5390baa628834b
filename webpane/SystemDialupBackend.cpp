/*
 * Merges NetworkManager's and pppd's dial-up entries and active connections into one list, sending
 * each dial to NetworkManager when it knows the name and to pppd otherwise. Hang-ups go to
 * whichever backend the connection's origin names. When the NetworkManager query does not report
 * that it answered, default-route devices are added as connections that are not dial-up.
 */
#include "SystemDialupBackend.h"

#include "DefaultRoutes.h"

#include <algorithm>

SystemDialupBackend::SystemDialupBackend(std::string peersFolder, std::string runFolder, std::string routeFolder)
    : m_pppd(std::move(peersFolder), std::move(runFolder)), m_routes(std::move(routeFolder))
{
}

std::vector<std::string> SystemDialupBackend::entries()
{
    // NetworkManager's names come first; a pppd name is appended only when it is not already
    // there, so a name both know appears once, at NetworkManager's place.
    std::vector<std::string> names = m_nm.entries();
    for (std::string& name : m_pppd.entries())
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    return names;
}

bool SystemDialupBackend::activeConnections(std::vector<DialupConnection>& out, int& error)
{
    bool networkManager = false;
    // Both backends append to the same out; a failure in either ends the call with its error, and
    // entries already appended stay in out.
    if (!m_nm.activeConnections(out, error, networkManager) || !m_pppd.activeConnections(out, error))
        return false;
    if (networkManager)
        return true;
    const std::vector<std::string> links = m_pppd.linkDevices();
    for (const std::string& device : DefaultRoutes::devices(m_routes)) {
        // rfind at position 0 is a prefix test: "ppp0" or any pppd link device is skipped, while
        // "eth0" becomes {"eth0", "route", false}.
        const bool dialupOwn = device.rfind("ppp", 0) == 0 || std::find(links.begin(), links.end(), device) != links.end();
        if (!dialupOwn)
            out.push_back({device, "route", false});
    }
    return true;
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
    // Entries that are not dial-up, such as the route entries above, cannot be hung up and report
    // an unknown entry.
    if (!connection.dialup) {
        error = kErrorUnknownEntry;
        return false;
    }
    // Any origin other than "nmcli" is taken to be pppd's.
    return connection.origin == "nmcli" ? m_nm.hangUp(connection, error) : m_pppd.hangUp(connection, error);
}
