// Mail in today's character sets, as the harness tests poll it from a mailbox file and from a
// Dovecot mailbox: the fixture charsets.mbx, and its five senders and subjects as the list shows
// them in three code pages, in the dump's UTF-8.
#pragma once

#include "support/test_support.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace charset_mail {

using Entry = std::pair<std::string, std::string>;

inline std::string Mailbox() {
    std::ifstream in(std::string(POSTLET_FIXTURES) + "/mail/charsets.mbx", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixture's messages without their "From " separator lines, with "\r\n" line ends, as a
// server holds them.
inline std::vector<std::string> Messages() {
    std::vector<std::string> messages;
    std::istringstream in(Mailbox());
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("From ")) {
            messages.emplace_back();
            continue;
        }
        if (!messages.empty()) messages.back() += line + "\r\n";
    }
    return messages;
}

struct CodePageList {
    const char* codePage;
    std::vector<Entry> entries; // in the mailbox's order
};

// UTF-8, B and Q words, ISO-8859-2 and -15, KOI8-R, raw UTF-8, a character split across two
// words of a folded line, and a character set no one knows (its bytes shown as they are).
inline const std::vector<CodePageList>& Expected() {
    static const std::vector<CodePageList> lists = {
        {"1252",
         {{"Jörg Müller", "Grüße aus Köln"},
          {"Pawe? ?ak", "Café at noon"},
          {"???? ??????", "?????? ?? ??????"},
          {"Ann", "Grüe und 10 €"},
          {"Zoë Raw", "café"}}},
        {"1250",
         {{"Jörg Müller", "Grüße aus Köln"},
          {"Paweł Żak", "Café at noon"},
          {"???? ??????", "?????? ?? ??????"},
          {"Ann", "Grüe und 10 €"},
          {"Zoë Raw", "café"}}},
        {"1251",
         {{"J?rg M?ller", "Gr??e aus K?ln"},
          {"Pawe? ?ak", "Caf? at noon"},
          {"Иван Петров", "Привет из Москвы"},
          {"Ann", "Gr?e und 10 €"},
          {"Zo? Raw", "cafй"}}},
    };
    return lists;
}

} // namespace charset_mail
