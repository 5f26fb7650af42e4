// The POP3 client: a state machine advanced by one step per read event. It logs in (over TLS
// when asked to, started with "STLS" after the greeting for STARTTLS), asks for the
// message count, fetches each wanted message's header with "TOP n 0" and ends with "QUIT"; it
// never retrieves or deletes a message.
#pragma once

#include "net/headerblock.h"

#include <windows.h>

enum {
    Pop3Greeting,
    Pop3UserSent,
    Pop3PassSent,
    Pop3StatSent,
    Pop3TopSent,
    Pop3TopReading,
    Pop3QuitSent,
    Pop3StlsSent
};

struct POP3CLIENT {
    int state;
    int16_t messageCount;
    int16_t current; // from 0; the server numbers the message current + 1
    int16_t entryIndex;
    int16_t skipped;
    WORD newMail;
    MailDateTime newestSeen; // kept for the whole run
    MailDateTime newestNow;
    char tail[5]; // the last five bytes of the "TOP" answer in progress
};

extern POP3CLIENT Pop3Client;

void Pop3Step();
void Pop3Quit();
void Pop3Fail(LPCSTR message);
// A STARTTLS connection is secure: the login goes out.
void Pop3Secured();
