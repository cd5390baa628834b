// simgate-askpass: the askpass helper of Simgate's uploads. ssh starts it with its prompt as the
// only argument. It answers a password prompt with the password from the environment variable
// SIMGATE_ASKPASS_SECRET and refuses every other question (host keys, key passphrases, yes/no),
// so ssh goes no further than the password it was given.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool isPasswordPrompt(std::string prompt)
{
    for (char& c : prompt)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!prompt.empty() && std::isspace(static_cast<unsigned char>(prompt.back())))
        prompt.pop_back();
    const std::string ending = "password:";
    return prompt.size() >= ending.size()
        && prompt.compare(prompt.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* secret = std::getenv("SIMGATE_ASKPASS_SECRET");
    if (argc != 2 || !secret || !isPasswordPrompt(argv[1]))
        return 1;
    std::fputs(secret, stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
