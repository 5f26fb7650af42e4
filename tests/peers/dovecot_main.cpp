// postlet-test-dovecot [--tls] [COUNT]: starts the tests' Dovecot with COUNT sample messages
// (default 10), prints where it listens, the port mapping for the program's WinSock and the
// configuration keys that poll it, and runs until its standard input ends or it is interrupted.
// With --tls the server requires TLS for every login (STARTTLS on the plain ports, TLS from the
// first byte on two more) with a certificate for localhost and 127.0.0.1 signed by an authority
// made for this run; the authority's certificate, for a client's SSL_CERT_FILE or cafile, is
// printed too and goes with the server.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "app/configfile.h"
#include "peers/dovecot.h"
#include "peers/test_certificates.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv) {
    bool tls = argc > 1 && std::strcmp(argv[1], "--tls") == 0;
    int first = tls ? 2 : 1;
    char* end = nullptr;
    long count = argc > first ? std::strtol(argv[first], &end, 10) : 10;
    if (argc > first + 1 ||
        (argc > first && (end == argv[first] || *end != '\0' || count < 0 || count > 100000))) {
        std::fprintf(stderr,
                     "usage: postlet-test-dovecot [--tls] [COUNT]   (0 to 100000 messages)\n");
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    peers::DovecotServer server;
    peers::TestCertificates certificates;
    if (tls) {
        // Beside the server's files, so that they go with it.
        if (!certificates.Make(server.dir() / "certificates")) {
            std::fprintf(stderr, "postlet-test-dovecot: %s\n", certificates.error().c_str());
            return 1;
        }
        server.UseTls(certificates.Certificate(peers::CertificateKind::Good),
                      certificates.Key(peers::CertificateKind::Good));
    }
    if (!server.AddSampleMails(static_cast<int>(count)) || !server.Start()) {
        std::fprintf(stderr, "postlet-test-dovecot: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("pop3=%u imap=%u", server.pop3Port(), server.imapPort());
    if (tls) std::printf(" pop3s=%u imaps=%u", server.pop3sPort(), server.imapsPort());
    std::printf(" user=%s password=%s messages=%ld\n", server.user().c_str(),
                server.password().c_str(), count);
    std::printf("POSTLET_WINSOCK_PORTS=%s\n", server.WinsockPorts().c_str());
    char stored[96] = "";
    EncodePassword(server.password().c_str(), stored, sizeof stored);
    std::printf("POSTLET.INI: [Postlet] MessageSource=5 (POP3) or 6 (IMAP4) MailHost=127.0.0.1 "
                "Login=%s Password=%s\n",
                server.user().c_str(), stored);
    if (tls)
        std::printf("TLS: Security=2 (TLS on 995 and 993) or 1 (STARTTLS) with SSL_CERT_FILE=%s\n",
                    certificates.Authority().c_str());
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
