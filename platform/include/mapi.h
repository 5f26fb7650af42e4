// Simple MAPI 1.0 as MAPI.DLL offers it: the message record, the flags and the result codes with
// their documented values, and the procedure types of the calls, which a program binds by name.
#pragma once

#include <windows.h>

typedef DWORD ULONG;
typedef DWORD FLAGS;
typedef DWORD LHANDLE;
typedef LHANDLE FAR* LPLHANDLE;

struct MapiRecipDesc {
    ULONG ulReserved;
    ULONG ulRecipClass; // MAPI_ORIG for the originator
    LPSTR lpszName;     // display name
    LPSTR lpszAddress;  // "SMTP:user@host"
    ULONG ulEIDSize;
    LPVOID lpEntryID;
};
typedef MapiRecipDesc FAR* lpMapiRecipDesc;

struct MapiFileDesc {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    LPSTR lpszPathName;
    LPSTR lpszFileName;
    LPVOID lpFileType;
};
typedef MapiFileDesc FAR* lpMapiFileDesc;

struct MapiMessage {
    ULONG ulReserved;
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;
    LPSTR lpszDateReceived; // "YYYY/MM/DD HH:MM"
    LPSTR lpszConversationID;
    FLAGS flFlags; // MAPI_UNREAD, ...
    lpMapiRecipDesc lpOriginator;
    ULONG nRecipCount;
    lpMapiRecipDesc lpRecips;
    ULONG nFileCount;
    lpMapiFileDesc lpFiles;
};
typedef MapiMessage FAR* lpMapiMessage;

// Recipient classes.
#define MAPI_ORIG 0
#define MAPI_TO 1
#define MAPI_CC 2
#define MAPI_BCC 3

// Call flags.
#define MAPI_LOGON_UI 0x00000001
#define MAPI_NEW_SESSION 0x00000002
#define MAPI_UNREAD_ONLY 0x00000020
#define MAPI_ENVELOPE_ONLY 0x00000040
#define MAPI_PEEK 0x00000080
#define MAPI_GUARANTEE_FIFO 0x00000100
#define MAPI_BODY_AS_FILE 0x00000200
#define MAPI_SUPPRESS_ATTACH 0x00000800

// Message flags.
#define MAPI_UNREAD 0x00000001
#define MAPI_RECEIPT_REQUESTED 0x00000002
#define MAPI_SENT 0x00000004

// Results.
#define SUCCESS_SUCCESS 0
#define MAPI_USER_ABORT 1
#define MAPI_E_USER_ABORT MAPI_USER_ABORT
#define MAPI_E_FAILURE 2
#define MAPI_E_LOGIN_FAILURE 3
#define MAPI_E_LOGON_FAILURE MAPI_E_LOGIN_FAILURE
#define MAPI_E_DISK_FULL 4
#define MAPI_E_INSUFFICIENT_MEMORY 5
#define MAPI_E_ACCESS_DENIED 6
#define MAPI_E_TOO_MANY_SESSIONS 8
#define MAPI_E_NO_MESSAGES 16
#define MAPI_E_INVALID_MESSAGE 17
#define MAPI_E_INVALID_SESSION 19
#define MAPI_E_TYPE_NOT_SUPPORTED 20

// The message-ID buffer a caller of MAPIFindNext provides: 64 characters and the terminator.
#define MAPI_MESSAGE_ID_SIZE 65

typedef ULONG(FAR PASCAL* LPMAPILOGON)(ULONG ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword,
                                       FLAGS flFlags, ULONG ulReserved, LPLHANDLE lplhSession);
typedef ULONG(FAR PASCAL* LPMAPILOGOFF)(LHANDLE lhSession, ULONG ulUIParam, FLAGS flFlags,
                                        ULONG ulReserved);
typedef ULONG(FAR PASCAL* LPMAPIFINDNEXT)(LHANDLE lhSession, ULONG ulUIParam, LPSTR lpszMessageType,
                                          LPSTR lpszSeedMessageID, FLAGS flFlags, ULONG ulReserved,
                                          LPSTR lpszMessageID);
typedef ULONG(FAR PASCAL* LPMAPIREADMAIL)(LHANDLE lhSession, ULONG ulUIParam, LPSTR lpszMessageID,
                                          FLAGS flFlags, ULONG ulReserved,
                                          lpMapiMessage FAR* lppMessageOut);
typedef ULONG(FAR PASCAL* LPMAPIFREEBUFFER)(LPVOID pv);
