// The VIM messaging interface of VIM.DLL as far as this platform's provider offers it: a session
// with a post office, the message containers of its user and the enumeration of their messages
// with the attributes a caller asks for.
#pragma once

#include <windows.h>

// Status values: 0 is success, every other value a failure.
typedef long VIMSTATUS;
#define VIMSTS_SUCCESS 0
#define VIMSTS_FAILURE 1
#define VIMSTS_FATAL 2
#define VIMSTS_ALL_PARAMS_REQUIRED 3
#define VIMSTS_BAD_PARAM 4
#define VIMSTS_BUF_TOO_SMALL 5
#define VIMSTS_NAME_NOT_FOUND 6
#define VIMSTS_INVALID_CONFIGURATION 10
#define VIMSTS_INVALID_OBJECT 11
#define VIMSTS_INVALID_PASSWORD 12
#define VIMSTS_INVALID_SELECTOR 13
#define VIMSTS_NOT_SUPPORTED 19
#define VIMSTS_OPEN_FAILURE 20
#define VIMSTS_READ_FAILURE 23
#define VIMSTS_UNSUP_VERSION 25

// VIMQueryCapability: the provider's name ("cc:Mail", or one beginning "NOTES").
#define VIMSEL_PRODUCT_NAME 72

// Message attributes for VIMEnumerateMessages.
#define VIMSEL_DATE 19
#define VIMSEL_FROM 34
#define VIMSEL_SUBJECT 91

// The buffer a caller gives for one attribute of the message enumerated.
typedef struct tagVIMATTRDESC {
    DWORD item;    // a VIMSEL_ attribute
    DWORD size;    // bytes at `buffer`; nothing is written past them
    LPVOID buffer; // receives the attribute
} VIMATTRDESC, FAR* LPVIMATTRDESC;

// The sender attribute: the sender's kind and address, and at byte 264 the name to show (the
// display name, or the address when the message names none). Every text is NUL-terminated and
// cut to its field.
#define VIM_SENDER_ADDRESS_OFFSET 4
#define VIM_SENDER_ADDRESS_SIZE 256
#define VIM_SENDER_NAME_OFFSET 264
#define VIM_SENDER_SIZE 2316
#define VIM_SENDER_PERSON 1

// The date attribute, 12 bytes: bytes 0-3 zero, bytes 4-7 the delivery day (days since
// 1970-01-01, UTC) and bytes 8-11 the second of that day, both big-endian, so that comparing the
// bytes in order compares the times.
#define VIM_DATE_SIZE 12

// An enumeration's place in its container, zero before the first message.
typedef struct tagVIMPOSITION {
    BYTE bytes[8];
} VIMPOSITION, FAR* LPVIMPOSITION;

extern "C" {
VIMSTATUS FAR PASCAL VIMInitialize(void);
VIMSTATUS FAR PASCAL VIMTerminate(void);
VIMSTATUS FAR PASCAL VIMQueryCapability(long item, WORD size, LPVOID buffer);
VIMSTATUS FAR PASCAL VIMOpenSession(LPCSTR postOffice, LPCSTR name, LPCSTR password, long version,
                                    long charset, DWORD FAR* session);
VIMSTATUS FAR PASCAL VIMCloseSession(DWORD session);
VIMSTATUS FAR PASCAL VIMOpenMessageContainer(DWORD session, LPCSTR name, DWORD FAR* container);
VIMSTATUS FAR PASCAL VIMCloseMessageContainer(DWORD container);
// One message a call: `skip` wanted messages on from `position` (a VIMPOSITION; 1 is the next), up
// to `*count` asked for and one given, its attributes into the `attributes` descriptors, and
// `*more` set when another wanted message follows; `*count` is 0 at the end. `unreadOnly` leaves
// out the messages marked seen; a filter on an attribute's value (`filterValue` other than 0) is
// not offered and answers VIMSTS_NOT_SUPPORTED, whatever selector `filter` names.
VIMSTATUS FAR PASCAL VIMEnumerateMessages(DWORD container, LPVOID position, long skip,
                                          WORD attributes, LPVOID descriptors, WORD FAR* count,
                                          long filter, long filterValue, long unreadOnly,
                                          WORD FAR* more);
}
