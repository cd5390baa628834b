// The askpass helper answers ssh's password prompt and nothing else.
#include "ScpUploader.h"

#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

namespace {

// label names the test instance; answered says whether the helper must print the secret.
struct PromptCase {
    const char* label;
    const char* prompt;
    bool answered;
};

// gtest prints the label for a failing case instead of the struct's raw bytes.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.label; }

// The helper's exit code (-1 when it could not start), its standard output in output.
int RunAskpass(const std::string& prompt, std::vector<std::pair<std::string, std::string>> environment,
               std::string& output)
{
    // The prompt is passed as the helper's only argument, and only its standard output is captured
    // for comparison.
    platform::ChildProcess::Spec spec;
    spec.arguments = {simgate::ScpOptions::DefaultAskpassProgram(), prompt};
    spec.environment = std::move(environment);
    spec.output.use = platform::ChildProcess::Use::Capture;
    const platform::ChildProcess::Result result = platform::ChildProcess::run(spec);
    output = result.output;
    return result.exitCode;
}

class AskpassTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(AskpassTest, AnswersOnlyThePassword)
{
    std::string output;
    // A secret with spaces checks that it comes back whole, followed by exactly one line feed.
    const int code = RunAskpass(GetParam().prompt,
                                {{simgate::ScpUploader::kSecretVariable, "geheim mit Leerzeichen"}}, output);
    if (GetParam().answered) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(output, "geheim mit Leerzeichen\n");
    } else {
        EXPECT_NE(code, 0);
        EXPECT_EQ(output, "");
    }
}

// Only the two password prompts are answered; host-key questions, key passphrases, yes/no
// questions and an empty prompt must end with a non-zero exit code and no output.
INSTANTIATE_TEST_SUITE_P(
    Prompts, AskpassTest,
    ::testing::Values(PromptCase{"Password", "modell@127.0.16.1's password: ", true},
                      PromptCase{"KeyboardInteractive", "Password:", true},
                      PromptCase{"HostKey", "Are you sure you want to continue connecting (yes/no/[fingerprint])? ", false},
                      PromptCase{"Passphrase", "Enter passphrase for key '/root/.ssh/id_ed25519': ", false},
                      PromptCase{"YesNo", "Please type 'yes', 'no' or the fingerprint: ", false},
                      PromptCase{"Empty", "", false}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.label); });

TEST(Askpass, WithoutTheSecretNothingIsAnswered)
{
    std::string output;
    ::unsetenv(simgate::ScpUploader::kSecretVariable);
    // The variable is also cleared in the test process, so the helper gets no secret from that
    // environment either.
    EXPECT_NE(RunAskpass("user@host's password: ", {}, output), 0);
    EXPECT_EQ(output, "");
}

} // namespace
