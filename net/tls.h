// TLS on the transport's socket: OpenSSL runs on two memory buffers, one for the bytes that came
// from the server and one for those to go to it, and the transport moves them over the socket as
// its WinSock events arrive, so nothing blocks and the poll's time-outs hold during a handshake
// as they do during any other exchange.
//
// The server's certificate must chain to the system's trust store (SSL_CERT_FILE and
// SSL_CERT_DIR name another, as everywhere OpenSSL is used) and name the host the user gave: the
// host name (also sent as SNI) or, for a dotted address, the address. TLS 1.2 is the least
// accepted. Nothing of the protocol, a password least of all, goes out before that check passed.
#pragma once

#include <windows.h>

// No session: the state at start and after every poll.
void ResetTls();
// TRUE while a session exists (handshaking or secured).
BOOL TlsInUse();
// TRUE while the handshake runs: the server's bytes are the handshake's, not the client's.
BOOL TlsHandshaking();

// Starts a client session for `host` on the connected socket and sends its first flight. FALSE
// when no session could be made.
BOOL BeginTls(LPCSTR host);
// Takes what the server sent during the handshake and answers it. Answers 1 when the session is
// up and verified, 0 while it still runs, and -1 when it failed, with the failure's text (the
// alert to the server is already on its way).
int ContinueTls(LPCSTR* failure);

// Decrypts into `buffer` what has arrived: the count, 0 when no whole record is there yet, -1 on
// an error of the socket or the session. Another read event is posted while decrypted bytes are
// left over, since the socket no longer announces them.
int TlsReceive(LPSTR buffer, int size);
// Encrypts `length` bytes and sends as much as the socket takes; the rest goes with FD_WRITE.
// FALSE on a write error.
BOOL TlsSend(LPCSTR bytes, int length);
// Sends what is waiting; FALSE on a write error.
BOOL FlushTls();
// Tells the server the session ends (as far as the socket takes it at once) and frees it.
void EndTls();
