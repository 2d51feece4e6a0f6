// The committed tables and art are what the stage descriptions make: the generator, run on a copy
// of stages/, writes the same files byte for byte (so a description edited without running the
// generator, or a hand edit of a generated file, is caught).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "runtime/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Files under dir, relative to it.
std::set<std::string> files(const fs::path& dir) {
  std::set<std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).generic_string());
  }
  return out;
}

TEST(GeneratedContent, MatchesWhatTheDescriptionsMake) {
  const fs::path repo = KP_SOURCE_DIR;
  rt::testkit::TempDir tmp;
  const fs::path root = tmp.path();
  fs::copy(repo / "stages", root / "stages", fs::copy_options::recursive);
  const std::string cmd = "python3 '" + (repo / "tools/make-content/make_content.py").string() + "' --root '" +
                          root.string() + "' > '" + (root / "log.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read(root / "log.txt");
  for (const char* dir : {"textfile", "assets/stages", "assets/shared", "assets/screens", "assets/title", "assets/adverts"}) {
    SCOPED_TRACE(dir);
    const auto made = files(root / dir);
    auto committed = files(repo / dir);
    if (std::string(dir) == "textfile") {
      // the text folder holds more than the tables
      std::erase_if(committed, [&](const std::string& f) { return !made.count(f); });
    }
    EXPECT_EQ(made, committed);
    for (const std::string& f : made) {
      EXPECT_TRUE(read(root / dir / f) == read(repo / dir / f)) << f << " differs: run tools/make-content/make_content.py";
    }
  }
}

}  // namespace
