// The dialog tests' program and what they read out of its dumps: the dump's "dialog" member lists
// every control of the active dialog with its id, text, enabled, visible, focus and check mark.
#pragma once

#include <gtest/gtest.h>

#include "harness/program.h"
#include "support/test_support.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace setup_dialog {

// The caption of the dialog open at the dump, or empty when none was.
inline std::string Caption(const std::string& dump) {
    auto at = dump.find("\"dialog\":{");
    if (at == std::string::npos) return {};
    return testing_support::JsonField(dump.substr(at + 9), "caption");
}

// The dump's record of the control with `id` (the first one, for the labels that share 100).
inline std::string Control(const std::string& dump, int id) {
    auto dialog = dump.find("\"dialog\":{");
    if (dialog == std::string::npos) return {};
    std::string key = "{\"id\":" + std::to_string(id) + ",";
    auto at = dump.find(key, dialog);
    if (at == std::string::npos) return {};
    return dump.substr(at, dump.find('}', at) - at + 1);
}

inline std::string Field(const std::string& dump, int id, const char* field) {
    return testing_support::JsonField(Control(dump, id), field);
}
inline bool Enabled(const std::string& dump, int id) {
    return Field(dump, id, "enabled") == "true";
}
inline bool Visible(const std::string& dump, int id) {
    return Field(dump, id, "visible") == "true";
}
inline bool Focused(const std::string& dump, int id) {
    return Field(dump, id, "focus") == "true";
}
inline std::string Check(const std::string& dump, int id) {
    return Field(dump, id, "check");
}

// A program with a one-message mailbox C:\MAIL.MBX and `keys` besides, so that it starts without
// Setup.
inline void Configured(harness_program::Program& program, std::vector<std::string> keys = {}) {
    program.File("MAIL.MBX", harness_program::Mailbox(1));
    keys.insert(keys.begin(), "MailFile=C:\\MAIL.MBX");
    program.Config(keys);
}

// Each named field of the dump holds its value.
inline void ExpectFields(const std::string& dump,
                         std::initializer_list<std::pair<const char*, const char*>> fields) {
    for (const auto& [name, value] : fields)
        EXPECT_EQ(testing_support::JsonField(dump, name), value) << name;
}

} // namespace setup_dialog
