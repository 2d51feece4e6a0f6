// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace rt::testkit {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace rt::testkit
