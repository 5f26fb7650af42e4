// The Maildir reader shared by the mail providers (MAPI.DLL, VIM.DLL).
#include <win16/charset.h>
#include <win16/maildir.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace win16::maildir {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text, not a copy, so it is valid only as long as that
// text is.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for a negative value, which a plain
               // char above 0x7F can be.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The delivery time that the unique name starts with ("1700000000.M12P34.host"), or -1.
long long NameTime(std::string_view unique) {
    long long value = 0;
    size_t i = 0;
    // At most twelve digits are read, so the value stays below 10^12 and cannot overflow. With a
    // thirteenth digit the loop stops on a digit instead of the dot, and the name counts as having
    // no time.
    for (; i < unique.size() && i < 12 && std::isdigit(static_cast<unsigned char>(unique[i])); ++i)
        value = value * 10 + (unique[i] - '0');
    if (i == 0 || i >= unique.size() || unique[i] != '.') return -1;
    return value;
}

// Appends the regular files of one folder to `out` without clearing it, so ListInbox can gather
// both folders in one list. A folder that cannot be opened gives false with the reason in `error`.
bool ListFolder(const fs::path& folder, bool inNew, std::vector<Message>& out,
                std::error_code& error) {
    fs::directory_iterator it(folder, error);
    if (error) return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return false;
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // A separate error code keeps a file whose type cannot be read from ending the listing:
        // that entry alone is skipped.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        Message m;
        // The colon parts the unique name from the flags: "1700000000.M1.host:2,RS" gives unique
        // "1700000000.M1.host" and flags "RS". Without a colon the whole name is the unique part,
        // and info of another form than ":2," leaves the flags empty.
        size_t info = name.find(':');
        m.unique = name.substr(0, info);
        if (info != std::string::npos && name.compare(info, 3, ":2,") == 0)
            m.flags = name.substr(info + 3);
        m.inNew = inNew;
        m.path = it->path();
        m.delivered = NameTime(m.unique);
        // A name without a leading time falls back on the file's modification time. If that cannot
        // be read either, 0 sorts the message before the dated ones.
        if (m.delivered < 0) {
            struct stat st {};
            m.delivered =
                ::stat(m.path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : 0;
        }
        out.push_back(std::move(m));
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the Q encoding: "a_=42" becomes "a B". An "=" without two hexadecimal digits after it is
// kept as an ordinary character, so malformed input loses nothing.
std::string DecodeQ(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Gathers six bits per character and gives out a byte whenever eight are there. "QUI=" brings 16,
// 20 and 8: after the second character 12 bits yield "A" and leave 4, after the third 10 bits
// yield "B" and leave 2, which are dropped. Bits already used run off the top of the unsigned
// value, which is harmless because only the low `count` bits still matter.
std::string DecodeB(std::string_view text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        int v = Base64Value(c);
        if (v < 0) continue; // padding and stray bytes
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// Text of `charset` in the code page; unknown sets keep their bytes.
std::string ToAnsi(std::string_view charset, std::string_view bytes) {
    std::string set(charset.substr(0, charset.find('*'))); // RFC 2231 language suffix
    std::string out(bytes.size(), '\0');
    int used = 0;
    int written = CharsetToAnsi(set.c_str(), bytes.data(), static_cast<int>(bytes.size()),
                                out.data(), static_cast<int>(out.size()), &used);
    // A negative result stands for a set that cannot be converted; the raw bytes are then the
    // answer.
    if (written < 0) return std::string(bytes);
    out.resize(static_cast<size_t>(written));
    // A character cut off by the end of its word is shown as one the code page lacks.
    if (static_cast<size_t>(used) < bytes.size()) out += '?';
    return out;
}

// `highBytes` tells real UTF-8 from plain ASCII, which passes the check too. It has a meaning only
// when the answer is true, since a failure may come after it was set.
bool IsValidUtf8(std::string_view text, bool& highBytes) {
    highBytes = false;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        // Refuses stray continuation bytes and the lead bytes 0xC0 and 0xC1, which could only
        // spell an ASCII character in two bytes.
        if (extra < 0 || (extra == 1 && c < 0xC2)) return false;
        if (extra > 0) highBytes = true;
        // The whole sequence must lie inside the text before its bytes are read: a three-byte lead
        // at index 4 needs index 6, so a size of 6 fails.
        if (i + static_cast<size_t>(extra) >= text.size() && extra > 0) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0xC0) != 0x80)
                return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Header text outside encoded words names no character set. It is converted only if it is valid
// UTF-8 with at least one non-ASCII character; other bytes pass unchanged, as if already in the
// code page.
std::string PlainToAnsi(std::string_view text) {
    bool high = false;
    if (IsValidUtf8(text, high) && high) return ToAnsi("UTF-8", text);
    return std::string(text);
}

// One encoded word at the start of `text` ("=?set?B?...?="): its length and decoded text.
std::optional<std::pair<size_t, std::string>> EncodedWord(std::string_view text) {
    if (text.size() < 8 || text.substr(0, 2) != "=?") return std::nullopt;
    size_t q1 = text.find('?', 2);
    if (q1 == std::string_view::npos || q1 + 2 >= text.size() || text[q1 + 2] != '?')
        return std::nullopt;
    char encoding = static_cast<char>(std::toupper(static_cast<unsigned char>(text[q1 + 1])));
    if (encoding != 'B' && encoding != 'Q') return std::nullopt;
    // The search starts behind the "?" that follows the encoding letter. One place earlier, a Q
    // payload that begins with an escape, as in "?Q?=41?=", would have its own "?=" taken for the
    // end.
    size_t end = text.find("?=", q1 + 3);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view charset = text.substr(2, q1 - 2);
    std::string_view payload = text.substr(q1 + 3, end - q1 - 3);
    if (charset.empty() || payload.find(' ') != std::string_view::npos) return std::nullopt;
    std::string bytes = encoding == 'B' ? DecodeB(payload) : DecodeQ(payload);
    return std::make_pair(end + 2, ToAnsi(charset, bytes));
}

// The display name of a From value: a quoted or plain phrase before "<address>", a comment after a
// bare address, or the address itself.
void SplitAddress(std::string_view value, Envelope& envelope) {
    value = Trim(value);
    // The last "<" opens the address, so one inside the display name does not cut the name short.
    size_t open = value.rfind('<');
    size_t close = open == std::string_view::npos ? open : value.find('>', open);
    std::string_view name;
    if (open != std::string_view::npos && close != std::string_view::npos) {
        envelope.fromAddress = std::string(Trim(value.substr(open + 1, close - open - 1)));
        name = Trim(value.substr(0, open));
    } else {
        size_t paren = value.find('(');
        size_t shut = paren == std::string_view::npos ? paren : value.rfind(')');
        if (paren != std::string_view::npos && shut != std::string_view::npos && shut > paren) {
            name = Trim(value.substr(paren + 1, shut - paren - 1));
            envelope.fromAddress = std::string(Trim(value.substr(0, paren)));
        } else {
            envelope.fromAddress = std::string(value);
        }
    }
    std::string phrase;
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        for (size_t i = 1; i + 1 < name.size(); ++i) {
            // A backslash gives way to the character it protects, so \" becomes a plain quote. The
            // bound keeps the step from landing on the closing quote.
            if (name[i] == '\\' && i + 2 < name.size()) ++i;
            phrase += name[i];
        }
    } else {
        phrase = std::string(name);
    }
    // Decoding comes after the split, so a "<" or a quote hidden in an encoded word cannot be
    // mistaken for address syntax.
    std::string decoded = DecodeHeaderText(phrase);
    envelope.fromName = Trim(decoded).empty() ? DecodeHeaderText(envelope.fromAddress) : decoded;
}

} // namespace

// Equal times are settled by the unique name, so the order does not depend on the order in which
// the directory gives its entries.
bool DeliveredBefore(const Message& a, const Message& b) {
    if (a.delivered != b.delivered) return a.delivered < b.delivered;
    return a.unique < b.unique;
}

std::optional<std::vector<Message>> ListInbox(const fs::path& root, std::error_code& error) {
    std::vector<Message> messages;
    error.clear();
    if (!ListFolder(root / "new", true, messages, error)) return std::nullopt;
    if (!ListFolder(root / "cur", false, messages, error)) return std::nullopt;
    std::sort(messages.begin(), messages.end(), DeliveredBefore);
    return messages;
}

// Scans for encoded words and copies the plain stretch before each one only when the word is
// found. An "=" that starts no valid word therefore simply stays in the plain text.
std::string DecodeHeaderText(std::string_view raw) {
    std::string out;
    bool afterWord = false; // the last thing copied was an encoded word
    size_t plainStart = 0;  // the plain text not yet copied starts here
    for (size_t i = 0; i < raw.size();) {
        auto word = raw[i] == '=' ? EncodedWord(raw.substr(i)) : std::nullopt;
        if (!word) {
            ++i;
            continue;
        }
        std::string_view between = raw.substr(plainStart, i - plainStart);
        // Blanks between two adjacent encoded words only separate them and are dropped:
        // "=?UTF-8?Q?a?= =?UTF-8?Q?b?=" gives "ab". Blanks beside plain text stay.
        if (!(afterWord && Trim(between).empty())) out += PlainToAnsi(between);
        out += word->second;
        i += word->first;
        plainStart = i;
        afterWord = true;
    }
    out += PlainToAnsi(raw.substr(plainStart));
    return out;
}

Envelope ParseEnvelope(std::string_view header) {
    Envelope envelope;
    std::string field; // the field being unfolded
    // Evaluates the field collected so far. It must run before `field` is overwritten, because a
    // field is known to be complete only when the next one starts or the header ends. The first
    // From and the first Subject win; later ones are ignored.
    auto finish = [&]() {
        size_t colon = field.find(':');
        if (colon == std::string::npos || colon == 0) return;
        std::string_view name = Trim(std::string_view(field).substr(0, colon));
        std::string_view value = std::string_view(field).substr(colon + 1);
        if (EqualsNoCase(name, "From") && !envelope.hasFrom) {
            envelope.hasFrom = true;
            SplitAddress(value, envelope);
        } else if (EqualsNoCase(name, "Subject") && !envelope.hasSubject) {
            envelope.hasSubject = true;
            envelope.subject = DecodeHeaderText(Trim(value));
        }
    };
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find('\n', pos);
        std::string_view line = header.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? header.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break; // the end of the header
        // A line that starts with a blank continues the field above it. It is appended with that
        // blank, so the words stay apart; with no field before it, it is ignored.
        if (line.front() == ' ' || line.front() == '\t') {
            if (!field.empty()) field.append(line);
            continue;
        }
        finish();
        field.assign(line);
    }
    // The last field has no successor to trigger its evaluation.
    finish();
    return envelope;
}

std::optional<Envelope> ReadEnvelope(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string header;
    std::array<char, 4096> chunk{};
    while (header.size() < kMaxHeaderBytes) {
        size_t want = std::min(chunk.size(), kMaxHeaderBytes - header.size());
        in.read(chunk.data(), static_cast<std::streamsize>(want));
        std::streamsize got = in.gcount();
        if (got <= 0) break;
        // The blank line may straddle two chunks, so the search backs up a little. If the first
        // 4096 bytes end in "\n\r" and the next chunk starts with "\n", searching from 4093 finds
        // the match at 4094.
        size_t searchFrom = header.size() >= 3 ? header.size() - 3 : 0;
        header.append(chunk.data(), static_cast<size_t>(got));
        size_t blank = header.find("\n\n", searchFrom);
        size_t blankCrLf = header.find("\n\r\n", searchFrom);
        if (blank != std::string::npos || blankCrLf != std::string::npos) break;
    }
    // Reaching the end of the file also puts the stream in a failed state, so only bad() is taken
    // as a read error. A header cut off by the end of the file or by the size limit is still
    // parsed.
    if (in.bad()) return std::nullopt;
    return ParseEnvelope(header);
}

bool MarkSeen(const fs::path& root, Message& message) {
    if (message.Seen() && !message.inNew) return true;
    std::string flags = message.flags;
    if (flags.find('S') == std::string::npos) flags += 'S';
    // Maildir keeps the flags in ASCII order, so "R" with "S" added is "RS" and "T" becomes "ST".
    std::sort(flags.begin(), flags.end());
    fs::path target = root / "cur" / (message.unique + ":2," + flags);
    std::error_code error;
    fs::rename(message.path, target, error);
    if (error) return false;
    // The record changes only after the rename has succeeded; on failure it keeps its former path,
    // flags and folder.
    message.path = target;
    message.flags = flags;
    message.inNew = false;
    return true;
}

} // namespace win16::maildir
