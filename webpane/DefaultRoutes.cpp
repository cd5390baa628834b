#include "DefaultRoutes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Route flags of the kernel (linux/route.h).
constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

// Whole-file read: the proc files report a size of 0, so they are read to their end.
std::string readTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : std::string();
}

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

bool allZero(const std::string& hex)
{
    return !hex.empty() && hex.find_first_not_of('0') == std::string::npos;
}

bool hexValue(const std::string& text, unsigned long& value)
{
    if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    value = std::stoul(text, nullptr, 16);
    return true;
}

// A route that is up and leads somewhere, over a device that is not the loopback.
bool counts(const std::string& device, const std::string& flagsText)
{
    unsigned long flags = 0;
    return device != "lo" && hexValue(flagsText, flags) && (flags & kRouteUp) && !(flags & kRouteReject);
}

void addOnce(std::vector<std::string>& devices, const std::string& device)
{
    if (std::find(devices.begin(), devices.end(), device) == devices.end())
        devices.push_back(device);
}

} // namespace

std::vector<std::string> DefaultRoutes::parseIpv4(const std::string& table)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT; a header line first.
    std::vector<std::string> devices;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = fieldsOf(line);
        if (f.size() >= 8 && allZero(f[1]) && allZero(f[7]) && counts(f[0], f[3]))
            addOnce(devices, f[0]);
    }
    return devices;
}

std::vector<std::string> DefaultRoutes::parseIpv6(const std::string& table)
{
    // Destination, its prefix length, source, its prefix length, next hop, metric, reference
    // count, use, flags, device; no header line.
    std::vector<std::string> devices;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = fieldsOf(line);
        if (f.size() >= 10 && f[0].size() == 32 && allZero(f[0]) && allZero(f[1]) && counts(f[9], f[8]))
            addOnce(devices, f[9]);
    }
    return devices;
}

std::vector<std::string> DefaultRoutes::devices(const std::string& procNetFolder)
{
    std::vector<std::string> devices = parseIpv4(readTable(procNetFolder + "/route"));
    for (const std::string& device : parseIpv6(readTable(procNetFolder + "/ipv6_route")))
        addOnce(devices, device);
    return devices;
}
