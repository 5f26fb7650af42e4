// MAPIFindNext, MAPIReadMail and MAPIFreeBuffer over the session's Maildir. The inbox is listed
// once and again only when new/ or cur/ changed, so a walk of many messages does not read the
// folder once a message. Nothing is written to the Maildir unless a read is asked to mark the
// message read.
#include "mapi_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace win16::mapi {
namespace {

timespec StampOf(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return timespec{-1, 0};
    return st.st_mtim;
}

bool SameStamp(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Exists(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0;
}

Session* SessionOf(LHANDLE handle) {
    if (handle == 0 || handle > 0xFFFF) return nullptr;
    return State().sessions.Get(static_cast<uint16_t>(handle));
}

// The index of the message a seed names, plus one: where the walk goes on. -1 for a seed that
// this session never handed out and that names no message.
long StartAfter(const Session& session, std::string_view seed) {
    if (seed.empty()) return 0;
    std::string id(seed);
    if (auto it = session.indexOfId.find(id); it != session.indexOfId.end())
        return static_cast<long>(it->second) + 1;
    auto known = session.handedOut.find(id);
    if (known == session.handedOut.end()) return -1;
    // The seed is gone: the walk goes on after the place it had.
    auto after = std::upper_bound(session.inbox.begin(), session.inbox.end(), known->second,
                                  [](const DeliveryKey& key, const maildir::Message& m) {
                                      return key < DeliveryKey(m.delivered, m.unique);
                                  });
    return static_cast<long>(after - session.inbox.begin());
}

// The date received, from the delivery time, as the local time "YYYY/MM/DD HH:MM".
std::string DateText(long long delivered) {
    time_t t = static_cast<time_t>(delivered);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

// The body as stored, after the header's empty line.
// FIXME: transfer encodings (quoted-printable, base64) and MIME parts are not decoded, and the
// body's character set is not converted.
std::string BodyOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t lf = text.find("\n\n");
    size_t crlf = text.find("\r\n\r\n");
    if (lf == std::string::npos && crlf == std::string::npos) return {};
    size_t start =
        crlf != std::string::npos && (lf == std::string::npos || crlf < lf) ? crlf + 4 : lf + 2;
    return text.substr(start);
}

// One block holds the message record, the originator and every text, so that one
// MAPIFreeBuffer frees it all.
lpMapiMessage BuildMessage(const maildir::Envelope& envelope, const std::string& date,
                           const std::string* note, bool unread) {
    std::string address = "SMTP:" + envelope.fromAddress;
    size_t size = sizeof(MapiMessage) + sizeof(MapiRecipDesc) + envelope.subject.size() + 1 +
                  date.size() + 1 + envelope.fromName.size() + 1 + address.size() + 1 +
                  (note != nullptr ? note->size() : 0) + 1 + 4 /* the type */;
    auto* block = static_cast<char*>(std::calloc(1, size));
    if (block == nullptr) return nullptr;
    auto* message = reinterpret_cast<MapiMessage*>(block);
    auto* originator = reinterpret_cast<MapiRecipDesc*>(block + sizeof(MapiMessage));
    char* text = block + sizeof(MapiMessage) + sizeof(MapiRecipDesc);
    auto put = [&](const std::string& value) {
        char* start = text;
        std::memcpy(text, value.data(), value.size());
        text += value.size() + 1;
        return start;
    };
    message->lpszSubject = envelope.hasSubject ? put(envelope.subject) : nullptr;
    message->lpszDateReceived = put(date);
    message->lpszNoteText = note != nullptr ? put(*note) : nullptr;
    message->lpszMessageType = put("IPM");
    message->flFlags = unread ? MAPI_UNREAD : 0;
    if (envelope.hasFrom) {
        originator->ulRecipClass = MAPI_ORIG;
        originator->lpszName = put(envelope.fromName);
        originator->lpszAddress = put(address);
        message->lpOriginator = originator;
    }
    State().buffers.insert(block);
    return message;
}

} // namespace

bool Refresh(Session& session, bool force) {
    timespec newStamp = StampOf(session.root / "new");
    timespec curStamp = StampOf(session.root / "cur");
    if (!force && session.listed && SameStamp(newStamp, session.newStamp) &&
        SameStamp(curStamp, session.curStamp))
        return true;
    std::error_code error;
    auto inbox = maildir::ListInbox(session.root, error);
    if (!inbox) {
        session.listed = false;
        return false;
    }
    session.inbox = std::move(*inbox);
    session.ids.clear();
    session.indexOfId.clear();
    for (size_t i = 0; i < session.inbox.size(); ++i) {
        session.ids.push_back(MessageIdOf(session.inbox[i].unique));
        session.indexOfId[session.ids.back()] = i;
    }
    session.newStamp = newStamp;
    session.curStamp = curStamp;
    session.listed = true;
    return true;
}

std::string MessageIdOf(const std::string& unique) {
    if (unique.size() < MAPI_MESSAGE_ID_SIZE && unique.front() != '~') return unique;
    // FNV-1a over the whole name; "~" cannot begin a name that is used as it is.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : unique) hash = (hash ^ c) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "~%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace win16::mapi

using namespace win16::mapi;
namespace maildir = win16::maildir;

ULONG FAR PASCAL MAPIFindNext(LHANDLE lhSession, ULONG, LPSTR lpszMessageType,
                              LPSTR lpszSeedMessageID, FLAGS flFlags, ULONG, LPSTR lpszMessageID) {
    Session* session = SessionOf(lhSession);
    if (session == nullptr) return MAPI_E_INVALID_SESSION;
    if (lpszMessageID == nullptr) return MAPI_E_FAILURE;
    // Every message of a Maildir is an interpersonal message.
    if (lpszMessageType != nullptr && *lpszMessageType != '\0' &&
        std::strncmp(lpszMessageType, "IPM", 3) != 0)
        return MAPI_E_NO_MESSAGES;
    std::string seed = lpszSeedMessageID != nullptr ? lpszSeedMessageID : "";
    if (seed.empty()) session->handedOut.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Refresh(*session, attempt > 0)) return MAPI_E_FAILURE;
        long start = StartAfter(*session, seed);
        if (start < 0) return MAPI_E_INVALID_MESSAGE;
        bool stale = false;
        for (size_t i = static_cast<size_t>(start); i < session->inbox.size(); ++i) {
            const auto& m = session->inbox[i];
            if ((flFlags & MAPI_UNREAD_ONLY) && m.Seen()) continue;
            if (!Exists(m.path)) {
                // Deleted or renamed since the listing, within the folder's time stamp.
                stale = true;
                break;
            }
            const std::string& id = session->ids[i];
            std::memcpy(lpszMessageID, id.c_str(), id.size() + 1);
            session->handedOut[id] = DeliveryKey(m.delivered, m.unique);
            return SUCCESS_SUCCESS;
        }
        if (!stale) return MAPI_E_NO_MESSAGES;
    }
    return MAPI_E_NO_MESSAGES;
}

ULONG FAR PASCAL MAPIReadMail(LHANDLE lhSession, ULONG, LPSTR lpszMessageID, FLAGS flFlags, ULONG,
                              lpMapiMessage FAR* lppMessageOut) {
    Session* session = SessionOf(lhSession);
    if (session == nullptr) return MAPI_E_INVALID_SESSION;
    if (lppMessageOut == nullptr) return MAPI_E_FAILURE;
    *lppMessageOut = nullptr;
    if (lpszMessageID == nullptr || *lpszMessageID == '\0') return MAPI_E_INVALID_MESSAGE;
    std::string id = lpszMessageID;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Refresh(*session, attempt > 0)) return MAPI_E_FAILURE;
        auto found = session->indexOfId.find(id);
        if (found == session->indexOfId.end()) continue;
        maildir::Message& m = session->inbox[found->second];
        auto envelope = maildir::ReadEnvelope(m.path);
        if (!envelope) {
            if (Exists(m.path)) return MAPI_E_FAILURE; // there but unreadable
            continue;                                  // renamed or deleted: list again
        }
        std::optional<std::string> note;
        if (!(flFlags & MAPI_ENVELOPE_ONLY)) note = BodyOf(m.path);
        bool unread = !m.Seen();
        lpMapiMessage message =
            BuildMessage(*envelope, DateText(m.delivered), note ? &*note : nullptr, unread);
        if (message == nullptr) return MAPI_E_INSUFFICIENT_MEMORY;
        // A read without MAPI_PEEK marks the message read, as a reader that showed it. When the
        // store refuses the rename, the message is read all the same and stays unread there.
        if (!(flFlags & MAPI_PEEK) && unread) maildir::MarkSeen(session->root, m);
        *lppMessageOut = message;
        return SUCCESS_SUCCESS;
    }
    return MAPI_E_INVALID_MESSAGE;
}

ULONG FAR PASCAL MAPIFreeBuffer(LPVOID pv) {
    auto& buffers = State().buffers;
    auto it = buffers.find(pv);
    // A foreign pointer or one freed before is refused without touching it.
    if (it == buffers.end()) return MAPI_E_FAILURE;
    buffers.erase(it);
    std::free(pv);
    return SUCCESS_SUCCESS;
}
