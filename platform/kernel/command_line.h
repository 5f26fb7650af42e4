// The command line of a program that WinExec starts, taken apart as a DOS program's start-up code
// takes its own apart, and its arguments made fit for a host program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win16::kernel {

// The words of a command line. Blanks and tabs part them; double quotes group blanks into a word
// and are dropped; a backslash stands for itself except before a double quote: 2n backslashes
// and a quote give n backslashes and open or close the quotes, 2n+1 give n and a quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// An argument as a host program must see it: one that is an absolute DOS path on a mapped drive
// ("C:\MAIL\INBOX") becomes the host path it names (also when its last name does not exist yet
// or is a pattern); any other argument stays as written.
std::string HostArgument(const std::string& argument);

} // namespace win16::kernel
