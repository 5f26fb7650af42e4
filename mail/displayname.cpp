// The display name of a "From:" value: the part of the sender that a person reads, taken out of
// the common forms "address (Name)", "\"Name\" <address>", "<address>" and "address {Name}", and
// then decoded. The value is worked on in place; no byte past its terminator is touched.
#include "mail/decode.h"
#include "mail/headerlist.h"

#include <cstring>

namespace {

// Cuts trailing white space off `value` and answers its new length.
int CutTrailingSpace(LPSTR value) {
    int length = static_cast<int>(std::strlen(value));
    while (length > 0 && IsHeaderSpace(value[length - 1])) value[--length] = '\0';
    return length;
}

BOOL IsSpaceOrQuote(char c) {
    return IsHeaderSpace(c) || c == '"';
}

// "address (Name)": the text inside the first parentheses, without any further "(" and white
// space after the opening one, and without ")" and white space before the closing one. Without a
// closing parenthesis the name runs to the end.
LPSTR NameInParentheses(LPSTR open) {
    LPSTR start = open + 1;
    while (*start == '(' || IsHeaderSpace(*start)) ++start;
    LPSTR close = std::strchr(start, ')');
    if (close != nullptr) {
        while (close > start && (close[-1] == ')' || IsHeaderSpace(close[-1]))) --close;
        *close = '\0';
    }
    return start;
}

// A value that ended in ">", which has been removed: "<address>" gives the address,
// "\"Name\" <address>" the name. A name written against the "<" keeps the "<" and the address.
LPSTR NameBeforeAddress(LPSTR value) {
    if (value[0] == '<') return value + 1;
    LPSTR open = std::strchr(value, '<');
    if (open == nullptr || !IsSpaceOrQuote(open[-1])) return value;
    LPSTR end = open;
    while (end > value && IsSpaceOrQuote(end[-1])) --end;
    *end = '\0';
    while (IsSpaceOrQuote(*value)) ++value;
    return value;
}

// A value that ended in "}", which has been removed: "address {Name}" gives the name; when a ")"
// stands directly before the "{", the text before that ")" is the name instead.
LPSTR NameInBraces(LPSTR value) {
    LPSTR open = std::strchr(value, '{');
    if (open == nullptr) return value;
    if (open > value && open[-1] == ')') {
        open[-1] = '\0';
        return value;
    }
    return open + 1;
}

} // namespace

void DisplayName(LPSTR value, LPSTR name, int limit) {
    LPSTR start = value;
    LPSTR open = std::strchr(value, '(');
    if (open != nullptr) {
        start = NameInParentheses(open);
    } else {
        int length = CutTrailingSpace(value);
        char last = length > 0 ? value[length - 1] : '\0';
        if (last == '>') {
            value[length - 1] = '\0';
            start = NameBeforeAddress(value);
        } else if (last == '}') {
            value[length - 1] = '\0';
            start = NameInBraces(value);
        }
    }
    DecodeHeaderText(name, start, limit);
}
