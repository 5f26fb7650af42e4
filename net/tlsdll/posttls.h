// POSTTLS.DLL: one TLS client session over two memory buffers, the library behind the network
// transport's TLS (net/tls.h). The program loads it with the first TLS poll, so a program that
// never polls over TLS never maps the TLS library and its cryptography. The library knows no
// socket: the transport feeds it the server's bytes and takes the bytes for the server.
//
// The server's certificate must chain to the system's trust store (SSL_CERT_FILE and
// SSL_CERT_DIR name another; a store changed between sessions counts at the next) and name the
// host: the host name (also sent as SNI) or, for a dotted address, the address. TLS 1.2 is the
// least accepted.
#pragma once

#include <windows.h>

// Makes the session for `host` at `port`, ending one that was there; FALSE when none could be
// made. A session the same host and port gave before, with the same trust store, is offered for
// resuming.
typedef BOOL(WINAPI* LPFN_TLSBEGIN)(LPCSTR host, WORD port);
// Frees the session; nothing when there is none.
typedef void(WINAPI* LPFN_TLSEND)(void);
// Puts the server's bytes into the session's input; FALSE when they cannot be kept.
typedef BOOL(WINAPI* LPFN_TLSFEED)(LPCSTR bytes, int count);
// Takes up to `size` bytes that wait for the server: the count, 0 when none wait.
typedef int(WINAPI* LPFN_TLSDRAIN)(LPSTR buffer, int size);
// Goes on with the handshake: 1 when it is done with a verified server, 0 while it needs more of
// the server's bytes, -1 when it failed, with the words for the user in `*failure`.
typedef int(WINAPI* LPFN_TLSHANDSHAKE)(LPCSTR* failure);
// Decrypts into `buffer`: the count, 0 when no whole record is there or the server ended the
// session, -1 on an error.
typedef int(WINAPI* LPFN_TLSREAD)(LPSTR buffer, int size);
// Encrypts `length` bytes into the output; FALSE on an error.
typedef BOOL(WINAPI* LPFN_TLSWRITE)(LPCSTR bytes, int length);
// TRUE while decrypted bytes or unread input are left in the session.
typedef BOOL(WINAPI* LPFN_TLSPENDING)(void);
// Writes the alert that ends the session into the output.
typedef void(WINAPI* LPFN_TLSSHUTDOWN)(void);
// The number of the client context that sessions are made with now: contexts are counted from 1
// as the library makes them, a new one only when the trust store changed; 0 before the first.
typedef DWORD(WINAPI* LPFN_TLSCONTEXT)(void);
// TRUE when the session in progress resumed one that the server gave before.
typedef BOOL(WINAPI* LPFN_TLSRESUMED)(void);
