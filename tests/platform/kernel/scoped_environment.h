// Changes to the process environment that the kernel tests make and take back: an environment
// variable, and the drive mapping with the current directory (which a test points into its own
// temporary folder, removed when the test ends).
#pragma once

#include "dos/dos_namespace.h"
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace kernel_tests {

// Sets (or, for null, removes) an environment variable while it lives.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    }
    ScopedVariable(const char* name, const std::string& value)
        : ScopedVariable(name, value.c_str()) {}
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Maps drives as testing_support::MapDrives does, and puts the old mapping, current directory
// and DOS environment back when it goes.
class ScopedDrives {
  public:
    ScopedDrives(const std::string& drives, const std::filesystem::path& currentDirectory) {
        if (const char* old = std::getenv("POSTLET_DRIVES")) oldDrives_ = old;
        std::error_code ec;
        oldDirectory_ = std::filesystem::current_path(ec);
        if (ec) oldDirectory_ = "/";
        Map(drives, currentDirectory);
    }
    // Maps again within the same test; what is put back stays the state from before the test.
    void Map(const std::string& drives, const std::filesystem::path& currentDirectory) {
        testing_support::MapDrives(drives, currentDirectory);
    }
    ~ScopedDrives() {
        std::error_code ec;
        std::filesystem::current_path(oldDirectory_, ec);
        if (oldDrives_)
            setenv("POSTLET_DRIVES", oldDrives_->c_str(), 1);
        else
            unsetenv("POSTLET_DRIVES");
        win16::dos::InitDrives();
        win16::dos::InitEnvironment();
    }
    ScopedDrives(const ScopedDrives&) = delete;
    ScopedDrives& operator=(const ScopedDrives&) = delete;

  private:
    std::optional<std::string> oldDrives_;
    std::filesystem::path oldDirectory_;
};

} // namespace kernel_tests
