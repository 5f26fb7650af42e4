// Maildirs and MAPI profiles that the tests write: a Maildir with its three folders, messages
// delivered into new/ or cur/ under names that carry their delivery time, and MAPI.INI in a
// Windows directory naming a profile's Maildir and its password's salted hash.
#pragma once

#include <win16/password_hash.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace test_mail_store {

inline void MakeMaildir(const std::filesystem::path& root) {
    for (const char* folder : {"new", "cur", "tmp"})
        std::filesystem::create_directories(root / folder);
}

// A message with the header lines given (an empty text leaves the line out).
inline std::string Mail(const std::string& from, const std::string& subject) {
    std::string text;
    if (!from.empty()) text += "From: " + from + "\r\n";
    if (!subject.empty()) text += "Subject: " + subject + "\r\n";
    return text + "Date: Mon, 7 Dec 2026 10:00:00 +0000\r\n\r\nBody line.\r\n";
}

// The subject of message `n` of a long run: "n" and the number. Built by appending, since GCC 12
// takes a literal joined in front of a temporary string for an overlapping copy when optimising.
inline std::string NumberedSubject(int n) {
    std::string subject = "n";
    subject += std::to_string(n);
    return subject;
}

// Delivers `text` at `time` into new/, or into cur/ with `flags`; answers the unique name.
inline std::string Deliver(const std::filesystem::path& root, long time, const std::string& text,
                           const char* flags = nullptr, const std::string& tail = ".M1P1.host") {
    std::string unique = std::to_string(time) + tail;
    auto file = flags == nullptr ? root / "new" / unique : root / "cur" / (unique + ":2," + flags);
    std::ofstream(file, std::ios::binary) << text;
    return unique;
}

// MAPI.INI in `windows` with one profile, the default one.
inline bool WriteMapiProfile(const std::filesystem::path& windows, const std::string& profile,
                             const std::string& maildir, const std::string& password) {
    auto hash = win16::password::Hash(password);
    if (!hash) return false;
    std::filesystem::create_directories(windows);
    std::ofstream(windows / "MAPI.INI")
        << "[MAPI]\nDefaultProfile=" << profile << "\n[" << profile << "]\nMaildir=" << maildir
        << "\nPassword=" << *hash << "\n";
    return true;
}

// Adds a profile to MAPI.INI in `windows`, after those there.
inline bool AddMapiProfile(const std::filesystem::path& windows, const std::string& profile,
                           const std::string& maildir, const std::string& password) {
    auto hash = win16::password::Hash(password);
    if (!hash) return false;
    std::ofstream(windows / "MAPI.INI", std::ios::app)
        << "[" << profile << "]\nMaildir=" << maildir << "\nPassword=" << *hash << "\n";
    return true;
}

} // namespace test_mail_store
