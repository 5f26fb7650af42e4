// The fixture of the DOS services' tests: a temporary folder mapped as C: and made current, and
// the host's current directory and drives put back afterwards.
#pragma once

#include "dos/dos_internal.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/vfs.h>

class DosTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = std::filesystem::current_path(); }
    void TearDown() override { testing_support::MapDrives("", saved_); }

    // C: is the temporary folder (and `extra` more mappings); the host directory is `current`,
    // the temporary folder itself when empty.
    void MapC(const std::string& extra = "", const std::filesystem::path& current = {}) {
        std::string drives = "C=" + root().string();
        if (!extra.empty()) drives += ";" + extra;
        testing_support::MapDrives(drives, current.empty() ? root() : current);
    }
    std::filesystem::path root() const { return std::filesystem::canonical(dir_.path()); }
    // Whether the temporary folder is on a file system whose folders the DOS layer watches.
    bool RootWatched() const {
        struct statfs volume {};
        return ::statfs(root().c_str(), &volume) == 0 &&
               win16::dos::WatchableFileSystem(static_cast<int64_t>(volume.f_type));
    }
    std::filesystem::path Write(std::string_view relative, std::string_view content = "") const {
        return dir_.Write(relative, content);
    }
    void MakeFolder(std::string_view relative) const {
        std::filesystem::create_directories(dir_.path() / relative);
    }

  private:
    testing_support::TempDir dir_;
    std::filesystem::path saved_;
};
