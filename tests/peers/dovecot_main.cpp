// postlet-test-dovecot [COUNT]: starts the tests' Dovecot with COUNT sample messages (default
// 10), prints where it listens, the port mapping for the program's WinSock and the configuration
// keys that poll it, and runs until its standard input ends or it is interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "app/configfile.h"
#include "peers/dovecot.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    long count = argc > 1 ? std::strtol(argv[1], &end, 10) : 10;
    if (argc > 2 || (argc > 1 && (*end != '\0' || count < 0 || count > 100000))) {
        std::fprintf(stderr, "usage: postlet-test-dovecot [COUNT]   (0 to 100000 messages)\n");
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    peers::DovecotServer server;
    if (!server.AddSampleMails(static_cast<int>(count)) || !server.Start()) {
        std::fprintf(stderr, "postlet-test-dovecot: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("pop3=%u imap=%u user=%s password=%s messages=%ld\n", server.pop3Port(),
                server.imapPort(), server.user().c_str(), server.password().c_str(), count);
    std::printf("POSTLET_WINSOCK_PORTS=%s\n", server.WinsockPorts().c_str());
    char stored[96] = "";
    EncodePassword(server.password().c_str(), stored, sizeof stored);
    std::printf("POSTLET.INI: [Postlet] MessageSource=5 (POP3) or 6 (IMAP4) MailHost=127.0.0.1 "
                "Login=%s Password=%s\n",
                server.user().c_str(), stored);
    std::fflush(stdout);

    while (!stopRequested) {
        pollfd input{0, POLLIN, 0};
        int ready = ::poll(&input, 1, 200);
        if (ready > 0) {
            char byte;
            if (::read(0, &byte, 1) <= 0) break;
        }
    }
    return 0;
}
