// Salted password hashes through libcrypt, as /etc/shadow holds them.
#include <win16/password_hash.h>

#include <crypt.h>

#include <cstring>

namespace win16::password {

std::optional<std::string> Hash(std::string_view password) {
    // A null prefix asks for the host's preferred method (yescrypt on Debian) and a salt from the
    // host's random source.
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn(nullptr, 0, nullptr, 0, salt, sizeof salt) == nullptr) return std::nullopt;
    crypt_data data{};
    std::string text(password);
    const char* hash = crypt_rn(text.c_str(), salt, &data, sizeof data);
    std::memset(text.data(), 0, text.size());
    if (hash == nullptr || hash[0] == '*') return std::nullopt;
    return std::string(hash);
}

bool Matches(std::string_view password, std::string_view hash) {
    if (hash.size() < 2 || hash[0] == '!' || hash[0] == '*') return false;
    crypt_data data{};
    std::string text(password);
    std::string setting(hash);
    const char* result = crypt_rn(text.c_str(), setting.c_str(), &data, sizeof data);
    std::memset(text.data(), 0, text.size());
    if (result == nullptr || result[0] == '*') return false;
    // Compared in full and without an early exit, so the time says nothing of where they part.
    size_t length = std::strlen(result);
    if (length != setting.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < length; ++i)
        difference |= static_cast<unsigned char>(result[i] ^ setting[i]);
    return difference == 0;
}

} // namespace win16::password
