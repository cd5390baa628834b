#pragma once
// The getmail account of the mail-chain tests: fetches the private dovecot's mailbox by POP3 and
// delivers every mail into a Maildir.
//
// getmail installs its child-signal handler only after it has forked the delivery child; a child
// that ends before that is never seen and the run fails with "waiting child pid ... timed out"
// (more often the busier the machine). Its own Maildir writer ends at once, so the delivery here
// is a small external program that waits a moment before it writes the mail the Maildir way
// (tmp/, then new/).

#include <string>

class GetmailAccount {
public:
    // Whether getmail is on the PATH.
    static bool installed();
    // Writes getmail's rc file and the delivery program into root/getmail and gives the fetch
    // command for a Postfach profile; timeout: getmail's own wait for the server, in seconds. As
    // root the delivery runs as nobody: root (the test's own folder) becomes reachable for it and
    // the Maildir is handed over to it.
    static std::string write(const std::string& root, unsigned short port, const std::string& password,
                             const std::string& maildir, int timeout = 10);
};
