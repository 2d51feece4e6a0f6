// A temporary install directory with a "textfile/" folder, on a fresh runtime, for the tests of
// the text loads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/core/Runtime.h"
#include "runtime/platform/Directories.h"
#include "runtime/testing/TempDir.h"

class InstallDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::Runtime::reset(false);
    std::filesystem::create_directories(tmp.path() / "textfile");
    rt::Directories::setInstall(tmp.path());
  }
  void TearDown() override {
    rt::Directories::resetToDefaults();
    rt::Runtime::reset(false);
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(tmp.path() / "textfile" / name, std::ios::binary) << bytes;
  }

  rt::testkit::TempDir tmp;
};
