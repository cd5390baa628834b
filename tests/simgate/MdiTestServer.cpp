/*
 * Runs a UDP server that imitates an MDI simulation server for tests. It binds port 5000 on one
 * free host address of the given network and answers on a background thread for at most a minute.
 * Each request is recorded with its arrival time and the client's port. The answer comes from the
 * first of these that applies: silence settings, failure counters, exact scripted replies, or a
 * built-in protocol over in-memory models. The test thread changes models, scripts and failures
 * while Serve reads them, so both sides touch that shared state only under m_mutex.
 */
#include "MdiTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace simgate_test {
namespace {

// Host numbers 1 to 249 are appended to the network string to form candidate server addresses.
constexpr int kFirstHost = 1;
constexpr int kLastHost = 249;
// A socket on this host sends the bogus replies, so they arrive from an address no server instance
// uses.
constexpr int kForeignHost = 250;  // never a server's address
// Serve stops on its own after this time even if the destructor is never reached.
constexpr auto kLifetime = std::chrono::seconds(60);

// Splits at every colon and keeps empty fields, so "a::b" gives a, empty, b, and empty text gives
// one empty field; Answer relies on this, because f[0] always exists.
std::vector<std::string> splitFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(':', start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

std::string lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string number(double value)
{
    char text[64];
    // %g keeps six significant digits and drops trailing zeros, so 1450.25 becomes "1450.25" and
    // 0.5 becomes "0.5".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

int bindUdp(const std::string& address, int port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    // A bind failure returns -1, which lets the constructor move on to the next address.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

MdiTestServer::Model MdiTestServer::Motor()
{
    Model m;
    m.name = "Motor";
    // Signal numbers are 1-based positions in these lists, so P_12_Speed is output 2; the value
    // maps use the same numbers as keys.
    m.inputs = {"P_5_Sollwert", "P_1_Start", "Q_3_Intern"};
    m.outputs = {"P_9_Drehzahl", "P_12_Speed"};
    m.inputValues = {{1, 50.5}, {2, 1.0}, {3, 0.0}};
    m.outputValues = {{1, 1450.25}, {2, 12.5}};
    return m;
}

MdiTestServer::MdiTestServer(std::string network)
{
    // A start that depends on the process spreads parallel test programs over the range;
    // a taken address is skipped.
    const int span = kLastHost - kFirstHost + 1;
    // Example: with pid 1000 the start is 1000 % 249 = 4, so host 5 is tried first and the search
    // wraps around to host 4.
    const int start = static_cast<int>(::getpid() % span);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // All 249 addresses are tried in each round, and rounds repeat every 100 ms for up to 10
    // seconds.
    while (m_fd < 0 && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < span && m_fd < 0; ++i) {
            const std::string address = network + std::to_string(kFirstHost + (start + i) % span);
            m_fd = bindUdp(address, 5000);
            if (m_fd >= 0)
                m_address = address;
        }
        if (m_fd < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // With no address bound, no thread is started and the server never answers.
    if (m_fd < 0)
        return;
    m_foreignFd = bindUdp(network + std::to_string(kForeignHost), 0);
    // Same address on an ephemeral port, used when replies must come from a port other than the
    // one requests went to.
    m_secondFd = bindUdp(m_address, 0);
    m_thread = std::thread([this] { Serve(); });
}

MdiTestServer::~MdiTestServer()
{
    // The flag is set and the thread joined before the sockets close, so Serve never polls a
    // closed descriptor; Serve looks at the flag at least every 100 ms.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_foreignFd >= 0)
        ::close(m_foreignFd);
    if (m_secondFd >= 0)
        ::close(m_secondFd);
}

int MdiTestServer::AddModel(const Model& model)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    // Takes the lowest free number: with models 0 and 2 present the new model becomes 1.
    while (m_models.count(n))
        ++n;
    m_models[n] = model;
    return n;
}

void MdiTestServer::AddArchive(const Model& model)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The key is lowercased so UPLOAD finds an archive regardless of the case of the file name.
    m_archives[lower(model.name)] = model;
}

void MdiTestServer::FailFirst(const std::string& prefix, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The next count requests that start with prefix get an error reply; a later call for the same
    // prefix replaces the remaining count.
    m_failures[prefix] = count;
}

void MdiTestServer::Script(const std::string& request, const std::string& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The match is on the whole request text, and the reply goes out exactly as given, with no
    // line feed added.
    m_scripts[request] = reply;
}

std::vector<MdiTestServer::Request> MdiTestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so callers can read it while Serve keeps appending.
    return m_requests;
}

std::vector<std::string> MdiTestServer::RequestTexts() const
{
    std::vector<std::string> texts;
    for (const Request& r : Requests())
        texts.push_back(r.text);
    return texts;
}

void MdiTestServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void MdiTestServer::Serve()
{
    const auto end = std::chrono::steady_clock::now() + kLifetime;
    std::vector<char> buffer(65536);
    while (!m_stop && std::chrono::steady_clock::now() < end) {
        // The 100 ms poll timeout bounds how long a stop request or the lifetime deadline waits.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        sockaddr_in client{};
        socklen_t length = sizeof client;
        const ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&client), &length);
        if (n < 0)
            continue;
        const std::string request(buffer.data(), static_cast<std::size_t>(n));
        bool reply = true;
        std::string answer;
        bool foreign = false;
        bool foreignOnly = false;
        std::chrono::milliseconds delay{0};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Each request is recorded before it is answered, including the ones that stay
            // unanswered.
            m_requests.push_back({request, std::chrono::steady_clock::now(), ntohs(client.sin_port)});
            // Answer runs under the lock because it changes models, failure counts and silence
            // counters.
            answer = Answer(request, reply);
            foreign = m_foreign;
            foreignOnly = m_foreignOnly;
            delay = std::chrono::milliseconds(m_delayMs.load());
        }
        if (!reply)
            continue;
        if (foreign) {
            // The bogus reply comes from the foreign address, then the real reply follows 100 ms
            // later unless only the bogus one is wanted.
            const std::string bogus = "MOD000:2:0:-1\n";
            ::sendto(m_foreignFd, bogus.data(), bogus.size(), 0,
                     reinterpret_cast<sockaddr*>(&client), length);
            if (foreignOnly)
                continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        const int replyFd = m_secondSocket ? m_secondFd : m_fd;
        ::sendto(replyFd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&client), length);
    }
}

std::string MdiTestServer::Answer(const std::string& request, bool& reply)
{
    // Order of precedence: silence, then failure prefixes, then scripts, then the protocol, so a
    // failure prefix also hits a request that has a script.
    if (m_silentAll) {
        reply = false;
        return std::string();
    }
    if (m_silentFirst > 0) {
        // The first m_silentFirst requests get no reply at all; each one counts down by one.
        --m_silentFirst;
        reply = false;
        return std::string();
    }
    const std::vector<std::string> f = splitFields(request);
    const std::string& word = f[0];
    // The error starts with the request's own first word, as in "_DATA_:ERROR:0x0100:Unknown
    // model"; the same text is sent whenever the protocol has no answer, even for a wrong signal
    // number.
    const std::string error = word + ":ERROR:0x0100:Unknown model";
    for (auto& [prefix, count] : m_failures) {
        if (count > 0 && request.rfind(prefix, 0) == 0) {
            --count;
            return error + (m_noLineFeed ? "" : "\n");
        }
    }
    if (auto it = m_scripts.find(request); it != m_scripts.end())
        return it->second;
    std::string answer = Protocol(f, word);
    if (answer.empty())
        answer = error;
    return answer + (m_noLineFeed ? "" : "\n");
}

std::string MdiTestServer::Prefix(int model) const
{
    char text[32];
    // Three digits with leading zeros: model 0 gives MOD000 and model 12 gives MOD012.
    std::snprintf(text, sizeof text, "MOD%03d", model);
    return text;
}

// The answers of a healthy server; empty for a failure.
std::string MdiTestServer::Protocol(const std::vector<std::string>& f, const std::string& word)
{
    // A missing field reads as -1000, which is never a model key, so model() returns nullptr; a
    // non-numeric field reads as 0 through atoi.
    auto arg = [&f](std::size_t i) { return i < f.size() ? std::atoi(f[i].c_str()) : -1000; };
    auto model = [this](int m) { return m_models.count(m) ? &m_models[m] : nullptr; };
    auto text = [&f](std::size_t i) { return i < f.size() ? f[i] : std::string(); };

    if (word == "_PING_" && f.size() == 1)
        return "_PING_:MDI-Server-3.1";
    if (word == "CONFIG" && f.size() == 2 && arg(1) == 0)
        return "CONFIG:" + std::to_string(m_config[0]) + ":" + std::to_string(m_config[1]);
    if (word == "CONFIG" && f.size() == 4 && arg(1) == 1) {
        m_config[0] = arg(2);
        m_config[1] = arg(3);
        return "CONFIG:OKAY";
    }
    if (word == "UPLOAD" && f.size() == 3 && arg(1) == 0) {
        // Example: "/x/Motor.tgz" gives "Motor.tgz". The suffix check is case-sensitive, and the
        // archive is then looked up as "motor".
        std::string name = f[2].substr(f[2].rfind('/') + 1);
        if (name.size() < 5 || name.substr(name.size() - 4) != ".tgz")
            return std::string();
        auto it = m_archives.find(lower(name.substr(0, name.size() - 4)));
        if (it == m_archives.end())
            return std::string();
        int n = 0;
        // Same lowest-free numbering as AddModel.
        while (m_models.count(n))
            ++n;
        m_models[n] = it->second;
        return "UPLOAD:OKAY";
    }
    if (word == "DELETE" && f.size() == 2 && model(arg(1))) {
        m_models.erase(arg(1));
        return "DELETE:OKAY";
    }
    if (word == "INSMOD" && f.size() == 3 && model(arg(2))) {
        // Any first argument other than 1 sets state 0.
        model(arg(2))->state = arg(1) == 1 ? 1 : 0;
        return Prefix(arg(2)) + (arg(1) == 1 ? ":17:OKAY" : ":OKAY");
    }
    if (word == "_INFO_" && f.size() == 3 && arg(1) == 0 && model(arg(2))) {
        const Model& m = *model(arg(2));
        return Prefix(arg(2)) + ":" + m.name + ":" + m.text + ":" + std::to_string(m.state);
    }
    if (word == "_INFO_" && f.size() == 3 && arg(1) == 2 && model(arg(2))) {
        const Model& m = *model(arg(2));
        // Output count comes first, then input count, so Motor answers "MOD000:2:3".
        return Prefix(arg(2)) + ":" + std::to_string(m.outputs.size()) + ":" + std::to_string(m.inputs.size());
    }
    if (word == "_TIME_" && f.size() == 3 && model(arg(1)))
        return Prefix(arg(1)) + ":10:0:1.5:2.5e1:7:8";
    if (word == "_INFO_" && f.size() == 4 && (arg(1) == 3 || arg(1) == 4) && model(arg(2))) {
        const auto& names = arg(1) == 3 ? model(arg(2))->inputs : model(arg(2))->outputs;
        const int s = arg(3);
        // Out-of-range numbers, such as 9 for Motor's three inputs, fall through to the error
        // reply.
        if (s < 1 || s > static_cast<int>(names.size()))
            return std::string();
        return Prefix(arg(2)) + ":" + names[static_cast<std::size_t>(s - 1)];
    }
    if (word == "_INFO_" && f.size() == 4 && arg(1) == 1 && model(arg(2))) {
        const Model& m = *model(arg(2));
        auto it = m.inputValues.find(arg(3));
        if (it == m.inputValues.end())
            return std::string();
        // Field 3 is echoed as received, not reformatted, so the reply names the signal exactly as
        // the request wrote it.
        return Prefix(arg(2)) + ":P:" + text(3) + ":" + number(it->second);
    }
    if (word == "_DATA_" && f.size() == 5 && arg(2) == 0 && arg(3) == 1 && model(arg(1))) {
        const Model& m = *model(arg(1));
        auto it = m.outputValues.find(arg(4));
        if (it == m.outputValues.end())
            return std::string();
        // The count field is always 2, and the time is 0.25 times the signal number: signal 2
        // gives "MOD000:2:0.5:12.5".
        return Prefix(arg(1)) + ":2:" + number(0.25 * arg(4)) + ":" + number(it->second);
    }
    if (word == "_PARA_" && f.size() == 4 && model(arg(1))) {
        Model& m = *model(arg(1));
        if (!m.inputValues.count(arg(2)))
            return std::string();
        // Only existing input numbers are written; "1.500000" is stored as 1.5.
        m.inputValues[arg(2)] = std::strtod(f[3].c_str(), nullptr);
        return Prefix(arg(1)) + ":OKAY";
    }
    if (word == "_CTRL_" && f.size() == 3 && arg(2) == 0 && model(arg(1)))
        return Prefix(arg(1)) + ":OKAY";
    return std::string();
}

} // namespace simgate_test
