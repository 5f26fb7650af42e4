// MAPI.DLL's own state: the open sessions, each over one Maildir, and the blocks it has handed out.
#pragma once

#include <mapi.h>
#include <win16/handle_table.h>
#include <win16/maildir.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace win16::mapi {

// A message's place in delivery order, which outlives the message: a walk whose seed was
// deleted meanwhile goes on after the place the seed had.
using DeliveryKey = std::pair<long long, std::string>;

struct Session {
    std::string profile;
    std::filesystem::path root;
    // The inbox as last listed, in delivery order, with each message's ID; listed again when
    // new/ or cur/ changed or a listed file went missing.
    std::vector<maildir::Message> inbox;
    std::unordered_map<std::string, size_t> indexOfId;
    std::vector<std::string> ids;
    timespec newStamp{};
    timespec curStamp{};
    bool listed = false;
    // The IDs handed out in the current walk, with their places.
    std::map<std::string, DeliveryKey> handedOut;
};

struct MapiState {
    HandleTable<Session> sessions;
    std::set<const void*> buffers; // blocks of MAPIReadMail not yet freed
    HWND spooler = 0;
    int spoolerUsers = 0; // sessions open
};
MapiState& State();

// The message ID of a unique name: the name itself when it fits the caller's 64 characters,
// else a stable digest of it.
std::string MessageIdOf(const std::string& unique);

// Lists the session's inbox again when it changed (or always with `force`); false when the
// Maildir cannot be read.
bool Refresh(Session& session, bool force);

// The provider's profiles, in MAPI.INI of the Windows directory.
struct Profile {
    std::string name;
    std::filesystem::path root;
};
enum class LogonCheck { Ok, BadLogin, BadStore };
// Checks a profile name and password; fills `profile` when they are right and the profile's
// Maildir is there.
LogonCheck CheckLogon(const std::string& name, const std::string& password, Profile& profile);
// The profile MAPI.INI names as the default ([MAPI] DefaultProfile), or empty.
std::string DefaultProfile();

// Asks the user for a profile and password with the provider's logon dialog, owned by `parent`;
// false when the user cancels.
bool AskLogon(HWND parent, std::string& name, std::string& password);

// The spooler's window, created with the first session and destroyed with the last.
void OpenSpooler();
void CloseSpooler();

} // namespace win16::mapi

// The exported calls (the export table of session.cpp names them).
ULONG FAR PASCAL MAPILogon(ULONG ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword,
                           FLAGS flFlags, ULONG ulReserved, LPLHANDLE lplhSession);
ULONG FAR PASCAL MAPILogoff(LHANDLE lhSession, ULONG ulUIParam, FLAGS flFlags, ULONG ulReserved);
ULONG FAR PASCAL MAPIFindNext(LHANDLE lhSession, ULONG ulUIParam, LPSTR lpszMessageType,
                              LPSTR lpszSeedMessageID, FLAGS flFlags, ULONG ulReserved,
                              LPSTR lpszMessageID);
ULONG FAR PASCAL MAPIReadMail(LHANDLE lhSession, ULONG ulUIParam, LPSTR lpszMessageID,
                              FLAGS flFlags, ULONG ulReserved, lpMapiMessage FAR* lppMessageOut);
ULONG FAR PASCAL MAPIFreeBuffer(LPVOID pv);
