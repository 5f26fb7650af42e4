// POSTTLS.DLL keeps its client context from one session to the next while the trust store is
// unchanged, and makes a new one as soon as the store changes. The sessions are real: the library,
// loaded as the program loads it, speaks TLS with a Dovecot started here, over a blocking socket
// that the test moves the library's bytes over.
//
// That a context is shared is seen twice over: the library's own TLSCONTEXT names the context in
// use, and the kernel's count of the bytes this process read (/proc/self/io) shows whether the
// start of a session read the trust store again. What the store holds is seen in the outcome: a
// session passes only while the server's authority is in it.
#include <windows.h>

#include "kernel/kernel_internal.h"
#include "net/tlsdll/posttls.h"
#include "peers/dovecot.h"
#include "peers/line_client.h"
#include "peers/test_certificates.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool DovecotInstalled() {
    return std::system("command -v dovecot >/dev/null 2>&1 || test -x /usr/sbin/dovecot") == 0;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `text` over the file in place, as an editor saving it does.
void Rewrite(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The bytes this process has read (files and sockets), as the kernel counts them.
long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = -1;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}

// The name under which a hashed certificate directory holds `certificate`'s authority.
std::string HashedName(const fs::path& certificate) {
    std::string command = "openssl x509 -hash -noout -in '" + certificate.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    char hash[64] = {};
    bool read = std::fgets(hash, sizeof hash, pipe) != nullptr;
    pclose(pipe);
    std::string name = read ? hash : "";
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name.empty() ? "" : name + ".0";
}

// An environment variable set for the test and put back as it was afterwards.
class ScopedVariable {
  public:
    explicit ScopedVariable(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void Set(const fs::path& value) const { setenv(name_, value.c_str(), 1); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

struct Library {
    HINSTANCE handle = 0;
    LPFN_TLSBEGIN begin = nullptr;
    LPFN_TLSEND end = nullptr;
    LPFN_TLSFEED feed = nullptr;
    LPFN_TLSDRAIN drain = nullptr;
    LPFN_TLSHANDSHAKE handshake = nullptr;
    LPFN_TLSREAD read = nullptr;
    LPFN_TLSWRITE write = nullptr;
    LPFN_TLSSHUTDOWN shutdown = nullptr;
    LPFN_TLSCONTEXT context = nullptr;
    LPFN_TLSRESUMED resumed = nullptr;
};

template <typename Function> bool Bind(HINSTANCE library, LPCSTR name, Function* function) {
    *function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *function != nullptr;
}

// What one session came to.
struct Outcome {
    std::string result;       // "" when the server's answer came through the session, else why not
    DWORD context = 0;        // the library's context during the session
    bool resumed = false;     // the session resumed one the server gave before
    long long storeBytes = 0; // read by the process while the session was begun
};

class TlsContext : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!DovecotInstalled())
            GTEST_SKIP() << "dovecot is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(ours_.Make(dir_.path() / "ours")) << ours_.error();
        ASSERT_TRUE(other_.Make(dir_.path() / "other")) << other_.error();
        server_.UseTls(ours_.Certificate(peers::CertificateKind::Good),
                       ours_.Key(peers::CertificateKind::Good));
        server_.UseLastingLoginProcesses();
        ASSERT_TRUE(server_.Start()) << server_.error() << "\n" << server_.Log();
        fs::create_directories(directory_);
        Rewrite(store_, ReadFile(ours_.Authority()));
        file_.Set(store_);
        directories_.Set(directory_);

        program_ = win16::kernel::ProgramFile();
        win16::kernel::InitModules(fs::path(POSTLET_BINARY_DIR) / "POSTLET.EXE");
        HINSTANCE handle = LoadLibrary("POSTTLS.DLL");
        ASSERT_GE(handle, HINSTANCE(32)) << "POSTTLS.DLL is not beside the program";
        tls_.handle = handle;
        ASSERT_TRUE(
            Bind(handle, "TLSBEGIN", &tls_.begin) && Bind(handle, "TLSEND", &tls_.end) &&
            Bind(handle, "TLSFEED", &tls_.feed) && Bind(handle, "TLSDRAIN", &tls_.drain) &&
            Bind(handle, "TLSHANDSHAKE", &tls_.handshake) && Bind(handle, "TLSREAD", &tls_.read) &&
            Bind(handle, "TLSWRITE", &tls_.write) && Bind(handle, "TLSSHUTDOWN", &tls_.shutdown) &&
            Bind(handle, "TLSCONTEXT", &tls_.context) && Bind(handle, "TLSRESUMED", &tls_.resumed));
    }

    void TearDown() override {
        if (tls_.handle != 0) FreeLibrary(tls_.handle);
        if (!program_.empty()) win16::kernel::InitModules(program_);
    }

    // Sends what the library has for the server; false when the socket fails.
    bool Flush(peers::LineClient& client) {
        char buffer[16384];
        for (int count; (count = tls_.drain(buffer, sizeof buffer)) > 0;)
            if (!client.Send(std::string_view(buffer, static_cast<size_t>(count)))) return false;
        return true;
    }

    // Hands the library the server's next bytes; false when none come.
    bool Take(peers::LineClient& client) {
        std::string bytes;
        if (client.ReadSome(bytes, 10s) != peers::ReadStatus::Data) return false;
        return tls_.feed(bytes.data(), static_cast<int>(bytes.size()));
    }

    // One line through the session (the server's bytes taken as they come); "" when none came.
    std::string ReadLine(peers::LineClient& client) {
        std::string line;
        char buffer[512];
        for (int round = 0; round < 20 && line.find("\r\n") == std::string::npos; ++round) {
            int count = tls_.read(buffer, sizeof buffer);
            if (count < 0) return "";
            if (count > 0)
                line.append(buffer, static_cast<size_t>(count));
            else if (!Take(client))
                return "";
        }
        return line;
    }

    // One POP3 session with `host`, over TLS from the first byte or by STARTTLS on the plain
    // port: the handshake, then the greeting (from the first byte) or the answer to QUIT.
    Outcome Session(const char* host = "127.0.0.1", bool startTls = false) {
        Outcome outcome;
        peers::LineClient client;
        std::uint16_t port = startTls ? serving_->pop3Port() : serving_->pop3sPort();
        if (!client.Connect(port)) return {"no connection"};
        if (startTls) {
            std::string line;
            if (client.ReadLine(line, 10s) != peers::ReadStatus::Data || !client.Send("STLS\r\n") ||
                client.ReadLine(line, 10s) != peers::ReadStatus::Data || !line.starts_with("+OK"))
                return {"STLS refused"};
        }
        long long before = BytesRead();
        if (!tls_.begin(host, port)) return {"no session"};
        outcome.storeBytes = BytesRead() - before;
        outcome.context = tls_.context();
        LPCSTR failure = nullptr;
        int done = 0;
        for (int round = 0; round < 20; ++round) {
            done = tls_.handshake(&failure);
            if (!Flush(client) || done != 0 || !Take(client)) break;
        }
        if (done != 1) {
            tls_.end();
            outcome.result = failure != nullptr ? failure : "the server went away";
            return outcome;
        }
        outcome.resumed = tls_.resumed();
        if (startTls && (!tls_.write("QUIT\r\n", 6) || !Flush(client))) return {"no QUIT"};
        std::string answer = ReadLine(client);
        tls_.shutdown();
        Flush(client);
        tls_.end();
        outcome.result = answer.starts_with("+OK") ? "" : "answer: " + answer;
        return outcome;
    }

    testing_support::TempDir dir_;
    peers::TestCertificates ours_;  // the server's authority
    peers::TestCertificates other_; // an authority of the same name that vouches for nothing here
    peers::DovecotServer server_;
    peers::DovecotServer* serving_ = &server_; // the server the sessions are held with
    fs::path store_ = dir_.path() / "store.pem";
    fs::path directory_ = dir_.path() / "hashed";
    ScopedVariable file_{"SSL_CERT_FILE"};
    ScopedVariable directories_{"SSL_CERT_DIR"};
    fs::path program_;
    Library tls_;
};

// Sessions one after another share the context while nothing changes: the trust store is read
// for the first only, and each passes.
TEST_F(TlsContext, SessionsShareOneContextWhileTheStoreIsUnchanged) {
    auto storeSize = static_cast<long long>(fs::file_size(store_));
    EXPECT_EQ(tls_.context(), 0u);
    Outcome first = Session();
    EXPECT_EQ(first.result, "");
    EXPECT_NE(first.context, 0u);
    EXPECT_GE(first.storeBytes, storeSize);
    for (int i = 0; i < 2; ++i) {
        Outcome next = Session();
        EXPECT_EQ(next.result, "");
        EXPECT_EQ(next.context, first.context);
        EXPECT_LT(next.storeBytes, storeSize);
    }
}

// Each change of the trust store between two sessions makes a new context and counts at once:
// the authority taken out of the file, put back, the variables naming other places, and the
// authority added to or removed from the certificate directory.
TEST_F(TlsContext, AChangedTrustStoreCountsAtTheNextSession) {
    const std::string ourAuthority = ReadFile(ours_.Authority());
    const std::string otherAuthority = ReadFile(other_.Authority());
    const fs::path otherStore = dir_.path() / "other-store.pem";
    const fs::path hashed = directory_ / HashedName(ours_.Authority());
    ASSERT_NE(hashed.filename(), ".0");
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* result;
        bool newContext;
    };
    const Step steps[] = {
        {"the store as it was", [] {}, "", true},
        {"nothing changed", [] {}, "", false},
        {"our authority removed from the file", [&] { Rewrite(store_, otherAuthority); },
         "Certificate not trusted", true},
        {"our authority added to the file", [&] { Rewrite(store_, otherAuthority + ourAuthority); },
         "", true},
        {"SSL_CERT_FILE names another file",
         [&] {
             Rewrite(otherStore, otherAuthority);
             file_.Set(otherStore);
         },
         "Certificate not trusted", true},
        {"SSL_CERT_FILE names the first again", [&] { file_.Set(store_); }, "", true},
        {"the file gone", [&] { fs::remove(store_); }, "Certificate not trusted", true},
        {"our authority added to the directory", [&] { Rewrite(hashed, ourAuthority); }, "", true},
        {"nothing changed again", [] {}, "", false},
        {"our authority removed from the directory", [&] { fs::remove(hashed); },
         "Certificate not trusted", true},
        {"SSL_CERT_DIR names another directory",
         [&] {
             fs::create_directories(dir_.path() / "more");
             Rewrite(dir_.path() / "more" / hashed.filename(), ourAuthority);
             directories_.Set(directory_.string() + ":" + (dir_.path() / "more").string());
         },
         "", true},
    };
    DWORD last = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        Outcome outcome = Session();
        EXPECT_EQ(outcome.result, step.result);
        EXPECT_NE(outcome.context, 0u);
        EXPECT_EQ(outcome.context != last, step.newContext);
        last = outcome.context;
    }
}

// A session resumes the one its host and port gave before, so a poll after the first skips the
// certificate's checks, which the first made; another host or port, or a changed trust store,
// never resumes a session (each then checks the certificate anew and passes on its own).
TEST_F(TlsContext, ASessionResumesOnlyForItsHostAndPortAndTrustStore) {
    struct Step {
        const char* name;
        const char* host;
        bool startTls;
        std::function<void()> change;
        bool resumed;
    };
    const Step steps[] = {
        {"the first session", "127.0.0.1", false, [] {}, false},
        {"the same host and port", "127.0.0.1", false, [] {}, true},
        {"and again", "127.0.0.1", false, [] {}, true},
        {"the host by name", "localhost", false, [] {}, false},
        {"the host by name again", "localhost", false, [] {}, true},
        {"the address again", "127.0.0.1", false, [] {}, true},
        {"STARTTLS on the plain port", "127.0.0.1", true, [] {}, false},
        {"the trust store written anew", "127.0.0.1", false,
         [&] { Rewrite(store_, ReadFile(ours_.Authority()) + ReadFile(other_.Authority())); },
         false},
        {"the same host and port after that", "127.0.0.1", false, [] {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        Outcome outcome = Session(step.host, step.startTls);
        EXPECT_EQ(outcome.result, "");
        EXPECT_EQ(outcome.resumed, step.resumed);
    }
}

// A kept session is not offered once its server's certificate has expired, although the server
// would resume it: the poll then makes a full handshake, which fails as expired, as it would have
// without the session. The certificate, signed by our authority with `openssl ca`, ends a few
// seconds after the first session.
TEST_F(TlsContext, ASessionWhoseCertificateExpiredSinceIsNotResumed) {
    const fs::path folder = dir_.path() / "short";
    fs::create_directories(folder);
    Rewrite(folder / "index.txt", "");
    Rewrite(folder / "serial", "1000\n");
    Rewrite(folder / "ca.cnf", "[ca]\ndefault_ca = test\n[test]\ndatabase = index.txt\n"
                               "serial = serial\nnew_certs_dir = .\ndefault_md = sha256\n"
                               "policy = any\ncopy_extensions = copy\nunique_subject = no\n"
                               "[any]\ncommonName = supplied\n");
    auto stamp = [](std::chrono::system_clock::time_point when) {
        std::time_t seconds = std::chrono::system_clock::to_time_t(when);
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%y%m%d%H%M%SZ", &utc);
        return std::string(text);
    };
    const auto ends = std::chrono::system_clock::now() + 8s;
    const fs::path authority = ours_.Authority();
    const std::string command =
        "cd '" + folder.string() +
        "' && openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
        " -keyout short.key -out short.csr -subj /CN=short -addext subjectAltName=IP:127.0.0.1"
        " >openssl.log 2>&1 && openssl ca -batch -config ca.cnf -cert '" +
        authority.string() + "' -keyfile '" + (authority.parent_path() / "ca.key").string() +
        "' -in short.csr -out short.pem -startdate " +
        stamp(std::chrono::system_clock::now() - 1h) + " -enddate " + stamp(ends) +
        " >>openssl.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(folder / "openssl.log");
    peers::DovecotServer expiring;
    expiring.UseTls(folder / "short.pem", folder / "short.key");
    expiring.UseLastingLoginProcesses();
    ASSERT_TRUE(expiring.Start()) << expiring.error() << "\n" << expiring.Log();
    serving_ = &expiring;
    Outcome first = Session();
    ASSERT_EQ(first.result, "") << "the certificate expired before the first session";
    Outcome second = Session();
    EXPECT_EQ(second.result, "");
    EXPECT_TRUE(second.resumed);
    std::this_thread::sleep_until(ends + 2s);
    Outcome expired = Session();
    EXPECT_EQ(expired.result, "Certificate expired");
    EXPECT_FALSE(expired.resumed);
    serving_ = &server_;
}

} // namespace
