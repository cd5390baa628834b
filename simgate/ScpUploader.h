#pragma once
// Copies a model archive to the model server's machine with OpenSSH's scp, found on the
// program search path and started from an argument list (no shell) in its own process group.
// The password reaches scp only through Simgate's askpass helper, which takes it from the
// child's environment and answers password prompts alone; it is never on a command line.
//
// The first, hidden try checks host keys strictly. If it still runs after the watchdog's
// delay (7 s) it is ended and a second try, strict as well, runs. If the first try fails
// while the machine's key is unknown, the key is fetched and the caller is asked whether to
// trust it (host and fingerprint); only then is exactly that key added to Simgate's own
// known-hosts file and the second try run. Any other failure ends the upload. The second try
// asks nothing, so it too runs under a limit (60 s), ended like the first when it runs past
// it: a machine that never answers cannot hold the caller's thread. Both tries give ssh a
// connect timeout of 10 s.
//
//   ScpUploader uploader;
//   bool copied = uploader.Upload(target, [](const std::string& host, const std::string& fp) {
//       return askUser(host, fp);
//   });

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace simgate {

struct ScpTarget {
    std::string host;          // dotted IPv4 address
    std::string user;
    std::string password;
    std::string remoteFolder;  // the folder on the machine that receives the file
    std::string localFile;     // the archive to copy
};

struct ScpOptions {
    int port = 22;
    std::chrono::milliseconds watchdogDelay{7000};
    std::chrono::milliseconds secondTryLimit{60000};
    std::string askpassProgram = DefaultAskpassProgram();
    std::string ownKnownHostsFile = DefaultOwnKnownHostsFile();
    std::vector<std::string> otherKnownHostsFiles = DefaultOtherKnownHostsFiles();

    // simgate-askpass beside the Simgate library.
    static std::string DefaultAskpassProgram();
    // Sonnwacht's folder in the user's configuration folder, "simgate_known_hosts".
    static std::string DefaultOwnKnownHostsFile();
    // ~/.ssh/known_hosts and /etc/ssh/ssh_known_hosts.
    static std::vector<std::string> DefaultOtherKnownHostsFiles();
};

class ScpUploader {
public:
    // Asked once when the machine's key is unknown: true to trust it.
    using TrustQuestion =
        std::function<bool(const std::string& host, const std::string& fingerprint)>;

    // The environment variable through which the askpass helper receives the password.
    static constexpr const char* kSecretVariable = "SIMGATE_ASKPASS_SECRET";

    ScpOptions& Options() { return m_options; }

    // True when the file was copied (the last try ended with exit code 0).
    bool Upload(const ScpTarget& target, const TrustQuestion& question);

    // Texts that would change what scp is asked to do are refused.
    static bool IsSafeUser(const std::string& user);
    static bool IsSafeRemoteFolder(const std::string& folder);
    static bool IsPlainFileName(const std::string& name);
    static bool IsIpv4Address(const std::string& host);

    // The argument list of one try (without the program).
    std::vector<std::string> Arguments(const ScpTarget& target) const;

private:
    enum class TryEnd { Copied, Failed, TimedOut, NotStarted };

    // Runs one try of scp (shown or quiet) and ends it when it still runs after limit.
    TryEnd RunTry(const std::string& scp, const ScpTarget& target, bool quiet,
                  std::chrono::milliseconds limit);
    bool TrustUnknownHost(const ScpTarget& target, const TrustQuestion& question);

    ScpOptions m_options;
};

} // namespace simgate
