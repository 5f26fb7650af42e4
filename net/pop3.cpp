// The POP3 client. Replies are judged by their first bytes only ("+OK", "-ERR", ASCII case
// ignored); the end of a "TOP" answer is "\r\n.\r\n" as the last five bytes of everything
// received for it, kept across reads in `tail`, so a terminator split between reads is found.
#include "net/pop3.h"

#include "common/buffers.h"
#include "common/errorbox.h"
#include "common/pollstate.h"
#include "common/settings.h"
#include "mail/headerlist.h"
#include "net/headerbuffer.h"
#include "net/transport.h"

#include <algorithm>
#include <cstring>

POP3CLIENT Pop3Client = {};

namespace {

const char TopEnd[5] = {'\r', '\n', '.', '\r', '\n'};

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first bytes of the read equal `text`, ASCII case ignored.
BOOL ReplyBegins(LPCSTR text) {
    WORD n = static_cast<WORD>(std::strlen(text));
    if (NetPoll.received < n) return FALSE;
    for (WORD i = 0; i < n; ++i)
        if (LowerAscii(SocketBuffer[i]) != LowerAscii(text[i])) return FALSE;
    return TRUE;
}

BOOL Positive() {
    return ReplyBegins("+OK");
}

// The count of a "+OK n m" answer: the number from the fifth byte on, white space skipped, an
// optional sign; only the bytes of this read count. The count is 16 bits wide: a larger number
// stands for the most it can hold, never for what its low bits happen to be, and a negative one
// for an empty mailbox.
int16_t StatCount() {
    WORD at = 4;
    WORD end = NetPoll.received;
    auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (at < end && white(SocketBuffer[at])) ++at;
    BOOL negative = FALSE;
    if (at < end && (SocketBuffer[at] == '+' || SocketBuffer[at] == '-')) {
        negative = SocketBuffer[at] == '-';
        ++at;
    }
    DWORD value = 0;
    while (at < end && SocketBuffer[at] >= '0' && SocketBuffer[at] <= '9')
        value = std::min<DWORD>(value * 10 + static_cast<DWORD>(SocketBuffer[at++] - '0'), 32767);
    if (negative) value = 0;
    return static_cast<int16_t>(value);
}

void SendTop() {
    Pop3Client.state = Pop3TopSent;
    FormatCommand("TOP %d 0\r\n", Pop3Client.current + 1);
    ArmEvents(NET_EVENTS_ALL);
    SendCommand();
}

void UpdateTail() {
    WORD n = NetPoll.received;
    if (n >= 5) {
        std::memcpy(Pop3Client.tail, SocketBuffer + n - 5, 5);
    } else {
        std::memmove(Pop3Client.tail, Pop3Client.tail + n, 5 - n);
        std::memcpy(Pop3Client.tail + 5 - n, SocketBuffer, n);
    }
}

void TopReading() {
    AppendHeaderBlock();
    UpdateTail();
    if (std::memcmp(Pop3Client.tail, TopEnd, 5) != 0) {
        ArmEvents(NET_EVENTS_ALL);
        return;
    }
    NewEntry(Pop3Client.entryIndex, Pop3Client.current, 0);
    if (ParseHeaderBlock(Pop3Client.entryIndex, &Pop3Client.newestSeen, &Pop3Client.newestNow))
        Pop3Client.entryIndex = static_cast<int16_t>((Pop3Client.entryIndex + 1) % HEADER_CAPACITY);
    else
        ++Pop3Client.skipped;
    ++Pop3Client.current;
    ArmEvents(NET_EVENTS_ALL);
    ReleaseHeaderBlock();
    if (Pop3Client.current >= Pop3Client.messageCount) {
        Pop3Client.state = Pop3QuitSent;
        lstrcpy(NetPoll.commandBuffer, "QUIT\r\n");
        SendCommand();
    } else {
        SendTop();
    }
}

void QuitAnswered() {
    ArmEvents(NET_EVENTS_NONE);
    if (Pop3Client.messageCount == Pop3Client.skipped) {
        Pop3Client.newestSeen = Pop3Client.newestNow;
    } else if (CompareMailDateTime(&Pop3Client.newestNow, &Pop3Client.newestSeen) > 0) {
        Pop3Client.newestSeen = Pop3Client.newestNow;
        Pop3Client.newMail = 1;
    }
    FinishNetPoll(Pop3Client.messageCount - Pop3Client.skipped, Pop3Client.newMail);
}

void SendUser() {
    // A line break in the login or the password would end its command early and hand the
    // rest to the server as commands of their own (a "DELE" among them): neither is sent,
    // and the poll ends as a refused login does.
    if (!FitsOneCommandLine(Settings.LoginExpanded) || !FitsOneCommandLine(Settings.Password)) {
        Pop3Fail("Invalid character in login, password or mailbox");
        return;
    }
    if (!FormatCommand("USER %s\r\n", Settings.LoginExpanded)) {
        FailWithLogout("Login too long for the server command");
        return;
    }
    Pop3Client.state = Pop3UserSent;
    ArmEvents(NET_EVENTS_ALL);
    SendCommand();
}

} // namespace

void Pop3Quit() {
    Pop3Client.state = Pop3QuitSent;
    lstrcpy(NetPoll.commandBuffer, "QUIT\r\n");
    ArmEvents(NET_EVENTS_ALL);
    SendCommand();
}

void Pop3Secured() {
    SendUser();
}

void Pop3Fail(LPCSTR message) {
    Pop3Quit();
    ErrorBox(message);
}

void Pop3Step() {
    ArmEvents(NET_EVENTS_CLOSE);
    if (!ReadSocket()) return;
    if (NetPoll.received == 0) {
        ArmEvents(NET_EVENTS_ALL);
        return;
    }
    if (DeferredRequest == RequestClose && Pop3Client.state != Pop3QuitSent) {
        Pop3Client.messageCount = 0;
        Pop3Client.skipped = 0;
        Pop3Quit();
        return;
    }
    switch (Pop3Client.state) {
    case Pop3Greeting:
        if (!Positive()) {
            Pop3Fail("No authorization from POP3 server");
            return;
        }
        Pop3Client.newestNow = Pop3Client.newestSeen;
        Pop3Client.newMail = 0;
        Pop3Client.messageCount = 0;
        Pop3Client.skipped = 0;
        // The server's certificate is checked before the login goes out.
        if (Settings.Security == SecurityStartTls) {
            Pop3Client.state = Pop3StlsSent;
            lstrcpy(NetPoll.commandBuffer, "STLS\r\n");
            ArmEvents(NET_EVENTS_ALL);
            SendCommand();
            return;
        }
        SendUser();
        break;
    case Pop3StlsSent:
        // Whatever came after the answer was sent in the clear and is dropped with this read.
        if (!Positive()) {
            FailWithLogout("Server does not offer STARTTLS");
            return;
        }
        StartTlsOnConnection();
        break;
    case Pop3UserSent:
        if (!Positive()) {
            Pop3Fail("Invalid POP3 mailbox");
            return;
        }
        if (!FormatCommand("PASS %s\r\n", Settings.Password)) {
            FailWithLogout("Password too long for the server command");
            return;
        }
        Pop3Client.state = Pop3PassSent;
        ArmEvents(NET_EVENTS_ALL);
        SendCommand();
        break;
    case Pop3PassSent:
        if (!Positive()) {
            Pop3Fail("Invalid POP3 password or mailbox locked");
            return;
        }
        Pop3Client.state = Pop3StatSent;
        lstrcpy(NetPoll.commandBuffer, "STAT\r\n");
        ArmEvents(NET_EVENTS_ALL);
        SendCommand();
        break;
    case Pop3StatSent:
        if (!Positive()) {
            Pop3Fail("Error in POP3 STAT");
            return;
        }
        Pop3Client.messageCount = StatCount();
        if (Pop3Client.messageCount == 0) {
            Pop3Quit();
            return;
        }
        Pop3Client.entryIndex = 0;
        Pop3Client.current = 0;
        if (!Settings.UnreadOnly && Pop3Client.messageCount > HEADER_CAPACITY)
            Pop3Client.current = static_cast<int16_t>(Pop3Client.messageCount - HEADER_CAPACITY);
        SendTop();
        break;
    case Pop3TopSent:
        if (ReplyBegins("-ERR")) {
            Pop3Fail("POP3 server doesn't implement TOP\nor error getting mail headers");
            return;
        }
        std::memset(Pop3Client.tail, 0, sizeof Pop3Client.tail);
        ResetHeaderBlock();
        Pop3Client.state = Pop3TopReading;
        TopReading();
        break;
    case Pop3TopReading: TopReading(); break;
    case Pop3QuitSent: QuitAnswered(); break;
    default: break;
    }
}
