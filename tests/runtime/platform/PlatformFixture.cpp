/*
 * File helpers for the platform tests, which write and read whole files as raw bytes.
 */
#include "PlatformFixture.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace rt {

void PlatformTest::writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  // Replaces what the file held before.
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string PlatformTest::readFile(const std::filesystem::path& p) {
  // A missing file reads as an empty string, not as an error.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PlatformTest::runningAsRoot() { return ::geteuid() == 0; }

}  // namespace rt
