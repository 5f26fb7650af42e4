// The IMAP4 client: a state machine advanced by one step per read event. It logs in (over TLS
// when asked to, started with "STARTTLS" for STARTTLS once the server lists it), opens the
// mailbox read-only with "EXAMINE", takes the count from "EXISTS", fetches the flags (under the
// unread filter) and the header of each wanted message, and logs out under the fixed tag Z9999.
#pragma once

#include "net/headerblock.h"

#include <windows.h>

enum {
    ImapGreeting,
    ImapLoginSent,
    ImapExamineSent,
    ImapFlagsSent,
    ImapHeaderSent,
    ImapHeaderReading,
    ImapLogoutSent,
    ImapCapabilitySent,
    ImapStartTlsSent
};

#define IMAP_WINDOW_SIZE 80

struct IMAPCLIENT {
    int state;
    int16_t tag; // the number of the last tagged command
    char window[IMAP_WINDOW_SIZE];
    int16_t windowFill;
    int16_t messageCount;
    int16_t current; // from 1
    int16_t entryIndex;
    int16_t seenCount;
    WORD seenFlag;
    WORD startTlsOffered; // the capability list read so far names STARTTLS
    WORD newMail;
    MailDateTime newestSeen; // kept for the whole run
    MailDateTime newestNow;
};

extern IMAPCLIENT ImapClient;

void ImapStep();
void ImapLogout();
void ImapFail(LPCSTR message);
// A STARTTLS connection is secure: the login goes out.
void ImapSecured();
