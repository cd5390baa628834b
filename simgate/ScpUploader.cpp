/*
 * Copies a local file to a remote folder by running scp with strict host key checking, while the
 * password reaches the askpass program through the environment. Upload first checks the target's
 * fields, then runs a quiet first try under the watchdog delay. A timeout gets one more try with
 * output shown. A plain failure gets one more try only after an unknown host's scanned key has
 * been confirmed by the caller's question and added through KnownHosts. Each try builds its
 * arguments anew from the known-hosts files.
 */
#include "ScpUploader.h"

#include "KnownHosts.h"

#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/Trace.h"

#include <QDir>
#include <QStandardPaths>

#include <arpa/inet.h>

namespace simgate {
namespace {

// Bytes below 0x20 and 0x7f count as control characters; bytes 0x80 and above, as in UTF-8 text,
// pass.
bool hasControlCharacter(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

} // namespace

std::string ScpOptions::DefaultAskpassProgram()
{
    // The askpass program is looked for in the folder of the binary that holds this code, found
    // through this function's own address.
    return platform::Paths::folderOfCode(reinterpret_cast<const void*>(&ScpOptions::DefaultAskpassProgram))
        + "/simgate-askpass";
}

std::string ScpOptions::DefaultOwnKnownHostsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()
        + "/Sonnwacht/simgate_known_hosts";
}

std::vector<std::string> ScpOptions::DefaultOtherKnownHostsFiles()
{
    return {QDir::homePath().toStdString() + "/.ssh/known_hosts", "/etc/ssh/ssh_known_hosts"};
}

bool ScpUploader::IsSafeUser(const std::string& user)
{
    // A leading '-' would be read by scp as an option, and '@', ':' or '/' would change how the
    // user@host:folder text splits.
    return !user.empty() && user.front() != '-' && !hasControlCharacter(user)
        && user.find_first_of("@:/") == std::string::npos;
}

bool ScpUploader::IsSafeRemoteFolder(const std::string& folder)
{
    // Spaces and ':' are allowed in the folder; only an empty text, a leading '-' and control
    // characters are refused.
    return !folder.empty() && folder.front() != '-' && !hasControlCharacter(folder);
}

bool ScpUploader::IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.front() != '-'
        && name.find('/') == std::string::npos && name.find('\\') == std::string::npos
        && !hasControlCharacter(name);
}

bool ScpUploader::IsIpv4Address(const std::string& host)
{
    in_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1;
}

std::vector<std::string> ScpUploader::Arguments(const ScpTarget& target) const
{
    // A fresh KnownHosts is built on every call, so a key added by TrustUnknownHost is seen by the
    // second try.
    const KnownHosts knownHosts(m_options.ownKnownHostsFile, m_options.otherKnownHostsFiles);
    // '--' ends the options, so the local file and the user@host:folder target that follow are
    // taken as operands.
    return {"-o", "StrictHostKeyChecking=yes",
            "-o", "NumberOfPasswordPrompts=1",
            "-o", "ConnectTimeout=10",
            "-o", knownHosts.UserKnownHostsOption(),
            "-P", std::to_string(m_options.port),
            "--", target.localFile,
            target.user + "@" + target.host + ":" + target.remoteFolder};
}

bool ScpUploader::Upload(const ScpTarget& target, const TrustQuestion& question)
{
    if (!IsIpv4Address(target.host) || !IsSafeUser(target.user)
        || !IsSafeRemoteFolder(target.remoteFolder) || target.localFile.empty()) {
        PLATFORM_TRACE("Simgate: upload refused, unsafe target");
        return false;
    }
    // An empty path means scp was not found, and nothing runs.
    const std::string scp = platform::ChildProcess::findProgram("scp");
    if (scp.empty())
        return false;
    // The second try shows scp's output and runs under secondTryLimit instead of the watchdog
    // delay.
    const auto secondTry = [&] {
        return RunTry(scp, target, false, m_options.secondTryLimit) == TryEnd::Copied;
    };
    switch (RunTry(scp, target, true, m_options.watchdogDelay)) {
    case TryEnd::Copied:
        return true;
    case TryEnd::NotStarted:
        return false;
    // A timeout is retried without asking about the host key.
    case TryEnd::TimedOut:
        return secondTry();
    case TryEnd::Failed:
        // A failure is retried only when the host was unknown and its key has now been added; a
        // failure with a known host returns false.
        return TrustUnknownHost(target, question) && secondTry();
    }
    // Reached only for a value outside the four cases.
    return false;
}

ScpUploader::TryEnd ScpUploader::RunTry(const std::string& scp, const ScpTarget& target, bool quiet,
                                        std::chrono::milliseconds limit)
{
    using platform::ChildProcess;
    ChildProcess::Spec spec;
    spec.arguments = {scp};
    const std::vector<std::string> arguments = Arguments(target);
    spec.arguments.insert(spec.arguments.end(), arguments.begin(), arguments.end());
    // The password goes in the environment, not the arguments; SSH_ASKPASS_REQUIRE=force makes ssh
    // use the askpass program even when a terminal is present.
    spec.environment = {{"SSH_ASKPASS", m_options.askpassProgram},
                        {"SSH_ASKPASS_REQUIRE", "force"},
                        {kSecretVariable, target.password}};
    // Quiet discards both streams; otherwise the child writes to this process's own outputs.
    const ChildProcess::Use output = quiet ? ChildProcess::Use::Discard : ChildProcess::Use::Inherit;
    spec.output.use = output;
    spec.errors.use = output;
    // The limit ends the try's own process group, scp and the ssh it started.
    spec.timeLimit = limit;
    const ChildProcess::Result result = ChildProcess::run(spec);
    if (!result.started)
        return TryEnd::NotStarted;
    if (result.timedOut) {
        PLATFORM_TRACE("Simgate: scp ended after its time limit");
        return TryEnd::TimedOut;
    }
    // Any nonzero exit counts as Failed, which Upload treats as a possible unknown host.
    return result.exitCode == 0 ? TryEnd::Copied : TryEnd::Failed;
}

bool ScpUploader::TrustUnknownHost(const ScpTarget& target, const TrustQuestion& question)
{
    const KnownHosts knownHosts(m_options.ownKnownHostsFile, m_options.otherKnownHostsFiles);
    // A host that is already known is not asked about again, so its failure is not retried.
    if (knownHosts.IsKnown(target.host, m_options.port))
        return false;
    ScannedKey key;
    if (!knownHosts.Scan(target.host, m_options.port, key))
        return false;
    // An empty question callback refuses trust, the same as a negative answer.
    if (!question || !question(KnownHosts::HostSpec(target.host, m_options.port),
                               KnownHosts::Fingerprint(key)))
        return false;
    // The second try in Upload runs only if Add succeeds.
    return knownHosts.Add(key);
}

} // namespace simgate
