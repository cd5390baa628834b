// The upload's tries: the watchdog, an unknown host key, a changed key, the real scp.
#include "SimgateFixture.h"

#include "KnownHosts.h"

#include "platform/ChildProcess.h"

#include <algorithm>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

using namespace simgate_test;

namespace {

// Adds helpers that make real ed25519 host keys under the test's temporary folder, so the fake
// ssh-keyscan can report them.
class UploadTest : public SimgateFixture {
public:
    // A fresh ed25519 key as ssh-keyscan would print it for the server's address, and its
    // fingerprint as ssh-keygen shows it.
    void MakeHostKey(std::string& line, std::string& fingerprint, const std::string& name = "hostkey")
    {
        const std::string keyFile = root + "/" + name;
        ASSERT_FALSE(platform::ChildProcess::findProgram("ssh-keygen").empty());
        // -N "" gives a key without a passphrase, so ssh-keygen never prompts.
        ASSERT_EQ(RunKeygen({"-q", "-t", "ed25519", "-N", "", "-f", keyFile}).exitCode, 0);
        std::istringstream pub(ReadAll(keyFile + ".pub"));
        std::string type, blob;
        pub >> type >> blob;
        // The first two fields of the .pub file, type and base64 key, after the address form one
        // known_hosts line.
        line = server.Address() + " " + type + " " + blob;
        const platform::ChildProcess::Result listed = RunKeygen({"-l", "-f", keyFile + ".pub"});
        ASSERT_EQ(listed.exitCode, 0);
        std::istringstream fields(listed.output);
        std::string bits;
        // ssh-keygen -l prints the bit count first and the fingerprint second.
        fields >> bits >> fingerprint;
    }

    // ssh-keygen with these arguments, its standard output kept.
    static platform::ChildProcess::Result RunKeygen(std::vector<std::string> arguments)
    {
        platform::ChildProcess::Spec spec;
        spec.arguments = {"ssh-keygen"};
        spec.arguments.insert(spec.arguments.end(), arguments.begin(), arguments.end());
        // Only standard output is captured. MakeHostKey checks beforehand that ssh-keygen is on
        // the search path.
        spec.output.use = platform::ChildProcess::Use::Capture;
        return platform::ChildProcess::run(spec);
    }

    // The same path SetUp puts into the upload options as ownKnownHostsFile.
    std::string KnownHostsFile() const { return root + "/known_hosts"; }
};

TEST_F(UploadTest, AHangingFirstTryIsEndedAndASecondTryRuns)
{
    // The watchdog ends the hanging first try after 300 ms, and a second try with the same
    // arguments copies the archive.
    CSimgateApp::Instance().UploadOptions().watchdogDelay = std::chrono::milliseconds(300);
    ::setenv("FAKE_SCP_MODE", "hang-first", 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(StartUp(), 2);
    // The 30 s bound only catches a try that is never ended.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
    EXPECT_EQ(ScpCalls(), 2);
    EXPECT_EQ(ReadAll(scpDir + "/copied/Motor.tgz"), "archive");
    EXPECT_EQ(ScpLines(2, "arg"), ScpLines(1, "arg"));
    EXPECT_EQ(messages->count(), 0u);
}

// A machine that never answers: the second try is ended at its own limit as well, and the
// upload fails with its message instead of holding the caller for ever.
TEST_F(UploadTest, ASecondTryThatHangsIsEndedAtItsLimit)
{
    simgate::ScpOptions& options = CSimgateApp::Instance().UploadOptions();
    // The 60 s default is checked before it is cut to 500 ms. With mode "hang" both tries hang and
    // are ended, and nothing is copied.
    EXPECT_EQ(options.secondTryLimit, std::chrono::seconds(60));
    options.watchdogDelay = std::chrono::milliseconds(300);
    options.secondTryLimit = std::chrono::milliseconds(500);
    ::setenv("FAKE_SCP_MODE", "hang", 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(StartUp(), -2);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
    EXPECT_EQ(ScpCalls(), 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(scpDir + "/copied/Motor.tgz")));
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_NE(messages->shown()[0].text.find("konnte nicht auf dem Zielsystem installiert werden."),
              std::string::npos);
    // ssh itself gives up on a connection that does not come up within 10 s.
    const std::vector<std::string> args = ScpLines(2, "arg");
    EXPECT_NE(std::find(args.begin(), args.end(), "ConnectTimeout=10"), args.end());
}

TEST_F(UploadTest, AnUnknownHostKeyIsAskedOnceAndOnlyThatKeyTrusted)
{
    std::string line, fingerprint;
    MakeHostKey(line, fingerprint);
    // The scan file holds a comment, the fresh key for the server's address, and an RSA line for
    // another address. Only the middle line may end up trusted.
    ASSERT_TRUE(WriteAll(root + "/scanned", "# comment\n" + line + "\n127.0.16.254 ssh-rsa AAAAB3Nza\n"));
    ::setenv("FAKE_KEYSCAN_FILE", (root + "/scanned").c_str(), 1);
    ::setenv("FAKE_SCP_MODE", "fail-first", 1);
    messages->queueAnswer(platform::IdYes);

    EXPECT_EQ(StartUp(), 2);
    ASSERT_EQ(messages->count(), 1u);
    const platform::ShownMessage question = messages->shown()[0];
    EXPECT_EQ(question.buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(question.text, "Der Schlüssel des Rechners\n\n\t" + server.Address()
                                 + "\n\nist noch nicht bekannt. Fingerabdruck:\n\n\t" + fingerprint
                                 + "\n\nDiesem Rechner vertrauen und das Modell hochladen?");
    EXPECT_EQ(ReadAll(KnownHostsFile()), line + "\n");
    EXPECT_EQ(ScpCalls(), 2);
    // The second try is strict as well, against the file that now holds that key.
    EXPECT_EQ(ScpLines(2, "arg"), ScpLines(1, "arg"));
    const std::vector<std::string> scanArgs = [&] {
        std::vector<std::string> a;
        std::istringstream in(ReadAll(scpDir + "/keyscan"));
        for (std::string l; std::getline(in, l);)
            a.push_back(l.substr(4));
        return a;
    }();
    // The scan waits at most 5 s, uses the upload's port 22, and puts "--" before the address.
    EXPECT_EQ(scanArgs, (std::vector<std::string>{"-T", "5", "-p", "22", "--", server.Address()}));

    // Now the key is known: ssh-keygen finds it.
    const simgate::KnownHosts known(KnownHostsFile(), {});
    // The stored line carries the bare address, which in known_hosts form stands for port 22 only.
    // Port 2222 is therefore not known.
    EXPECT_TRUE(known.IsKnown(server.Address(), 22));
    EXPECT_FALSE(known.IsKnown(server.Address(), 2222));
}

TEST_F(UploadTest, NoToTheUnknownKeyFailsTheUpload)
{
    std::string line, fingerprint;
    MakeHostKey(line, fingerprint);
    ASSERT_TRUE(WriteAll(root + "/scanned", line + "\n"));
    ::setenv("FAKE_KEYSCAN_FILE", (root + "/scanned").c_str(), 1);
    ::setenv("FAKE_SCP_MODE", "fail-first", 1);
    messages->queueAnswer(platform::IdNo);

    EXPECT_EQ(StartUp(), -2);
    // Two boxes: the question, answered No, and then the install failure. The known-hosts file is
    // never created.
    ASSERT_EQ(messages->count(), 2u);
    EXPECT_NE(messages->shown()[1].text.find("konnte nicht auf dem Zielsystem installiert werden."),
              std::string::npos);
    EXPECT_EQ(ScpCalls(), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(KnownHostsFile())));
}

TEST_F(UploadTest, AKnownButDifferentKeyIsNeitherAskedNorReplaced)
{
    std::string line, fingerprint;
    MakeHostKey(line, fingerprint);
    std::string oldLine, oldFingerprint;
    MakeHostKey(oldLine, oldFingerprint, "oldkey");
    const std::string oldKey = oldLine + "\n";
    // The file already holds another key for the same address. A changed key gets no question and
    // is not replaced, so the upload fails.
    ASSERT_TRUE(WriteAll(KnownHostsFile(), oldKey));
    ASSERT_TRUE(WriteAll(root + "/scanned", line + "\n"));
    ::setenv("FAKE_KEYSCAN_FILE", (root + "/scanned").c_str(), 1);
    ::setenv("FAKE_SCP_MODE", "fail-first", 1);

    EXPECT_EQ(StartUp(), -2);
    ASSERT_EQ(messages->count(), 1u);  // only the failure
    EXPECT_EQ(ScpCalls(), 1);
    EXPECT_EQ(ReadAll(KnownHostsFile()), oldKey);
}

TEST_F(UploadTest, TheRealScpAgainstAClosedPortFails)
{
    // A port that nobody listens on: bound once, then closed again.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, server.Address().c_str(), &address.sin_addr);
    // Port 0 lets the system choose a free port. getsockname reads it, and after close nothing
    // listens there.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    CSimgateApp::Instance().UploadOptions().port = ntohs(address.sin_port);
    // Restoring the old search path puts the real OpenSSH scp in place of the fake one.
    UsePath(oldPath);
    ASSERT_FALSE(platform::ChildProcess::findProgram("scp").empty()) << "OpenSSH's scp is missing";

    EXPECT_EQ(StartUp(), -2);
    ASSERT_EQ(messages->count(), 1u);
    EXPECT_NE(messages->shown()[0].text.find("\tMotor\n"), std::string::npos);
    // The last request is the check before install, so a failed copy never reaches INSMOD.
    EXPECT_EQ(server.RequestTexts().back(), "_INFO_:0:0");  // no install was asked for
}

} // namespace
