// Which backend the process gets: POSTLET_DISPLAY names it, the environment decides without it,
// and a display that cannot be opened gives the headless backend with a word on standard error.
#include "backend/backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

using win16::backend::Current;
using win16::backend::SetCurrent;

// Sets environment variables for one test and puts the old values back.
class Environment {
  public:
    // Only the first Set of a name saves the old value, so setting DISPLAY three times still
    // restores what was there before the test. A null value unsets the variable.
    void Set(const char* name, const char* value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        // Drops the backend chosen under the test's environment, so the next test does not inherit
        // it.
        SetCurrent(nullptr);
    }

  private:
    // An empty optional means the variable was not set, which is different from set to an empty
    // string.
    std::map<std::string, std::optional<std::string>> saved_;
};

// Current keeps the backend it has, so it is cleared first to force a fresh choice from the
// environment as it is now.
std::string Chosen() {
    SetCurrent(nullptr);
    return Current().Name();
}

TEST(BackendChoice, FollowsPostletDisplayAndTheEnvironment) {
    Environment env;
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("POSTLET_DISPLAY", nullptr);
    EXPECT_EQ(Chosen(), "headless") << "no display anywhere";
    env.Set("POSTLET_DISPLAY", "headless");
    env.Set("DISPLAY", ":0");
    EXPECT_EQ(Chosen(), "headless") << "asked for, though a display is there";

    // A display that does not exist: SDL is tried and the program runs on without it.
    env.Set("DISPLAY", "/nonexistent/socket:77");
    // Covers SDL asked for by name and SDL tried because a display is named. The cast gives both
    // list elements the type const char*, without which the list's type could not be deduced.
    for (const char* asked : {"sdl", static_cast<const char*>(nullptr)}) {
        env.Set("POSTLET_DISPLAY", asked);
        ::testing::internal::CaptureStderr();
        // The choice is made inside Chosen, so only that call needs to lie between capture and
        // release of standard error.
        std::string name = Chosen();
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(name, "headless");
        EXPECT_NE(said.find("running headless"), std::string::npos) << said;
    }

    // With no display the answer is headless whatever the name, so the report on standard error is
    // what shows that "vga" was noticed.
    env.Set("DISPLAY", nullptr);
    env.Set("POSTLET_DISPLAY", "vga");
    ::testing::internal::CaptureStderr();
    std::string name = Chosen();
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(name, "headless");
    EXPECT_NE(said.find("\"vga\""), std::string::npos) << "a wrong name is reported: " << said;
}

TEST(BackendChoice, SetCurrentReplacesTheBackend) {
    Environment env;
    // The least that satisfies the interface. Only Name matters, as it tells this backend from the
    // built-in ones.
    struct Fake final : win16::backend::Backend {
        const char* Name() const override { return "fake"; }
        void Present(const win16::backend::Scene&) override {}
        std::vector<win16::backend::HostEvent> Wait(std::optional<std::chrono::milliseconds>,
                                                    std::span<WaitFd>) override {
            return {};
        }
        bool Play(const win16::backend::Sound&) override { return false; }
        void SetClipboardText(const std::optional<std::string>&) override {}
        std::optional<std::string> ClipboardText() override { return std::nullopt; }
    };
    SetCurrent(std::make_unique<Fake>());
    EXPECT_STREQ(Current().Name(), "fake");
    // Comparing addresses shows that two calls return the same object, which comparing names could
    // not.
    EXPECT_EQ(&Current(), &Current()) << "kept, not made anew";
}

} // namespace
