// The WinSock transport under the POP3 and IMAP4 sources: the run-time binding of WINSOCK.DLL,
// one network poll at a time from start-up and host look-up to the connection, the socket events
// that drive the protocol clients, the command and receive buffers, the time-outs and the end of
// a poll.
#pragma once

#include <windows.h>
#include <winsock.h>

#define WM_SOCKET_EVENT (WM_USER + 1)
#define WM_HOST_FOUND (WM_USER + 2)
#define WM_HOST_READY (WM_USER + 3)

#define COMMAND_BUFFER_SIZE 150
#define POP3_PORT 110
#define IMAP4_PORT 143
#define POP3_TLS_PORT 995
#define IMAP4_TLS_PORT 993
#define MAIL_HOST_SIZE 129
// The event masks the clients arm.
#define NET_EVENTS_NONE 0
#define NET_EVENTS_CLOSE FD_CLOSE
#define NET_EVENTS_ALL (FD_READ | FD_WRITE | FD_CLOSE)

struct NETPOLL {
    WORD startingUp; // the WinSock start-up runs, guarded by its time-out
    WORD connecting; // a connect is issued and not yet completed
    WORD connected;  // protocol traffic may flow
    int16_t idleTicks;
    HANDLE lookupHandle;           // the pending host look-up, 0 when none
    SOCKET socket;                 // INVALID_SOCKET when none
    DWORD hostAddress;             // network order; 0 while no address is known (kept across polls)
    char hostName[MAIL_HOST_SIZE]; // the mail host without its ":PORT"
    WORD port;                     // the one ":PORT" names, else the source's usual port
    // WinSock writes a HOSTENT at the start of this buffer, with its pointers aligned.
    alignas(HOSTENT) char hostEntry[MAXGETHOSTSTRUCT];
    WORD received; // bytes of the most recent read in SocketBuffer
    char commandBuffer[COMMAND_BUFFER_SIZE];
    WORD unsent;    // bytes of the current command not yet accepted
    WORD unsentPos; // offset in commandBuffer of the first of them
};

extern NETPOLL NetPoll;

// The WinSock binding: once bound, the library stays loaded and bound for the rest of the run.
extern HINSTANCE WinSockLibrary;
extern WORD WinSockBound;
extern LPFN_WSASTARTUP lpfnWSAStartup;
extern LPFN_WSACLEANUP lpfnWSACleanup;
extern LPFN_WSAASYNCSELECT lpfnWSAAsyncSelect;
extern LPFN_WSAASYNCGETHOSTBYNAME lpfnWSAAsyncGetHostByName;
extern LPFN_WSACANCELBLOCKINGCALL lpfnWSACancelBlockingCall;
extern LPFN_WSACANCELASYNCREQUEST lpfnWSACancelAsyncRequest;
extern LPFN_WSAGETLASTERROR lpfnWSAGetLastError;
extern LPFN_SETSOCKOPT lpfnSetSockOpt;
extern LPFN_SOCKET lpfnSocket;
extern LPFN_CLOSESOCKET lpfnCloseSocket;
extern LPFN_SEND lpfnSend;
extern LPFN_RECV lpfnRecv;
extern LPFN_CONNECT lpfnConnect;
extern LPFN_HTONS lpfnHtons;
extern LPFN_INET_ADDR lpfnInetAddr;

// No poll, no socket, no address known: the state of the transport at start.
void ResetNetPoll();

// The poll driver's side.
void StartNetPoll();
// TRUE when it has just ended a poll by a time-out.
BOOL CheckNetTimeouts();
// The main window's side: the three messages of the transport, and the ends of the program.
void OnHostLookupDone(WORD error);
void OnAddressReady();
void OnSocketEvent(WORD event, WORD error);
void AbortNetPoll();
void FreeWinSockLibrary();
// The Setup dialog's side: the next poll looks the host up again.
void ForgetHostAddress();

// The protocol clients' side.
void SendCommand();
// FALSE when a read error has ended the poll.
BOOL ReadSocket();
// FALSE when WSAAsyncSelect failed.
BOOL ArmEvents(LONG mask);
void SendLogout();
// Formats a command into commandBuffer; FALSE, with commandBuffer untouched, when the command does
// not fit.
BOOL FormatCommand(LPCSTR format, ...);
// Ends the poll without a result (a command that does not fit, a server that offers no
// STARTTLS): the closing command is sent, unless a handshake runs, the connection closed and
// `text` shown as a network error.
void FailWithLogout(LPCSTR text);
// STARTTLS: the server has agreed, and the session starts on the connection. The client goes on
// in Pop3Secured or ImapSecured once the server's certificate has passed.
void StartTlsOnConnection();
// TRUE when `text` (a login, a password, a mailbox name) can go into a command line: a CR or LF
// in it would end the command there and send the rest as commands of their own.
BOOL FitsOneCommandLine(LPCSTR text);
// The bytes of the most recent read, appended to the header block.
void AppendHeaderBlock();
void FinishNetPoll(int count, BOOL newMail);
void CloseNetSocket();
void EndNetPoll();
