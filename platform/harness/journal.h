// The journal: one JSON object a line for every observable event of the emulated system, written to
// the file named by POSTLET_JOURNAL ("-" or "stdout" for standard output). Tests inside the process
// may also watch the events as they are written.
#pragma once

#include <win16/dllservice.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace win16::harness {

// The journal's fields and its writer are the same ones the loaded libraries use.
using service::Journal;
using service::JournalField;

// Opens the journal named by the environment (no-op when the variable is unset).
void OpenJournal();
void CloseJournal();

// An observer receives every line as written (without its line feed); tests use it. Passing an
// empty function removes the observer.
void SetJournalObserver(std::function<void(const std::string&)> observer);

// The journal's recent lines, for the script runner's "until": every line is numbered from 1 in
// the order written, whether or not a journal file is open, and the last 1024 are kept.
uint64_t JournalSequence(); // the number of the last line written (0 before any)
// Calls `visit` with each kept line numbered above `after`, oldest first.
void ForEachJournalLineAfter(
    uint64_t after, const std::function<void(uint64_t number, const std::string& line)>& visit);

// JSON string quoting of code page text, for those who build their own lines: the result is
// UTF-8.
std::string JsonQuote(std::string_view text);
// JSON text whose strings hold code page text, as UTF-8 (its syntax is ASCII and stays).
std::string JsonFromAnsi(std::string_view json);

} // namespace win16::harness
