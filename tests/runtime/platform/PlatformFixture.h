// The fixture of the platform tests: a temporary folder holding the install, app-storage and
// user directories, a fresh runtime on the real clock, and the defaults restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/platform/Directories.h"
#include "runtime/testing/TempDir.h"

namespace rt {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime::reset(false);
    std::filesystem::create_directories(tmp.path() / "install");
    std::filesystem::create_directories(tmp.path() / "user");
    Directories::setInstall(tmp.path() / "install");
    Directories::setAppStorage(tmp.path() / "storage");
    Directories::setUser(tmp.path() / "user");
  }
  void TearDown() override {
    Directories::resetToDefaults();
    Runtime::reset(false);
  }

  void writeFile(const std::filesystem::path& p, const std::string& bytes);
  std::string readFile(const std::filesystem::path& p);
  static bool runningAsRoot();

  testkit::TempDir tmp;
};

}  // namespace rt
