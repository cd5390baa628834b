#pragma once
// A model server for tests: a UDP responder on <network>N:5000 inside the test program (N the
// first free number from a start that depends on the process; the network is 127.0.16. unless
// a test program takes its own, so that programs never collide), polling in 100 ms steps and
// ending itself after 60 s. It logs every request with its time and source port and answers
// like the real server for the models it holds; fault modes make it silent, late, answer from
// a second socket of its address or first from a foreign address, fail a request pattern, or
// answer scripted texts.
//
//   MdiTestServer server;
//   server.AddModel(MdiTestServer::Motor());
//   MDI_Init(0, server.Address().c_str(), msg, 190);

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace simgate_test {

class MdiTestServer {
public:
    struct Model {
        std::string name;
        std::string text = "Modell-1";
        int state = 0;
        std::vector<std::string> inputs;    // signal names, signal s at index s - 1
        std::vector<std::string> outputs;
        std::map<int, double> inputValues;
        std::map<int, double> outputValues;
    };

    struct Request {
        std::string text;
        std::chrono::steady_clock::time_point time;
        int sourcePort = 0;
    };

    // "Motor": inputs P_5_Sollwert, P_1_Start, Q_3_Intern; outputs P_9_Drehzahl, P_12_Speed.
    static Model Motor();

    explicit MdiTestServer(std::string network = "127.0.16.");
    ~MdiTestServer();
    MdiTestServer(const MdiTestServer&) = delete;
    MdiTestServer& operator=(const MdiTestServer&) = delete;

    bool IsRunning() const { return m_fd >= 0; }
    std::string Address() const { return m_address; }

    // Installs a model at the lowest free number and returns it.
    int AddModel(const Model& model);
    // An archive that "UPLOAD:0:<folder>/<name>.tgz" installs.
    void AddArchive(const Model& model);
    const std::map<int, Model>& Models() const { return m_models; }
    Model& ModelAt(int number) { return m_models.at(number); }

    // Fault modes.
    void SetSilent(bool silent) { m_silentAll = silent; }
    void SetSilentFirst(int count) { m_silentFirst = count; }
    void SetDelay(std::chrono::milliseconds delay) { m_delayMs = delay.count(); }
    void SetNoLineFeed(bool on) { m_noLineFeed = on; }
    // Answers every request first from another address (<network>250) with a reply that does
    // not fit; with only, the server itself never answers.
    void SetForeignSender(bool on, bool only = false) { m_foreign = on; m_foreignOnly = only; }
    // Sends its replies from a second socket of the same address (another port), as a server
    // with one socket per direction does.
    void SetSecondSocket(bool on) { m_secondSocket = on; }
    // The first count requests that begin with prefix get "<word>:ERROR:0x0100:Unknown model".
    void FailFirst(const std::string& prefix, int count);
    // An exact request text gets this reply (sent as it stands: no line feed added).
    void Script(const std::string& request, const std::string& reply);

    std::vector<Request> Requests() const;
    std::vector<std::string> RequestTexts() const;
    void ClearRequests();

private:
    void Serve();
    std::string Answer(const std::string& request, bool& reply);
    std::string Protocol(const std::vector<std::string>& f, const std::string& word);
    std::string Prefix(int model) const;

    int m_fd = -1;
    int m_foreignFd = -1;
    int m_secondFd = -1;
    std::string m_address;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::map<int, Model> m_models;
    std::map<std::string, Model> m_archives;
    std::vector<Request> m_requests;
    std::map<std::string, std::string> m_scripts;
    std::map<std::string, int> m_failures;
    int m_config[2] = {4, 2};
    std::atomic<bool> m_silentAll{false};
    std::atomic<int> m_silentFirst{0};
    std::atomic<long long> m_delayMs{0};
    std::atomic<bool> m_noLineFeed{false};
    std::atomic<bool> m_foreign{false};
    std::atomic<bool> m_foreignOnly{false};
    std::atomic<bool> m_secondSocket{false};
};

} // namespace simgate_test
