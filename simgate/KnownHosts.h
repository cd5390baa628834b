#pragma once
// The host keys that the upload trusts: Simgate's own known-hosts file together with the
// user's and the system's. Decides with ssh-keygen whether a machine's key is known, fetches an
// unknown machine's key with ssh-keyscan, shows its fingerprint and adds exactly that key to
// Simgate's own file.

#include <string>
#include <vector>

namespace simgate {

struct ScannedKey {
    std::string hostSpec;   // "192.168.1.20" or "[192.168.1.20]:2222"
    std::string type;       // "ssh-ed25519"
    std::string blob;       // base64
    std::string Line() const { return hostSpec + " " + type + " " + blob; }
};

class KnownHosts {
public:
    // ownFile: Simgate's file; otherFiles: the user's and the system's, read only.
    KnownHosts(std::string ownFile, std::vector<std::string> otherFiles);

    // Every file that ssh consults, Simgate's first.
    std::vector<std::string> Files() const;
    // The value of ssh's UserKnownHostsFile option for these files.
    std::string UserKnownHostsOption() const;

    // "host" for port 22, else "[host]:port".
    static std::string HostSpec(const std::string& host, int port);

    // True when some file holds a key for the machine.
    bool IsKnown(const std::string& host, int port) const;
    // The machine's key, preferring ed25519, then ecdsa, then rsa; false when none came.
    bool Scan(const std::string& host, int port, ScannedKey& key) const;
    // "SHA256:<base64 of the key's hash>", as ssh shows it.
    static std::string Fingerprint(const ScannedKey& key);
    // Appends the key to Simgate's own file (created with mode 0600).
    bool Add(const ScannedKey& key) const;

private:
    std::string m_ownFile;
    std::vector<std::string> m_otherFiles;
};

} // namespace simgate
