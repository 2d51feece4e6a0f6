// The committed input script scripts/gallery_visit.txt (written from the README's positions) played
// by the game's binary headless on a folder holding a save with world 1 cleared: title, stage
// select, gallery (a tap, a pan, a two-finger pinch), back. Where it ends is read from the run's
// log, its pictures and the save file it leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Main.h"
#include "framework/SpineFixture.h"
#include "runtime/core/Value.h"
#include "runtime/display/BitmapData.h"
#include "runtime/render/PngCodec.h"
#include "runtime/testing/Harness.h"
#include "support/FrameDiff.h"

namespace {

namespace fs = std::filesystem;

TEST(GalleryScript, TheBinaryPlaysTheVisitAndEndsOnTheStageSelect) {
  spine::AppFolder folder;
  {
    // The fixture: world 1 cleared, the gallery badge up, the rating prompt answered.
    rt::Harness harness;
    auto app = harness.start<Main>();
    harness.step(5);
    const rt::Value d(app->so->data);
    for (int s = 1; s <= 5; ++s) d.get("clear_data")[1].set(static_cast<std::size_t>(s), 3);
    d.set("view_new", 1);
    d.set("reviewFlg", 1);
    ASSERT_TRUE(app->so->flush());
  }
  const fs::path dir = folder.dir.path();
  const std::string script = std::string(KP_TEST_DIR) + "/scripts/gallery_visit.txt";
  std::ostringstream cmd;
  cmd << "'" << KP_GAME_BINARY << "' --headless --frames 800 --storage '" << dir.string() << "' --input '"
      << script << "'";
  for (int f : {430, 470, 500, 540}) cmd << " --screenshot-at " << f << ":'" << (dir / (std::to_string(f) + ".png")).string() << "'";
  cmd << " --screenshot '" << (dir / "end.png").string() << "' > '" << (dir / "log.txt").string() << "' 2>&1";
  ASSERT_EQ(std::system(cmd.str().c_str()), 0);

  // The scenes, in order.
  std::ifstream log(dir / "log.txt");
  std::vector<std::string> scenes;
  for (std::string line; std::getline(log, line);) {
    const std::string mark = "[Main] 次のシーン: ";
    if (line.rfind(mark, 0) == 0) scenes.push_back(line.substr(mark.size()));
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"TitleScene", "SelectScene", "ViewScene", "SelectScene"}));

  // The gallery moved: zoomed onto the tapped object, panned, pinched.
  auto shot = [&](const std::string& name) { return rt::PngCodec::load((dir / (name + ".png")).string()); };
  const auto overview = shot("430"), zoomed = shot("470"), panned = shot("500"), pinched = shot("540");
  ASSERT_TRUE(overview && zoomed && panned && pinched && shot("end"));
  if (const char* keep = std::getenv("KP_SCRIPT_SHOTS")) {
    for (const char* name : {"430", "470", "500", "540", "end"}) fs::copy_file(dir / (std::string(name) + ".png"), fs::path(keep) / (std::string(name) + ".png"), fs::copy_options::overwrite_existing);
  }
  EXPECT_GT(framediff::share(*overview, *zoomed), 0.5) << "the tap zoomed onto the object";
  EXPECT_GT(framediff::share(*zoomed, *panned), 0.2) << "the drag panned";
  EXPECT_GT(framediff::share(*panned, *pinched), 0.2) << "the two fingers zoomed";

  // The visit cleared the gallery badge.
  EXPECT_EQ(rt::Value(folder.newestOnDisk()).get("view_new").toInt(), 0);
}

}  // namespace
