// Salted password hashes in the form /etc/shadow keeps them, for the mail providers' profiles and
// users files: the password itself is never stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win16::password {

// A new hash of `password` with a fresh random salt (the host's preferred method); nullopt when
// the host cannot make one.
std::optional<std::string> Hash(std::string_view password);
// True when `password` gives `hash`. An empty, malformed or locked ("!", "*") hash matches nothing.
bool Matches(std::string_view password, std::string_view hash);

} // namespace win16::password
