#pragma once
// The network devices over which the kernel has a default route: a machine whose network is not
// run by NetworkManager (systemd-networkd, ifupdown, a plain cable) is connected when it has
// one. Read from the IPv4 and IPv6 routing tables of a proc folder ("/proc/net": the files
// "route" and "ipv6_route"); only routes that are up count, unreachable and reject routes and
// the loopback device never.

#include <string>
#include <vector>

class DefaultRoutes {
public:
    // The devices, each once, IPv4 first, in table order; empty when neither file can be read.
    static std::vector<std::string> devices(const std::string& procNetFolder);

    // One table's text each.
    static std::vector<std::string> parseIpv4(const std::string& table);
    static std::vector<std::string> parseIpv6(const std::string& table);
};
