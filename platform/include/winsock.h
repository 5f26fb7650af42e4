// WinSock 1.1 as WINSOCK.DLL of this platform provides it: the types, constants and entry points
// a Win16 program binds at run time with LoadLibrary("WINSOCK.DLL") and GetProcAddress.
//
// Widths are Win16's: u_short and SOCKET are 16 bits, addresses 32 bits, a parameter WinSock
// declares as `int` is a C++ int whose values fit in 16 bits. A SOCKET is a handle of the library's
// own table (never a host descriptor); INVALID_SOCKET is 0xFFFF. Pointers inside records (hostent)
// are ordinary pointers, as every "far" pointer of this platform is: the program only follows them.
//
// The library is found and bound by name; the LPFN_* types below are the types of its exports.
#pragma once

#include <windows.h>

// u_char and u_short are the host C library's own types; u_int and u_long are not defined here,
// as the host owns those names with its wider types: WORD and DWORD carry WinSock's 16-bit u_int
// and 32-bit u_long.
typedef unsigned char u_char;
typedef unsigned short u_short;

typedef WORD SOCKET;

#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

// ---- Address families, socket types, protocols -------------------------------------------------

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_UNSPEC AF_UNSPEC
#define PF_INET AF_INET

#define SOCK_STREAM 1
#define SOCK_DGRAM 2

#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define INADDR_ANY ((DWORD)0x00000000)
#define INADDR_LOOPBACK ((DWORD)0x7F000001)
#define INADDR_NONE ((DWORD)0xFFFFFFFF)

// ---- Addresses ----------------------------------------------------------------------------------

// An IPv4 address in network byte order.
struct in_addr {
    DWORD s_addr;
};

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

// 16 bytes, as connect's length argument says.
struct sockaddr_in {
    short sin_family;
    u_short sin_port; // network byte order
    struct in_addr sin_addr;
    char sin_zero[8];
};

// A host entry as WSAAsyncGetHostByName writes it into the caller's buffer; every pointer points
// into that same buffer.
struct hostent {
    char FAR* h_name;
    char FAR* FAR* h_aliases;
    short h_addrtype;
    short h_length;
    char FAR* FAR* h_addr_list; // ended by a null pointer
};
#define h_addr h_addr_list[0]

#define MAXGETHOSTSTRUCT 1024

typedef struct sockaddr SOCKADDR;
typedef struct sockaddr FAR* LPSOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN;
typedef struct sockaddr_in FAR* LPSOCKADDR_IN;
typedef struct in_addr IN_ADDR;
typedef struct hostent HOSTENT;
typedef struct hostent FAR* LPHOSTENT;

// ---- Options ------------------------------------------------------------------------------------

#define SOL_SOCKET 0xFFFF

#define SO_DEBUG 0x0001
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_DONTLINGER ((WORD)(~SO_LINGER))
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002

#define TCP_NODELAY 0x0001

// SO_LINGER's value, 4 bytes: on with zero seconds makes closesocket a hard close (a reset).
struct linger {
    u_short l_onoff;
    u_short l_linger;
};
typedef struct linger LINGER;

#define MSG_OOB 0x1
#define MSG_PEEK 0x2

// ---- Start-up -----------------------------------------------------------------------------------

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

typedef struct WSAData {
    WORD wVersion;     // low byte major, high byte minor
    WORD wHighVersion; // the same layout
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char FAR* lpVendorInfo;
} WSADATA;
typedef WSADATA FAR* LPWSADATA;

// ---- Asynchronous notification ------------------------------------------------------------------

#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20

// WSAAsyncSelect's message: wParam the socket, lParam the event (low word) and error (high word).
#define WSAMAKESELECTREPLY(event, error) MAKELONG(event, error)
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

// WSAAsyncGetHostByName's message: wParam the request handle, lParam the bytes of the buffer used
// (low word) and error (high word).
#define WSAMAKEASYNCREPLY(buflen, error) MAKELONG(buflen, error)
#define WSAGETASYNCBUFLEN(lParam) LOWORD(lParam)
#define WSAGETASYNCERROR(lParam) HIWORD(lParam)

// ---- Errors (WSAGetLastError and the high words above) ------------------------------------------

#define WSABASEERR 10000
#define WSAEINTR (WSABASEERR + 4)
#define WSAEBADF (WSABASEERR + 9)
#define WSAEACCES (WSABASEERR + 13)
#define WSAEFAULT (WSABASEERR + 14)
#define WSAEINVAL (WSABASEERR + 22)
#define WSAEMFILE (WSABASEERR + 24)
#define WSAEWOULDBLOCK (WSABASEERR + 35)
#define WSAEINPROGRESS (WSABASEERR + 36)
#define WSAEALREADY (WSABASEERR + 37)
#define WSAENOTSOCK (WSABASEERR + 38)
#define WSAEDESTADDRREQ (WSABASEERR + 39)
#define WSAEMSGSIZE (WSABASEERR + 40)
#define WSAEPROTOTYPE (WSABASEERR + 41)
#define WSAENOPROTOOPT (WSABASEERR + 42)
#define WSAEPROTONOSUPPORT (WSABASEERR + 43)
#define WSAESOCKTNOSUPPORT (WSABASEERR + 44)
#define WSAEOPNOTSUPP (WSABASEERR + 45)
#define WSAEPFNOSUPPORT (WSABASEERR + 46)
#define WSAEAFNOSUPPORT (WSABASEERR + 47)
#define WSAEADDRINUSE (WSABASEERR + 48)
#define WSAEADDRNOTAVAIL (WSABASEERR + 49)
#define WSAENETDOWN (WSABASEERR + 50)
#define WSAENETUNREACH (WSABASEERR + 51)
#define WSAENETRESET (WSABASEERR + 52)
#define WSAECONNABORTED (WSABASEERR + 53)
#define WSAECONNRESET (WSABASEERR + 54)
#define WSAENOBUFS (WSABASEERR + 55)
#define WSAEISCONN (WSABASEERR + 56)
#define WSAENOTCONN (WSABASEERR + 57)
#define WSAESHUTDOWN (WSABASEERR + 58)
#define WSAETOOMANYREFS (WSABASEERR + 59)
#define WSAETIMEDOUT (WSABASEERR + 60)
#define WSAECONNREFUSED (WSABASEERR + 61)
#define WSAELOOP (WSABASEERR + 62)
#define WSAENAMETOOLONG (WSABASEERR + 63)
#define WSAEHOSTDOWN (WSABASEERR + 64)
#define WSAEHOSTUNREACH (WSABASEERR + 65)
#define WSASYSNOTREADY (WSABASEERR + 91)
#define WSAVERNOTSUPPORTED (WSABASEERR + 92)
#define WSANOTINITIALISED (WSABASEERR + 93)
#define WSAHOST_NOT_FOUND (WSABASEERR + 1001)
#define WSATRY_AGAIN (WSABASEERR + 1002)
#define WSANO_RECOVERY (WSABASEERR + 1003)
#define WSANO_DATA (WSABASEERR + 1004)
#define WSANO_ADDRESS WSANO_DATA

// ---- The exports of WINSOCK.DLL, by the names GetProcAddress finds them under
// ----------------------

typedef int(PASCAL FAR* LPFN_WSASTARTUP)(WORD wVersionRequired, LPWSADATA lpWSAData);
typedef int(PASCAL FAR* LPFN_WSACLEANUP)(void);
typedef int(PASCAL FAR* LPFN_WSAASYNCSELECT)(SOCKET s, HWND hWnd, UINT wMsg, LONG lEvent);
typedef HANDLE(PASCAL FAR* LPFN_WSAASYNCGETHOSTBYNAME)(HWND hWnd, UINT wMsg, const char FAR* name,
                                                       char FAR* buf, int buflen);
typedef int(PASCAL FAR* LPFN_WSACANCELBLOCKINGCALL)(void);
typedef int(PASCAL FAR* LPFN_WSACANCELASYNCREQUEST)(HANDLE hAsyncTaskHandle);
typedef int(PASCAL FAR* LPFN_WSAGETLASTERROR)(void);
typedef int(PASCAL FAR* LPFN_SETSOCKOPT)(SOCKET s, int level, int optname, const char FAR* optval,
                                         int optlen);
typedef SOCKET(PASCAL FAR* LPFN_SOCKET)(int af, int type, int protocol);
typedef int(PASCAL FAR* LPFN_CLOSESOCKET)(SOCKET s);
typedef int(PASCAL FAR* LPFN_SEND)(SOCKET s, const char FAR* buf, int len, int flags);
typedef int(PASCAL FAR* LPFN_RECV)(SOCKET s, char FAR* buf, int len, int flags);
typedef int(PASCAL FAR* LPFN_CONNECT)(SOCKET s, const struct sockaddr FAR* name, int namelen);
typedef u_short(PASCAL FAR* LPFN_HTONS)(u_short hostshort);
typedef u_short(PASCAL FAR* LPFN_NTOHS)(u_short netshort);
typedef DWORD(PASCAL FAR* LPFN_HTONL)(DWORD hostlong);
typedef DWORD(PASCAL FAR* LPFN_NTOHL)(DWORD netlong);
typedef DWORD(PASCAL FAR* LPFN_INET_ADDR)(const char FAR* cp);
