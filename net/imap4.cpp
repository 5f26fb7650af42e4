// The IMAP4 client. The tagged answer of the last command is looked for at a line start in the
// current read and in a window of the last 80 bytes received on the connection, so that a status
// line split between reads is still found; everything else is judged on the bytes of the current
// read alone. The login, the password and the mailbox name go out as quoted strings.
#include "net/imap4.h"

#include "common/buffers.h"
#include "common/errorbox.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/headerlist.h"
#include "net/headerbuffer.h"
#include "net/transport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

IMAPCLIENT ImapClient = {};

namespace {

enum { StatusNone, StatusOk, StatusNo, StatusBad };

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first occurrence of `text` in the `length` bytes at `bytes`, exact or with ASCII case
// ignored; -1 when absent.
int FindBytes(LPCSTR bytes, int length, LPCSTR text, BOOL ignoreCase) {
    int n = static_cast<int>(std::strlen(text));
    for (int at = 0; at + n <= length; ++at) {
        int i = 0;
        while (i < n && (ignoreCase ? LowerAscii(bytes[at + i]) == LowerAscii(text[i])
                                    : bytes[at + i] == text[i]))
            ++i;
        if (i == n) return at;
    }
    return -1;
}

void FillWindow() {
    int received = NetPoll.received;
    char* window = ImapClient.window;
    if (received >= IMAP_WINDOW_SIZE) {
        std::memcpy(window, SocketBuffer + received - IMAP_WINDOW_SIZE, IMAP_WINDOW_SIZE);
        ImapClient.windowFill = IMAP_WINDOW_SIZE;
    } else if (ImapClient.windowFill + received <= IMAP_WINDOW_SIZE) {
        std::memcpy(window + ImapClient.windowFill, SocketBuffer, received);
        ImapClient.windowFill = static_cast<int16_t>(ImapClient.windowFill + received);
    } else {
        int keep = IMAP_WINDOW_SIZE - received;
        std::memmove(window, window + ImapClient.windowFill - keep, keep);
        std::memcpy(window + keep, SocketBuffer, received);
        ImapClient.windowFill = IMAP_WINDOW_SIZE;
    }
}

// The status word ("OK", "NO" or "BAD") that follows `tag` and one blank at `at` in `bytes`.
int StatusAfterTag(LPCSTR bytes, int length, int at, int tagLength) {
    int word = at + tagLength + 1;
    int left = length - word;
    if (left <= 0) return StatusNone;
    LPCSTR text = bytes + word;
    if (left >= 3 && FindBytes(text, 3, "BAD", TRUE) == 0) return StatusBad;
    if (left >= 2 && FindBytes(text, 2, "OK", TRUE) == 0) return StatusOk;
    if (left >= 2 && FindBytes(text, 2, "NO", TRUE) == 0) return StatusNo;
    return StatusNone;
}

int TaggedStatus() {
    char tag[16];
    std::snprintf(tag, sizeof tag, "A%04d", ImapClient.tag);
    int tagLength = static_cast<int>(std::strlen(tag));
    // The tagged line as a whole in this read: a server may put a long text on it (Dovecot lists
    // its capabilities after a login), which pushes the tag out of the last 80 bytes. Only a tag
    // at the start of a line counts here, so that the text of a header cannot pass for it.
    int received = NetPoll.received;
    for (int from = 0; from < received;) {
        int at = FindBytes(SocketBuffer + from, received - from, tag, FALSE);
        if (at < 0) break;
        at += from;
        if (at == 0 || SocketBuffer[at - 1] == '\n') {
            int status = StatusAfterTag(SocketBuffer, received, at, tagLength);
            if (status != StatusNone) return status;
        }
        from = at + 1;
    }
    // A line split between reads is found in the window of the last bytes.
    int at = FindBytes(ImapClient.window, ImapClient.windowFill, tag, FALSE);
    if (at < 0) return StatusNone;
    return StatusAfterTag(ImapClient.window, ImapClient.windowFill, at, tagLength);
}

// Sends the tagged command already formatted into commandBuffer.
void SendTagged() {
    ArmEvents(NET_EVENTS_ALL);
    SendCommand();
}

void SendFlags() {
    ImapClient.state = ImapFlagsSent;
    ImapClient.seenFlag = 0;
    ++ImapClient.tag;
    FormatCommand("A%04d FETCH %d FLAGS\r\n", ImapClient.tag, ImapClient.current);
    SendTagged();
}

void SendHeader() {
    ImapClient.state = ImapHeaderSent;
    ++ImapClient.tag;
    FormatCommand("A%04d FETCH %d RFC822.HEADER\r\n", ImapClient.tag, ImapClient.current);
    SendTagged();
}

void SendNextOrLogout() {
    if (ImapClient.current >= ImapClient.messageCount) {
        ImapLogout();
        return;
    }
    ++ImapClient.current;
    if (Settings.UnreadOnly)
        SendFlags();
    else
        SendHeader();
}

// The number in front of "EXISTS" in this read; FALSE when the read has no "EXISTS". The count
// is 16 bits wide: a larger number stands for the most it can hold, never for what its low bits
// happen to be.
BOOL ExistsCount(int16_t* count) {
    int at = FindBytes(SocketBuffer, NetPoll.received, "EXISTS", TRUE);
    if (at < 0) return FALSE;
    int p = at - 1;
    while (p >= 0 && !(SocketBuffer[p] >= '0' && SocketBuffer[p] <= '9')) --p;
    while (p > 0 && SocketBuffer[p - 1] >= '0' && SocketBuffer[p - 1] <= '9') --p;
    DWORD value = 0;
    for (int i = p < 0 ? 0 : p; i < at && SocketBuffer[i] >= '0' && SocketBuffer[i] <= '9'; ++i)
        value = std::min<DWORD>(value * 10 + static_cast<DWORD>(SocketBuffer[i] - '0'), 32767);
    *count = static_cast<int16_t>(value);
    return TRUE;
}

LPCSTR MailboxName() {
    return Settings.IMAPMailBoxExpanded[0] != 0 ? Settings.IMAPMailBoxExpanded : "INBOX";
}

// `text` as an IMAP quoted string into `out`: in double quotes, with a backslash before each
// double quote and backslash inside, so that a blank, a quote or a parenthesis stays part of the
// argument. FALSE when it does not fit in `size` bytes.
BOOL QuoteString(LPCSTR text, LPSTR out, int size) {
    int at = 0;
    if (size < 3) return FALSE;
    out[at++] = '"';
    for (; *text != 0; ++text) {
        BOOL escaped = *text == '"' || *text == '\\';
        if (at + (escaped ? 2 : 1) + 2 > size) return FALSE;
        if (escaped) out[at++] = '\\';
        out[at++] = *text;
    }
    out[at++] = '"';
    out[at] = 0;
    return TRUE;
}

void SendLogin() {
    // A quoted string cannot hold a line break, and one sent bare would end the command early and
    // hand the rest to the server as commands of their own (a "STORE" among them): none of the
    // three is sent, and the poll ends as a refused login does.
    if (!FitsOneCommandLine(Settings.LoginExpanded) || !FitsOneCommandLine(Settings.Password) ||
        !FitsOneCommandLine(MailboxName())) {
        ImapFail("Invalid character in login, password or mailbox");
        return;
    }
    char login[COMMAND_BUFFER_SIZE];
    char password[COMMAND_BUFFER_SIZE];
    if (!QuoteString(Settings.LoginExpanded, login, sizeof login) ||
        !QuoteString(Settings.Password, password, sizeof password) ||
        !FormatCommand("A%04d LOGIN %s %s\r\n", ImapClient.tag + 1, login, password)) {
        FailWithLogout("Login and password too long for the server command");
        return;
    }
    ++ImapClient.tag;
    ImapClient.state = ImapLoginSent;
    SendTagged();
}

void SendTaggedCommand(int state, LPCSTR command) {
    ImapClient.state = state;
    ++ImapClient.tag;
    FormatCommand("A%04d %s\r\n", ImapClient.tag, command);
    SendTagged();
}

// STARTTLS where the capabilities read so far name it; a server that does not offer it ends the
// poll before anything of the login is sent.
void StartTlsIfOffered() {
    if (!ImapClient.startTlsOffered) {
        FailWithLogout("Server does not offer STARTTLS");
        return;
    }
    SendTaggedCommand(ImapStartTlsSent, "STARTTLS");
}

void NoteStartTlsCapability() {
    if (FindBytes(SocketBuffer, NetPoll.received, "STARTTLS", TRUE) >= 0)
        ImapClient.startTlsOffered = 1;
}

void Greeting() {
    if (NetPoll.received < 2 || SocketBuffer[0] != '*' || SocketBuffer[1] != ' ') {
        ImapFail("Bad banner from IMAP server");
        return;
    }
    ImapClient.newestNow = ImapClient.newestSeen;
    ImapClient.newMail = 0;
    ImapClient.messageCount = 0;
    ImapClient.entryIndex = 0;
    ImapClient.seenCount = 0;
    ImapClient.startTlsOffered = 0;
    if (Settings.Security != SecurityStartTls) {
        SendLogin();
        return;
    }
    // A greeting may list the capabilities already; otherwise they are asked for.
    if (FindBytes(SocketBuffer, NetPoll.received, "[CAPABILITY ", TRUE) >= 0) {
        NoteStartTlsCapability();
        StartTlsIfOffered();
        return;
    }
    SendTaggedCommand(ImapCapabilitySent, "CAPABILITY");
}

void ExamineAnswered(int status) {
    if (status != StatusOk) {
        ImapFail("Invalid IMAP mailbox");
        return;
    }
    int16_t count = 0;
    BOOL found = ExistsCount(&count);
    if (found) ImapClient.messageCount = count;
    if (found && count == 0) {
        ImapLogout();
        return;
    }
    ImapClient.current = 1;
    if (!Settings.UnreadOnly && ImapClient.messageCount > HEADER_CAPACITY)
        ImapClient.current = static_cast<int16_t>(ImapClient.messageCount - (HEADER_CAPACITY - 1));
    if (Settings.UnreadOnly)
        SendFlags();
    else
        SendHeader();
}

void HeaderReading(int status) {
    AppendHeaderBlock();
    if (status == StatusNone) {
        ArmEvents(NET_EVENTS_ALL);
        return;
    }
    if (status != StatusOk) {
        ImapFail("Error getting IMAP headers");
        return;
    }
    NewEntry(ImapClient.entryIndex, ImapClient.current, 0);
    if (ParseHeaderBlock(ImapClient.entryIndex, &ImapClient.newestSeen, &ImapClient.newestNow))
        ImapClient.entryIndex = static_cast<int16_t>((ImapClient.entryIndex + 1) % HEADER_CAPACITY);
    else
        ++ImapClient.seenCount;
    ReleaseHeaderBlock();
    SendNextOrLogout();
}

void LogoutAnswered() {
    ArmEvents(NET_EVENTS_NONE);
    if (ImapClient.messageCount == ImapClient.seenCount) {
        ImapClient.newestSeen = ImapClient.newestNow;
    } else if (CompareMailDateTime(&ImapClient.newestNow, &ImapClient.newestSeen) > 0) {
        ImapClient.newestSeen = ImapClient.newestNow;
        ImapClient.newMail = 1;
    }
    FinishNetPoll(ImapClient.messageCount - ImapClient.seenCount, ImapClient.newMail);
}

} // namespace

void ImapLogout() {
    ImapClient.state = ImapLogoutSent;
    lstrcpy(NetPoll.commandBuffer, "Z9999 LOGOUT\r\n");
    ArmEvents(NET_EVENTS_ALL);
    SendCommand();
}

void ImapSecured() {
    // Nothing read in the clear may pass for an answer inside the session.
    ImapClient.windowFill = 0;
    SendLogin();
}

void ImapFail(LPCSTR message) {
    ImapLogout();
    ErrorBox(message);
}

void ImapStep() {
    ArmEvents(NET_EVENTS_CLOSE);
    if (!ReadSocket()) return;
    if (NetPoll.received == 0) {
        ArmEvents(NET_EVENTS_ALL);
        return;
    }
    if (DeferredRequest == RequestClose && ImapClient.state != ImapLogoutSent) {
        ImapClient.seenCount = 0;
        ImapClient.messageCount = 0;
        ImapLogout();
        return;
    }
    if (ImapClient.state == ImapGreeting) {
        ImapClient.tag = 1;
        ImapClient.windowFill = 0;
    }
    FillWindow();
    int status = TaggedStatus();
    switch (ImapClient.state) {
    case ImapGreeting: Greeting(); break;
    case ImapLoginSent:
        if (status == StatusNone) {
            ArmEvents(NET_EVENTS_ALL);
        } else if (status != StatusOk) {
            ImapFail("Invalid IMAP login or passord");
        } else {
            ImapClient.state = ImapExamineSent;
            ++ImapClient.tag;
            char mailbox[COMMAND_BUFFER_SIZE];
            if (!QuoteString(MailboxName(), mailbox, sizeof mailbox) ||
                !FormatCommand("A%04d EXAMINE %s\r\n", ImapClient.tag, mailbox)) {
                FailWithLogout("Mailbox name too long for the server command");
                return;
            }
            SendTagged();
        }
        break;
    case ImapCapabilitySent:
        NoteStartTlsCapability();
        if (status == StatusNone)
            ArmEvents(NET_EVENTS_ALL);
        else if (status != StatusOk)
            FailWithLogout("Server does not offer STARTTLS");
        else
            StartTlsIfOffered();
        break;
    case ImapStartTlsSent:
        // Whatever came with the answer was sent in the clear and is dropped with this read.
        if (status == StatusNone)
            ArmEvents(NET_EVENTS_ALL);
        else if (status != StatusOk)
            FailWithLogout("Server does not offer STARTTLS");
        else
            StartTlsOnConnection();
        break;
    case ImapExamineSent: ExamineAnswered(status); break;
    case ImapFlagsSent:
        if (FindBytes(SocketBuffer, NetPoll.received, "\\Seen", FALSE) >= 0) {
            ++ImapClient.seenCount;
            ImapClient.seenFlag = 1;
        }
        if (status == StatusNone) {
            ArmEvents(NET_EVENTS_ALL);
        } else if (status != StatusOk) {
            ImapFail("Error getting IMAP flags");
        } else if (ImapClient.seenFlag) {
            if (ImapClient.current < ImapClient.messageCount) {
                ++ImapClient.current;
                SendFlags();
            } else {
                ImapLogout();
            }
        } else {
            SendHeader();
        }
        break;
    case ImapHeaderSent:
        ResetHeaderBlock();
        ImapClient.state = ImapHeaderReading;
        HeaderReading(status);
        break;
    case ImapHeaderReading: HeaderReading(status); break;
    case ImapLogoutSent: LogoutAnswered(); break;
    default: break;
    }
}
