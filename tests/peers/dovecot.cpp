// The Dovecot fixture: the server's own folder and configuration, the child process, the sample
// mail, and the small IMAP helper used to change and read the mailbox.
#include "peers/dovecot.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace peers {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each three bytes become four digits of six bits: "Man" is 0x4D616E, which splits into 19, 22, 5
// and 46 and gives "TWFu".
std::string Base64(std::string_view bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // The sum on the left keeps inputs shorter than two bytes right; size() - 2 would wrap around
    // to a huge number.
    for (; i + 2 < bytes.size(); i += 3) {
        // Where char is signed, a byte such as 0xC3 would be negative and set the bits of its
        // neighbours, hence the casts to unsigned char.
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    // One byte left over gives two digits and "==", two give three digits and "=": "M" becomes
    // "TQ==" and "Ma" becomes "TWE=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// 0 = Sunday.
int DayOfWeek(int year, int month, int day) {
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day falls at the end of the
    // counted year. 1 January 2026 gives 2025 + 506 - 20 + 5 + 0 + 1 = 2517, and 2517 % 7 is 4, a
    // Thursday.
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

std::string Format(const char* pattern, auto... values) {
    // Text beyond 511 characters is cut off, so this suits short header lines and not whole
    // messages.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

// A date in 2026, `minutes` after 1 January 00:00; months are taken as 28 days long so every
// date exists and later minutes give later dates.
std::string MailDateText(long minutes, bool withWeekday) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    long days = minutes / 1440;
    // Twelve months of 28 days make 336 days; from there the month starts again at January of the
    // same year, so dates grow only below 483840 minutes.
    int month = static_cast<int>(days / 28 % 12) + 1;
    int day = static_cast<int>(days % 28) + 1;
    int hour = static_cast<int>(minutes / 60 % 24);
    int minute = static_cast<int>(minutes % 60);
    // The seconds are derived from the minutes to vary them: 607 minutes is 10:07 on the first
    // day, and 607 * 7 % 60 is 49, so the text is "1 Jan 2026 10:07:49 +0000".
    std::string text = Format("%d %s 2026 %02d:%02d:%02d +0000", day, months[month - 1], hour,
                              minute, static_cast<int>(minutes * 7 % 60));
    if (withWeekday) text = std::string(weekdays[DayOfWeek(2026, month, day)]) + ", " + text;
    return text;
}

bool PortAccepts(std::uint16_t port) {
    LineClient probe;
    return probe.Connect(port);
}

// `count` distinct free loopback ports, held open together while they are chosen.
bool PickPorts(std::uint16_t* ports, int count) {
    // -1 marks a socket that was never opened, so the closing loop can pass over it when an early
    // failure ends the choice.
    std::vector<int> fds(static_cast<size_t>(count), -1);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        int& fd = fds[static_cast<size_t>(i)];
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, which asks the kernel to choose a free one;
        // getsockname then tells which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        ports[i] = ok ? ntohs(address.sin_port) : 0;
    }
    // Closing waits until every port is chosen, since a port released earlier could be handed out
    // a second time. From here on another process may take one, which is why Start makes several
    // attempts.
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    return ok;
}

std::string FindDovecot() {
    // The sbin folders come first because an ordinary user's PATH often leaves them out.
    for (const char* candidate : {"/usr/sbin/dovecot", "/usr/local/sbin/dovecot"})
        if (::access(candidate, X_OK) == 0) return candidate;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream folders(path);
        std::string folder;
        while (std::getline(folders, folder, ':')) {
            std::string candidate = folder + "/dovecot";
            // An empty PATH entry is passed over; it would otherwise turn into "/dovecot" in the
            // root folder.
            if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return "";
}

bool WriteFile(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // The stream buffers, so a full disk may show only at the flush; its state is therefore read
    // after that.
    return static_cast<bool>(out.flush());
}

// A file that does not exist reads as empty text, so the log can be asked for before the server
// has written one.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

SampleMail MakeSampleMail(int index) {
    static const char* const senders[] = {
        "\"Ann Example\" <ann@example.org>",
        "bob@example.net",
        "carol@example.com (Carol Sample)",
        "=?ISO-8859-1?Q?J=F6rg_M=FCller?= <joerg@example.de>",
        "Dave Tester <dave.tester@example.org>",
        "<eve@example.com>",
    };
    SampleMail mail;
    // Indexes start at 1; 0 would give -1 here and read before the array. With six senders and
    // four subject forms the pairing repeats after twelve messages, while the number in the
    // subject still tells them apart.
    mail.from = senders[(index - 1) % 6];
    switch ((index - 1) % 4) {
    case 0: mail.subject = Format("Meeting notes %d", index); break;
    case 1:
        // The literal is split after \x9F because a hex escape takes in every hex digit that
        // follows, and the "e" of the next word is one.
        mail.subject = "=?UTF-8?B?" +
                       Base64(Format("Gr\xC3\xBC\xC3\x9F"
                                     "e aus K\xC3\xB6ln %d",
                                     index)) +
                       "?=";
        break;
    case 2: mail.subject = Format("=?ISO-8859-1?Q?Caf=E9_order_no=2E_%d?=", index); break;
    default: mail.subject = Format("Re: [team] Weekly report %d", index); break;
    }
    // Messages lie seven minutes apart, and each is written five and relayed two minutes before it
    // is received. The first has 602, 605 and 607, so even its earliest date is later than minute
    // 600, and no two messages overlap.
    long minutes = 600L + index * 7L;
    // Every third message has a date without the weekday, a form that mail headers allow and a
    // parser has to accept.
    mail.received = MailDateText(minutes, index % 3 != 0);
    std::string relayed = MailDateText(minutes - 2, true);
    std::string written = MailDateText(minutes - 5, true);
    mail.text = Format("Return-Path: <sender%d@example.net>\r\n", index);
    // The remainder keeps the last part of the address between 1 and 250 for any index from 1.
    mail.text += Format("Received: from relay.example.net (relay.example.net [192.0.2.%d])\r\n"
                        "\tby mx.example.org with ESMTP id M%05d;\r\n",
                        index % 250 + 1, index);
    // The leading tab makes this a continuation of the Received field above, so a reader has to
    // unfold the header to find the date.
    mail.text += "\t" + mail.received + "\r\n";
    mail.text += "Received: from client.example.net by relay.example.net; " + relayed + "\r\n";
    mail.text += "From: " + mail.from + "\r\n";
    mail.text += "To: Postlet Tester <postlet@example.org>\r\n";
    mail.text += "Subject: " + mail.subject + "\r\n";
    mail.text += "Date: " + written + "\r\n";
    mail.text += Format("Message-ID: <sample.%d@example.net>\r\n", index);
    mail.text += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n";
    // The line that starts with a dot makes a POP3 server double that dot on the wire, and the
    // client has to take it off again.
    mail.text += Format("Hello,\r\n\r\nthis is sample message %d.\r\n"
                        ".A line that begins with a dot.\r\n\r\nRegards\r\n",
                        index);
    return mail;
}

ImapReply ImapCommand(LineClient& client, std::string_view tag, std::string_view command) {
    // The status starts empty and is filled only from the tagged line, so a failed send and a
    // connection that falls silent look the same to the caller. Lines read before the silence are
    // kept.
    ImapReply reply;
    std::string request = std::string(tag) + " " + std::string(command) + "\r\n";
    if (!client.Send(request)) return reply;
    // The space belongs to the prefix: without it, tag "f1" would also match a line tagged "f10".
    std::string prefix = std::string(tag) + " ";
    std::string line;
    while (client.ReadLine(line, 10s) == ReadStatus::Data) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            std::string rest = line.substr(prefix.size());
            // From "f1 OK Logged in" this keeps "OK"; a line without a second space is taken
            // whole.
            reply.status = rest.substr(0, rest.find(' '));
            reply.lines.push_back(line);
            return reply;
        }
        reply.lines.push_back(line);
    }
    return reply;
}

std::string ImapQuoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

DovecotServer::DovecotServer() {
    // mkdtemp replaces the X characters in place, so the text has to be a modifiable string, and
    // it holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "postlet-dovecot-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot create a temporary folder";
        return;
    }
    dir_ = pattern;
    mailUid_ = ::geteuid();
    mailGid_ = ::getegid();
    if (mailUid_ == 0) {
        // Dovecot runs neither its login processes nor mail access as root: both use an
        // unprivileged account, which must be able to reach the folder.
        for (const char* name : {"nobody", "dovenull"}) {
            if (const passwd* account = ::getpwnam(name)) {
                mailUid_ = account->pw_uid;
                mailGid_ = account->pw_gid;
                break;
            }
        }
        ::chmod(dir_.c_str(), 0755);
    }
    std::error_code ignored;
    for (const char* sub : {"mail", "mail/cur", "mail/new", "mail/tmp", "run", "state"})
        fs::create_directories(dir_ / sub, ignored);
    // Only root can give files away, and only root needs to: for an ordinary user the mail account
    // is the user itself, who already owns the folders.
    if (::geteuid() == 0) {
        for (const char* sub : {"mail", "mail/cur", "mail/new", "mail/tmp"})
            if (::chown((dir_ / sub).c_str(), mailUid_, mailGid_) != 0)
                error_ = "cannot hand the maildir to the mail account";
    }
}

DovecotServer::~DovecotServer() {
    // The server has to be gone before its folder is removed, as it would go on writing there.
    Stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
}

std::string DovecotServer::WinsockPorts() const {
    // Pairs the usual port with the one in use, such as "110=40001,143=40002".
    std::string ports = "110=" + std::to_string(pop3Port_) + ",143=" + std::to_string(imapPort_);
    if (!tlsCertificate_.empty())
        ports += ",995=" + std::to_string(pop3sPort_) + ",993=" + std::to_string(imapsPort_);
    return ports;
}

std::string DovecotServer::Log() const {
    // The second file holds what the process wrote on its standard output and error, which is
    // where complaints from before the log is opened end up.
    return ReadFile(dir_ / "dovecot.log") + ReadFile(dir_ / "dovecot.out");
}

int DovecotServer::LogLines(std::initializer_list<std::string_view> parts) const {
    int count = 0;
    std::istringstream log(Log());
    for (std::string line; std::getline(log, line);) {
        bool all = true;
        // The parts may stand in any order within the line, and an empty list matches every line.
        for (std::string_view part : parts) all = all && line.find(part) != std::string::npos;
        if (all) ++count;
    }
    return count;
}

int DovecotServer::AwaitLogLines(std::initializer_list<std::string_view> parts, int count) const {
    auto end = std::chrono::steady_clock::now() + 30s;
    int found = LogLines(parts);
    while (found < count && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(50ms);
        found = LogLines(parts);
    }
    // After a timeout this is smaller than `count`, so the caller has to compare the two.
    return found;
}

bool DovecotServer::Start() {
    if (running()) return true;
    // A problem recorded by the constructor ends the start here, with its reason still in error().
    if (dir_.empty() || !error_.empty()) return false;
    std::string binary = FindDovecot();
    if (binary.empty()) {
        error_ = "dovecot is not installed (scripts/setup.sh installs it)";
        return false;
    }
    const passwd* self = ::getpwuid(::geteuid());
    const group* selfGroup = ::getgrgid(::getegid());
    const passwd* mailAccount = ::getpwuid(mailUid_);
    if (self == nullptr || selfGroup == nullptr || mailAccount == nullptr) {
        error_ = "the current user or group has no name";
        return false;
    }
    std::string internalUser = self->pw_name;
    std::string internalGroup = selfGroup->gr_name;
    std::string loginUser = mailAccount->pw_name;

    // Written anew at each start, so a password set beforehand takes effect. A colon separates the
    // fields of this file, which is why the password may not hold one.
    if (!WriteFile(dir_ / "passwd", user_ + ":{PLAIN}" + password_ + "\n")) {
        error_ = "cannot write the password file";
        return false;
    }
    // Each attempt chooses new ports and writes the configuration again, because the ports are
    // part of it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Without TLS the last two stay 0, and a listener with port 0 is one that Dovecot does not
        // open.
        std::uint16_t ports[4] = {0, 0, 0, 0};
        bool tls = !tlsCertificate_.empty();
        if (PickPorts(ports, tls ? 4 : 2)) {
            pop3Port_ = ports[0];
            imapPort_ = ports[1];
            pop3sPort_ = ports[2];
            imapsPort_ = ports[3];
        } else {
            error_ = "no free loopback port";
            return false;
        }
        std::string d = dir_.string();
        std::string conf;
        conf += "protocols = pop3 imap\n";
        conf += "listen = 127.0.0.1\n";
        conf += "base_dir = " + d + "/run\n";
        conf += "state_dir = " + d + "/state\n";
        conf += "log_path = " + d + "/dovecot.log\n";
        // With a certificate, nothing but a secured connection may log in; loopback counts as
        // secured to Dovecot, so a plain login from the tests still works beside TLS.
        if (tls)
            conf += "ssl = required\nssl_cert = <" + tlsCertificate_.string() + "\nssl_key = <" +
                    tlsKey_.string() + "\nssl_min_protocol = TLSv1.2\n";
        else
            conf += "ssl = no\n";
        conf += "disable_plaintext_auth = no\n";
        conf += "auth_mechanisms = plain login\n";
        // Without this Dovecot holds back the answer to a failed login, which would slow every
        // test of a wrong password.
        conf += "auth_failure_delay = 0\n";
        conf += "login_trusted_networks = 127.0.0.0/8\n";
        conf += "default_internal_user = " + internalUser + "\n";
        conf += "default_internal_group = " + internalGroup + "\n";
        conf += "default_login_user = " + loginUser + "\n";
        // Dovecot refuses mail access for ids below these limits, and its defaults could shut out
        // the account used here.
        conf += "first_valid_uid = " + std::to_string(mailUid_) + "\n";
        conf += "first_valid_gid = " + std::to_string(mailGid_) + "\n";
        conf += "mail_location = maildir:" + d + "/mail\n";
        conf += "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " + d +
                "/passwd\n}\n";
        // A static userdb gives every user the same ids and home, so the mail account needs no
        // entry of its own.
        conf += "userdb {\n  driver = static\n  args = uid=" + std::to_string(mailUid_) +
                " gid=" + std::to_string(mailGid_) + " home=" + d + "/mail\n}\n";
        // One lasting login process a protocol serves every connection, so the TLS sessions it
        // gives can be resumed (a process a connection knows none of its predecessors' keys).
        const std::string lasting =
            lastingLogins_ ? "  service_count = 0\n  process_min_avail = 1\n" : "";
        // The empty chroot matters for an ordinary user: login processes are otherwise confined to
        // a folder, and only root can do that. The anvil service below needs the same.
        conf += "service imap-login {\n  chroot =\n" + lasting +
                "  inet_listener imap {\n    address = "
                "127.0.0.1\n    port = " +
                std::to_string(imapPort_) +
                "\n  }\n  inet_listener imaps {\n    address = 127.0.0.1\n    port = " +
                std::to_string(imapsPort_) + "\n  }\n}\n";
        conf += "service pop3-login {\n  chroot =\n" + lasting +
                "  inet_listener pop3 {\n    address = "
                "127.0.0.1\n    port = " +
                std::to_string(pop3Port_) +
                "\n  }\n  inet_listener pop3s {\n    address = 127.0.0.1\n    port = " +
                std::to_string(pop3sPort_) + "\n  }\n}\n";
        conf += "service anvil {\n  chroot =\n}\n";
        // This worker runs as root by default, which a server started by an ordinary user cannot
        // provide.
        conf += "service auth-worker {\n  user = $default_internal_user\n}\n";
        if (!WriteFile(dir_ / "dovecot.conf", conf)) {
            error_ = "cannot write dovecot.conf";
            return false;
        }

        std::string confPath = d + "/dovecot.conf";
        std::string outPath = d + "/dovecot.out";
        // -F keeps the server in the foreground, so the forked child is the server itself and its
        // pid serves for waiting and for signals. A daemon would detach and leave that pid
        // useless.
        std::vector<char*> argv = {binary.data(), const_cast<char*>("-F"), const_cast<char*>("-c"),
                                   confPath.data(), nullptr};
        // Close-on-exec drops this descriptor at the exec, while the copies made by dup2 do not
        // inherit the flag and stay open as the server's output.
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        pid_t parent = ::getpid();
        pid_t child = ::fork();
        if (child == 0) {
            // The server must not outlive a test process that dies.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // Covers a parent that died before the death signal was set, for which no signal would
            // come.
            if (::getppid() != parent) ::_exit(126);
            ::dup2(nothing, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            if (::chdir(d.c_str()) != 0) ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (out >= 0) ::close(out);
        if (nothing >= 0) ::close(nothing);
        if (child < 0) {
            error_ = std::string("cannot start dovecot: ") + std::strerror(errno);
            return false;
        }
        pid_ = child;

        auto deadline = std::chrono::steady_clock::now() + 20s;
        bool died = false;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // Looking for an ended child first stops the wait at once on a bad configuration
            // instead of after 20 seconds. The call also reaps the child, so the pid is forgotten
            // and never signalled later.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                died = true;
                pid_ = -1;
                break;
            }
            // Every port in use has to accept, since the listeners need not open at the same
            // moment and a test may turn to any of them first.
            if (PortAccepts(pop3Port_) && PortAccepts(imapPort_) &&
                (!tls || (PortAccepts(pop3sPort_) && PortAccepts(imapsPort_))))
                return true;
            std::this_thread::sleep_for(20ms);
        }
        // A server that lives but does not listen is not tried again. It is stopped before the log
        // is read, so that the message includes its last lines.
        if (!died) {
            Stop();
            error_ = "dovecot did not open its ports in time:\n" + Log();
            return false;
        }
        error_ = "dovecot ended at start:\n" + Log();
        // A port taken by someone else between choosing and binding is worth another try.
        if (Log().find("Address already in use") == std::string::npos) return false;
    }
    // Reached when the last attempt also ended over a taken port; error() then holds that
    // attempt's log.
    return false;
}

void DovecotServer::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    // The result is 0 only while the child still runs. Once it has ended, the same call reaps it
    // and the loop is over.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
}

bool DovecotServer::AddMessage(std::string_view text, std::string_view folder) {
    // A folder of the maildir is a maildir of its own beside the inbox's, its name after a dot.
    fs::path box = dir_ / "mail";
    if (!folder.empty()) {
        box /= "." + std::string(folder);
        // The empty name stands for the folder itself, so that it is handed to the mail account
        // like its three subfolders. "Sent" gives mail/.Sent, mail/.Sent/cur and so on; folders
        // that already exist are no error.
        for (const char* sub : {"", "cur", "new", "tmp"}) {
            std::error_code failed;
            fs::create_directories(box / sub, failed);
            if (failed) return false;
            if (::geteuid() == 0 && ::chown((box / sub).c_str(), mailUid_, mailGid_) != 0)
                return false;
        }
    }
    // Delivered as a mail server would: written into tmp/, then moved into new/. The names
    // carry a growing time stamp, so the server numbers the messages in the order added.
    ++written_;
    // The first message gets a name starting with "1700000001.M1P". The counter also grows when a
    // write fails, so no name is used twice by this object.
    std::string name = std::to_string(1700000000 + written_) + ".M" + std::to_string(written_) +
                       "P" + std::to_string(::getpid()) + ".postlet";
    fs::path temporary = box / "tmp" / name;
    if (!WriteFile(temporary, text)) return false;
    // The owner is changed before the move, or the server could find a file in new/ that it may
    // not read.
    if (::geteuid() == 0 && ::chown(temporary.c_str(), mailUid_, mailGid_) != 0) return false;
    std::error_code failed;
    // A rename within one file system happens in one step, so the server sees either no message or
    // a whole one.
    fs::rename(temporary, box / "new" / name, failed);
    return !failed;
}

bool DovecotServer::AddSampleMails(int count) {
    for (int i = 0; i < count; ++i)
        if (!AddMessage(MakeSampleMail(nextSample_++).text)) return false;
    return true;
}

bool DovecotServer::LoginImap(LineClient& client) {
    std::string greeting;
    // The greeting comes unasked and has to be read first, or it would appear among the lines of
    // the LOGIN reply. On success the client stays logged in, and the callers carry on with tag
    // f2.
    if (!client.Connect(imapPort_) || client.ReadLine(greeting, 10s) != ReadStatus::Data)
        return false;
    return ImapCommand(client, "f1", "LOGIN " + ImapQuoted(user_) + " " + ImapQuoted(password_))
               .status == "OK";
}

bool DovecotServer::MarkSeen(int sequence) {
    LineClient client;
    if (!LoginImap(client)) return false;
    // SELECT is needed here because EXAMINE opens the mailbox read-only and STORE would be
    // refused. If it fails, STORE is not sent, but the session is still logged out.
    bool ok = ImapCommand(client, "f2", "SELECT INBOX").status == "OK" &&
              ImapCommand(client, "f3", "STORE " + std::to_string(sequence) + " +FLAGS (\\Seen)")
                      .status == "OK";
    ImapCommand(client, "f4", "LOGOUT");
    return ok;
}

int DovecotServer::MessageCount(std::string_view mailbox) {
    LineClient client;
    if (!LoginImap(client)) return -1;
    ImapReply reply = ImapCommand(client, "f2", "EXAMINE " + ImapQuoted(mailbox));
    ImapCommand(client, "f3", "LOGOUT");
    if (reply.status != "OK") return -1;
    for (const std::string& line : reply.lines) {
        int count = 0;
        char word[16] = {};
        // "* 12 EXISTS" gives 12 and the matching word. "* 0 RECENT" has the same shape but
        // another word, and "* FLAGS (...)" fails at the number. The width 15 leaves room for the
        // closing zero.
        if (std::sscanf(line.c_str(), "* %d %15s", &count, word) == 2 &&
            std::strcmp(word, "EXISTS") == 0)
            return count;
    }
    return -1;
}

std::vector<std::string> DovecotServer::Flags(std::string_view mailbox) {
    std::vector<std::string> flags;
    LineClient client;
    if (!LoginImap(client)) return flags;
    ImapReply opened = ImapCommand(client, "f2", "EXAMINE " + ImapQuoted(mailbox));
    // In an empty mailbox 1:* names no message, so FETCH is left out and the list stays empty,
    // just as after a refused EXAMINE.
    bool any = opened.status == "OK";
    for (const std::string& line : opened.lines)
        if (line == "* 0 EXISTS") any = false;
    if (any) {
        ImapReply reply = ImapCommand(client, "f3", "FETCH 1:* (FLAGS)");
        for (const std::string& line : reply.lines) {
            int sequence = 0;
            std::size_t open = line.find("FLAGS (");
            // The search starts at the flag list, so a parenthesis earlier in the line cannot be
            // taken for its end.
            std::size_t close = line.find(')', open == std::string::npos ? 0 : open);
            // sscanf reports 1 as soon as the number is read, even when the word after it is not
            // FETCH, so a line such as "* 3 EXISTS" is dropped by the missing flag list.
            if (std::sscanf(line.c_str(), "* %d FETCH", &sequence) != 1 || sequence < 1 ||
                open == std::string::npos || close == std::string::npos)
                continue;
            // The list grows to the highest number seen, so replies may come in any order; a
            // message without a reply keeps an empty text.
            if (flags.size() < static_cast<std::size_t>(sequence))
                flags.resize(static_cast<std::size_t>(sequence));
            // "FLAGS (" is seven characters long. "* 2 FETCH (FLAGS (\Seen \Recent))" therefore
            // stores "\Seen \Recent" at index 1.
            flags[static_cast<std::size_t>(sequence) - 1] = line.substr(open + 7, close - open - 7);
        }
    }
    ImapCommand(client, "f4", "LOGOUT");
    return flags;
}

} // namespace peers
