// Which source folder may include which: one table over every `#include` line under src/, each
// rule with its reason. An include against the table fails with its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "runtime/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

// One row of the table. Permission does not pass on through another folder: runtime/render lists
// runtime/core beside runtime/display because each include is judged by the folder it names
// itself.
struct Rule {
  std::string folder;                // the including folder ("runtime/core", "quillkit", "framework", ...)
  std::set<std::string> mayInclude;  // folders its quoted includes may name, besides its own
  // Quoted in the failure text, so it should read well after "may not include".
  const char* reason;
};

// Leaves out runtime/testing, so no row built on this set lets shipped code include the test
// infrastructure.
const std::set<std::string> kRuntimeAll = {"runtime/core",   "runtime/platform", "runtime/display",
                                           "runtime/render", "runtime/sound",    "runtime/launch",
                                           "runtime/webview",  "runtime/headless", "runtime/window"};

// Takes the base by value and widens that copy, so kRuntimeAll stays as it is for the next row. An
// empty second argument gives a plain copy.
std::set<std::string> with(std::set<std::string> base, std::initializer_list<std::string> more) {
  base.insert(more.begin(), more.end());
  return base;
}

// Must stay below kRuntimeAll and above kRules: constants of one source file are initialised from
// top to bottom, and each of these copies the one before it.
const std::set<std::string> kScenesMay = with(kRuntimeAll, {"quillkit", "framework", "savedata", "services",
                                                            "adverts", "puzzle", "screens"});

// Folder names must be spelled as folderOf returns them. Give a folder one row only, since ruleFor
// stops at the first match. A new folder under runtime/ needs just a row here; a new top-level one
// must also be added to the list in folderOf.
const std::vector<Rule> kRules = {
    {"runtime/core", {}, "the values, events and the frame loop stand on nothing"},
    {"runtime/platform", {"runtime/core"}, "files, storage and HTTP need only the values and the loop"},
    {"runtime/display", {"runtime/core"}, "the display list knows no renderer, file or device"},
    {"runtime/render", {"runtime/core", "runtime/display"}, "the renderer draws the display list"},
    {"runtime/sound", {"runtime/core", "runtime/display", "runtime/platform"},
     "sounds come from the art library's symbols and the install folder"},
    {"runtime/launch", {"runtime/core", "runtime/display", "runtime/platform"},
     "the command line and scripted input are shared by both runners, so they name no backend"},
    {"runtime/webview", {"runtime/core", "runtime/display", "runtime/platform"},
     "the web view fetches pages over the runtime's HTTP and shows them on the display list"},
    {"runtime/headless", with(kRuntimeAll, {}), "a runner may use any runtime layer but the window"},
    {"runtime/window", with(kRuntimeAll, {}), "a runner may use any runtime layer"},
    {"runtime/testing", with(kRuntimeAll, {}), "test infrastructure sits on top of the runtime"},
    {"quillkit", kRuntimeAll, "the in-house library stands on the runtime alone"},
    {"framework", with(kRuntimeAll, {"quillkit"}),
     "the framework is what the other game folders stand on; the files below that may reach up are named"},
    {"savedata", with(kRuntimeAll, {"quillkit", "framework", "services"}),
     "the stores stand on the framework; the data migration asks the system services for the user id and the inquiry page"},
    {"services", with(kRuntimeAll, {"quillkit", "framework", "savedata"}),
     "a service reads and writes the save map"},
    {"adverts", with(kRuntimeAll, {"quillkit", "framework", "savedata", "services"}),
     "the advert coordinator uses the request object and the analytics"},
    {"puzzle", kScenesMay, "a scene may use anything below it and name the scene it changes to"},
    {"screens", kScenesMay, "a scene may use anything below it and name the scene it changes to"},
    {"binary", with(kRuntimeAll, {"quillkit", "framework"}), "the game binary starts the runtime and `Main`"},
};

// Framework files that may include a folder above the framework, and why.
struct Exception {
  // The whole path from src/ with forward slashes, compared letter for letter, so a header and its
  // .cpp need a row each.
  std::string file;
  // Added to what the framework row already allows, not a replacement for it.
  std::set<std::string> mayInclude;
  const char* reason;
};
const std::vector<Exception> kFrameworkExceptions = {
    {"framework/Main.h", {"savedata"}, "`Main` holds the save store"},
    {"framework/Main.cpp", {"savedata", "services", "adverts", "puzzle", "screens"},
     "`Main` makes the store, the tables, the services and the adverts, and registers the scenes"},
    {"framework/MainShori.cpp", {"services", "adverts"}, "the start-up makes the platform services"},
    {"framework/SceneLoop.cpp", {"adverts"}, "every scene closes the adverts when it leaves or is held"},
    {"framework/SceneController.cpp", {"savedata", "services", "adverts"},
     "a scene change counts for the adverts, asks for the opt-in and raises the data transfer"},
    {"framework/SutilityDisplay.cpp", {"savedata", "services"}, "the shared pop-ups save pictures and share"},
    {"framework/TutilityDisplay.cpp", {"savedata"}, "the shared pictures are saved through the file store"},
};

// Headers of the libraries behind the runtime, and of nothing else.
const std::regex kBackendHeader(R"(^(SDL|cairo|pango|librsvg|curl/|httplib|openssl/))");

// The folder a path under src/ belongs to, in the table's names ("" for none).
std::string folderOf(const std::string& path) {
  const auto slash = path.find('/');
  // A bare name has no folder. This also makes an include such as "MyFile.h" come back empty,
  // which violations refuses even when the header lies beside the including file.
  if (slash == std::string::npos) return path == "kumipa2.cpp" ? "binary" : "";
  const std::string top = path.substr(0, slash);
  if (top == "runtime") {
    // Runtime layers are told apart by their second part: "runtime/core/Amf3.h" gives
    // "runtime/core", while a file directly in runtime/ gives "".
    const auto next = path.find('/', slash + 1);
    return next == std::string::npos ? "" : path.substr(0, next);
  }
  // Has to come before the loop below. These paths also start with "framework", and would
  // otherwise be judged by the framework's wider row.
  if (path.rfind("framework/quillkit/", 0) == 0) return "quillkit";
  for (const char* game : {"framework", "savedata", "puzzle", "screens", "services", "adverts"}) {
    if (top == game) return top;
  }
  return "";
}

// Points into kRules, which is constant and lives as long as the program. Null means the folder
// has no row, and the caller must test for that.
const Rule* ruleFor(const std::string& folder) {
  for (const Rule& r : kRules) {
    if (r.folder == folder) return &r;
  }
  return nullptr;
}

// Every include under srcRoot that the table refuses, as "file:line: what (why)".
std::vector<std::string> violations(const fs::path& srcRoot) {
  // Group 1 is the opening bracket or quote, group 2 the path. Matching goes line by line without
  // preprocessing, so an include under an inactive #if counts as well, while one behind // does
  // not.
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<std::string> out;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(srcRoot)) {
    const auto ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(e.path());
  }
  // Directory iteration comes in no promised order; sorting keeps the report the same from run to
  // run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    // The generic form has forward slashes on any platform, as the table and the exceptions do.
    const std::string rel = fs::relative(file, srcRoot).generic_string();
    const std::string from = folderOf(rel);
    // May be null here. The file is still read, because the check on library headers below needs
    // no row.
    const Rule* rule = ruleFor(from);
    std::ifstream in(file);
    std::string line;
    // Counts from 1 as editors do. The early continues still pass through ++n, so skipped lines
    // are counted.
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      const std::string target = m[2];
      const std::string where = "src/" + rel + ":" + std::to_string(n) + ": includes " + target;
      if (m[1] == "<") {
        // Here rfind with position 0 asks whether the text starts with "runtime/". Angle includes
        // are held to this check alone; the standard library and other system headers pass from
        // anywhere.
        if (std::regex_search(target, kBackendHeader) && from.rfind("runtime/", 0) != 0) {
          out.push_back(where + " (only src/runtime/ includes SDL, cairo, pango, librsvg, curl or httplib)");
        }
        continue;
      }
      if (!rule) {
        out.push_back(where + " (a file outside the table's folders: give its folder a rule)");
        continue;
      }
      // The target is judged by its spelling only and is never opened, so it need not exist.
      const std::string to = folderOf(target);
      if (to.empty()) {
        out.push_back(where + " (name includes by their path from src/)");
        continue;
      }
      // The null test above makes this dereference valid. A folder's own headers pass here without
      // being listed in its row.
      if (to == from || rule->mayInclude.count(to)) continue;
      bool excepted = false;
      for (const Exception& e : kFrameworkExceptions) {
        // Matches the file, not the folder: the exception of framework/Main.cpp opens nothing for
        // framework/MainShori.cpp.
        if (e.file == rel && e.mayInclude.count(to)) excepted = true;
      }
      if (excepted) continue;
      // Asked before the framework branch, so a framework file that includes a scene is told who
      // may include scenes and is not invited to add an exception.
      if (to == "puzzle" || to == "screens") {
        out.push_back(where + " (scenes are included only by framework/Main.cpp, which registers them, and by one another)");
      } else if (from == "framework") {
        out.push_back(where + " (" + rule->reason + ": add the file to the exceptions with its reason)");
      } else {
        out.push_back(where + " (" + from + " may not include " + to + ": " + rule->reason + ")");
      }
    }
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(Layering, EveryIncludeUnderSrcFollowsTheTable) {
  const auto found = violations(fs::path(KP_SOURCE_DIR) / "src");
  // All refusals are gathered first and printed in one failure, so a single run shows the whole
  // list.
  EXPECT_TRUE(found.empty()) << joined(found);
}

// A row left behind by a renamed or deleted file would quietly grant its permission to a later
// file of the same name.
TEST(Layering, EveryNamedExceptionStillExists) {
  for (const Exception& e : kFrameworkExceptions) {
    EXPECT_TRUE(fs::exists(fs::path(KP_SOURCE_DIR) / "src" / e.file)) << e.file << " is gone: drop its exception";
  }
}

// The checker itself, on small trees: what it must refuse, with the file and line it names.
TEST(Layering, RefusesAnUpwardIncludeWithItsFileAndLine) {
  struct Case {
    std::string file;
    std::string text;
    std::string expected;  // the start of the one report, "" for none
  };
  const std::vector<Case> cases = {
      {"runtime/core/A.h", "#pragma once\n#include \"framework/Main.h\"\n", "src/runtime/core/A.h:2: includes framework/Main.h"},
      {"runtime/core/A.h", "#include \"runtime/display/Stage.h\"\n", "src/runtime/core/A.h:1: includes runtime/display/Stage.h"},
      {"runtime/launch/A.cpp", "#include \"runtime/window/SdlWindow.h\"\n", "src/runtime/launch/A.cpp:1:"},
      {"framework/Foo.cpp", "#include <SDL.h>\n", "src/framework/Foo.cpp:1: includes SDL.h"},
      {"services/Foo.cpp", "  #  include <curl/curl.h>\n", "src/services/Foo.cpp:1: includes curl/curl.h"},
      {"framework/quillkit/Str.cpp", "#include \"framework/Main.h\"\n", "src/framework/quillkit/Str.cpp:1:"},
      {"framework/MyClick.cpp", "\n\n#include \"savedata/Tables.h\"\n", "src/framework/MyClick.cpp:3: includes savedata/Tables.h"},
      {"framework/Main.cpp", "#include \"screens/TitleScene.h\"\n#include \"savedata/Tables.h\"\n", ""},
      {"framework/MainShori.cpp", "#include \"screens/TitleScene.h\"\n", "src/framework/MainShori.cpp:1:"},
      {"services/MyDB.cpp", "#include \"puzzle/GameScene.h\"\n", "src/services/MyDB.cpp:1:"},
      {"services/MyDB.cpp", "#include \"adverts/AdManager.h\"\n", "src/services/MyDB.cpp:1:"},
      {"adverts/AdManager.cpp", "#include \"services/MyAnalytics.h\"\n#include \"framework/Main.h\"\n", ""},
      {"screens/TitleScene.cpp", "#include \"puzzle/GameScene.h\"\n#include \"adverts/AdManager.h\"\n#include \"runtime/launch/LaunchOptions.h\"\n", ""},
      {"puzzle/GameScene.cpp", "#include \"screens/SelectScene.h\"\n#include <cmath>\n", ""},
      {"savedata/MyFile.cpp", "#include \"adverts/AdManager.h\"\n", "src/savedata/MyFile.cpp:1:"},
      {"savedata/MyFile.cpp", "#include \"MyFile.h\"\n", "src/savedata/MyFile.cpp:1: includes MyFile.h"},
      {"kumipa2.cpp", "#include \"runtime/window/DesktopRunner.h\"\n#include \"framework/Main.h\"\n", ""},
  };
  for (const Case& c : cases) {
    // A new tree for each case, so the file of one case cannot add a report to the next.
    rt::testkit::TempDir tmp;
    const fs::path file = tmp.path() / "src" / c.file;
    fs::create_directories(file.parent_path());
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before violations reads it.
    std::ofstream(file) << c.text;
    const auto found = violations(tmp.path() / "src");
    if (c.expected.empty()) {
      EXPECT_TRUE(found.empty()) << c.file << ":\n" << joined(found);
    } else {
      // Has to be an ASSERT, since the next line reads found[0].
      ASSERT_EQ(found.size(), 1u) << c.file << ":\n" << joined(found);
      // Only the start is compared, so the wording of a reason can change without touching the
      // cases.
      EXPECT_EQ(found[0].rfind(c.expected, 0), 0u) << found[0];
    }
  }
}

}  // namespace
