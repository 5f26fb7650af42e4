// The mail the Maildir benchmarks write: a delivered note of about 700 bytes with the header lines
// such a message carries, numbered so that every sender and subject differ.
#pragma once

#include <string>

namespace bench {

inline std::string MessageText(int i) {
    std::string n = std::to_string(i);
    return "Return-Path: <sender" + n +
           "@example.org>\n"
           "Received: from relay.example.net by mx.example.org; Mon, 14 Dec 2026 09:00:00 +0000\n"
           "Message-ID: <" +
           n +
           "@example.org>\n"
           "Date: Mon, 14 Dec 2026 09:00:00 +0000\n"
           "From: Sender Number " +
           n + " <sender" + n +
           "@example.org>\n"
           "To: Alice <alice@example.org>\n"
           "Subject: Report " +
           n +
           " on the weekly figures\n"
           "MIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=us-ascii\n\n"
           "The body of the message, a few lines of text as a short note has them.\n"
           "Another line of the body, so that the file is as long as a real note.\n"
           "Regards,\nThe sender\n\n";
}

// The Maildir file name of message i: a delivery time one second after the one before, so that
// the delivery order is the numbering, and every other message seen.
inline std::string MaildirName(int i) {
    std::string unique = std::to_string(1765700000 + i) + ".M" + std::to_string(i) + ".bench";
    return i % 2 ? "new/" + unique : "cur/" + unique + ":2,S";
}

// The "From " line that opens message i in a mailbox.
inline std::string MailboxSeparator(int i) {
    return "From sender" + std::to_string(i) + "@example.org Mon Dec 14 09:00:00 2026\n";
}

} // namespace bench
