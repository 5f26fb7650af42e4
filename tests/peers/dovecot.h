// A real Dovecot POP3 and IMAP4 server on loopback for the network tests. It runs from a folder of
// its own: its configuration, password file, maildir, runtime and log all live there, so nothing
// of the system's mail set-up is read or changed. It listens on free ports, runs as the current
// user (as root, the login and mail processes use an unprivileged account, since Dovecot refuses
// to run them as root), and is stopped and removed when the object ends.
//
// Beside the server the fixture has its own small POP3 and IMAP4 helpers over a plain socket, to
// put mail in, mark it seen and read the mailbox back, so a test can check what a client changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "peers/line_client.h"

namespace peers {

// One test message written here: its header fields as they stand in the file, and the text.
struct SampleMail {
    std::string from;     // the From: field's value
    std::string subject;  // the Subject: field's value, encoded words left as written
    std::string received; // the first Received: line's date part
    std::string text;     // the whole message, "\r\n" line ends
};

// The `index`-th sample message (from 1). Senders, subjects and dates vary with the index:
// quoted names, bare addresses, comments, encoded words in both encodings, and dates that
// grow with the index so the last message is the newest.
SampleMail MakeSampleMail(int index);

// An IMAP answer: every line received for a command and the tagged status word.
struct ImapReply {
    std::vector<std::string> lines; // untagged lines and literal lines, without line ends
    std::string status;             // "OK", "NO", "BAD", or "" when the tagged line never came
};

// Sends one tagged command ("<tag> <command>\r\n") and reads until the tagged line.
ImapReply ImapCommand(LineClient& client, std::string_view tag, std::string_view command);
// `text` as an IMAP quoted string: in double quotes, a backslash before each quote and backslash.
std::string ImapQuoted(std::string_view text);

class DovecotServer {
  public:
    DovecotServer();
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // The user's password, for a server not yet started; any text without a colon or a line
    // break.
    void SetPassword(std::string password) { password_ = std::move(password); }
    // For a server not yet started: TLS with this certificate (PEM, chain after the leaf) and
    // key, required for every login, STARTTLS on the plain ports and TLS from the first byte on
    // two more.
    void UseTls(std::filesystem::path certificate, std::filesystem::path key) {
        tlsCertificate_ = std::move(certificate);
        tlsKey_ = std::move(key);
    }

    // For a server not yet started: one login process a protocol that lasts and serves every
    // connection (Dovecot's high-performance mode) instead of one a connection, so that a TLS
    // session it gave can be resumed.
    void UseLastingLoginProcesses() { lastingLogins_ = true; }

    // Writes the configuration, starts `dovecot -F` and waits until both ports accept. False,
    // with the reason in error() (and the server's log), when it cannot.
    bool Start();
    // Stops the server and waits for it to end. Called by the destructor.
    void Stop();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }

    std::uint16_t pop3Port() const { return pop3Port_; }
    std::uint16_t imapPort() const { return imapPort_; }
    // The TLS ports, 0 without UseTls.
    std::uint16_t pop3sPort() const { return pop3sPort_; }
    std::uint16_t imapsPort() const { return imapsPort_; }
    // The mapping the program's WinSock takes from POSTLET_WINSOCK_PORTS (with UseTls also the
    // usual TLS ports 995 and 993).
    std::string WinsockPorts() const;
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    const std::filesystem::path& dir() const { return dir_; }
    // The server's log so far.
    std::string Log() const;
    // The lines of the log so far that hold every one of `parts`.
    int LogLines(std::initializer_list<std::string_view> parts) const;
    // Dovecot's processes hand their lines to a log process of its own, which writes them a
    // moment later, often after the client has already ended the session they tell of: waits
    // until at least `count` lines hold every one of `parts`, at most 30 seconds, and answers
    // how many do then.
    int AwaitLogLines(std::initializer_list<std::string_view> parts, int count) const;

    // Puts MakeSampleMail(first) .. MakeSampleMail(first + count - 1) into the mailbox, after
    // what is there, in that order. Answers false when a file cannot be written.
    bool AddSampleMails(int count);
    // Puts one message of the test's own into the mailbox named `folder` ("" for the inbox),
    // after what is there; the folder is made when it does not exist.
    bool AddMessage(std::string_view text, std::string_view folder = "");

    // Marks message `sequence` (from 1) seen through IMAP. False when the server refuses.
    bool MarkSeen(int sequence);
    // The flags of every message of a mailbox, in order, each as the server lists them
    // ("\Seen \Recent"). Read with EXAMINE, so reading changes nothing.
    std::vector<std::string> Flags(std::string_view mailbox = "INBOX");
    // The number of messages of a mailbox, from EXAMINE; -1 when the server cannot be asked.
    int MessageCount(std::string_view mailbox = "INBOX");

  private:
    bool LoginImap(LineClient& client);

    std::filesystem::path dir_;
    std::string user_ = "postlet";
    std::string password_ = "Pl-secret-7";
    std::uint16_t pop3Port_ = 0;
    std::uint16_t imapPort_ = 0;
    std::uint16_t pop3sPort_ = 0;
    std::uint16_t imapsPort_ = 0;
    std::filesystem::path tlsCertificate_;
    std::filesystem::path tlsKey_;
    bool lastingLogins_ = false;
    pid_t pid_ = -1;
    uid_t mailUid_ = 0;
    gid_t mailGid_ = 0;
    int written_ = 0;
    int nextSample_ = 1;
    std::string error_;
};

} // namespace peers
