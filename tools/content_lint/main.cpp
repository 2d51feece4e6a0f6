// content_lint DIR [--games N] [--seed S]
// Checks the stage table "stage.txt" and the part tables "rinsetu_1.txt" to "rinsetu_7.txt" of
// DIR with the game's own table reader and puzzle rules. Prints one line per problem, by stage
// and part; exits 0 when there is none, 1 when there are problems, 2 on a usage error.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "ContentLint.h"
#include "runtime/platform/Utf8Text.h"
#include "savedata/TextLoader.h"

namespace {

int usage() {
  std::cerr << "usage: content_lint DIR [--games N] [--seed S]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir;
  ContentLint::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--games" || arg == "--seed") && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long long v = std::strtoull(argv[++i], &end, 10);
      if (*end != '\0') return usage();
      if (arg == "--games") options.games = static_cast<int>(v);
      else options.seed = v;
    } else if (!arg.empty() && arg[0] != '-' && dir.empty()) {
      dir = arg;
    } else {
      return usage();
    }
  }
  if (dir.empty()) return usage();
  if (!std::filesystem::is_directory(dir)) {
    std::cerr << "content_lint: " << dir.string() << " is not a folder\n";
    return 2;
  }

  // The texts as the game's text store hands them out; a missing file is "".
  std::map<std::string, std::string, std::less<>> texts;
  auto source = [&](std::string_view name) {
    auto it = texts.find(name);
    if (it == texts.end()) {
      std::ifstream in(dir / std::string(name), std::ios::binary);
      std::stringstream s;
      if (in) s << in.rdbuf();
      it = texts.emplace(std::string(name), TextLoader::normalize(rt::Utf8Text::decode(s.str()))).first;
    }
    return it->second;
  };

  ContentLint lint(source, options);
  const auto problems = lint.run();
  for (const std::string& p : problems) std::cout << p << "\n";
  if (problems.empty()) {
    std::cout << "content_lint: " << lint.stagesChecked() << " stages, no problems\n";
    return 0;
  }
  std::cout << "content_lint: " << problems.size() << " problems in " << lint.stagesChecked() << " stages\n";
  return 1;
}
