// Where the puzzle scene's controls are: the README's table of positions hits the named controls,
// and on phone screens of other shapes the scene moves its controls to the edges, widens its
// areas, and still plays.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Pro.h"
#include "framework/quillkit/Device.h"
#include "framework/LifecycleFixture.h"
#include "framework/Main.h"
#include "support/PopupReference.h"
#include "puzzle/GameScene.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/render/FrameShot.h"
#include "support/PuzzleDriver.h"

namespace {

// Checks where the puzzle scene's controls lie, first against the position table parsed out of the
// README and then on simulated phone screens. The table's rows become Control records, and each
// point is hit-tested on the object found by its name, in a first pass with the menu band closed
// and a second with it open. The phone tests set the device profile and resolution before any game
// exists, since the game takes its layout from them at start-up, then compare control positions
// with the expected offsets and drop two parts to show that play still works.
struct Control {
  std::string what, name;
  double x, y;
};

// The rows of the README's table "Where to tap: the puzzle scene".
std::vector<Control> readmeControls() {
  std::ifstream in(std::string(KP_SOURCE_DIR) + "/README.md");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const auto start = text.find("### Where to tap: the puzzle scene");
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
  // and the empty list returned below.
  EXPECT_NE(start, std::string::npos);
  std::vector<Control> rows;
  if (start == std::string::npos) return rows;
  std::istringstream lines(text.substr(start));
  std::string line;
  // Matches four cells: a description, a name in backquotes and two numbers. The table's heading
  // and separator rows do not fit and are passed over.
  const std::regex row(R"(^\| ([^|]+) \| `([^`]+)` \| (-?[0-9.]+) \| (-?[0-9.]+) \|$)");
  bool inTable = false;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_match(line, m, row)) {
      rows.push_back({m[1], m[2], std::stod(m[3]), std::stod(m[4])});
      inTable = true;
    } else if (inTable && !line.starts_with("|")) {
      // The first line after the rows that is not part of a table ends the reading, so later
      // tables in the README are not taken in.
      break;
    }
  }
  return rows;
}

TEST(PuzzleLayout, EveryPositionOfTheReadmeHitsItsControl) {
  spine::AppFolder folder;
  life::Game game;
  game.toSelect();
  PuzzleDriver drive(game.harness, game.main());
  GameScene& scene = drive.open(1, 1);
  const std::vector<Control> controls = readmeControls();
  // Without this an empty or half-read table would let the loops pass with nothing checked.
  ASSERT_GE(controls.size(), 7u);
  for (const bool bandOpen : {false, true}) {
    if (bandOpen) {
      game.harness.tap({604, 180});
      game.harness.step(12);
    }
    for (const Control& c : controls) {
      // Rows that mention the open band are tested only in the second pass, all others only in the
      // first.
      if ((c.what.find("band open") != std::string::npos) != bandOpen) continue;
      SCOPED_TRACE(c.what);
      rt::DisplayObject* obj = scene.findByPath(c.name);
      ASSERT_NE(obj, nullptr) << c.name;
      EXPECT_TRUE(obj->visible());
      EXPECT_TRUE(obj->hitTestPoint(c.x, c.y, true)) << c.name << " at " << c.x << ", " << c.y;
      EXPECT_LT(c.y, 1020) << "under the advert band";
    }
  }
}

// A phone screen of another shape: the offsets of the scene.
class PhoneShape : public ::testing::Test {
 protected:
  // The profile and resolution are global, so they are put back for the tests that follow, and
  // Device drops what it kept of them.
  void TearDown() override {
    rt::DeviceInfo::reset();
    Device::forget();
  }
  void onPhone(rt::DeviceInfo::Profile profile, int rx, int ry) {
    rt::DeviceInfo::setProfile(profile);
    rt::DeviceInfo::setScreenResolution(rx, ry);
    // Comes after the new values are set, so that Device reads them afresh instead of answering
    // from the previous screen.
    Device::forget();
    screen = {static_cast<double>(rx), static_cast<double>(ry)};
  }
  // Opens 1_1 on that screen and checks the offsets; a part is picked and dropped.
  void check(int hosei, int hoseiX, const char* reference) {
    spine::AppFolder folder;
    // Built here and not as a fixture member, because the device settings must be in place before
    // the game starts.
    life::Game game(screen);
    game.toSelect();
    ASSERT_EQ(game.main().pro->dispHoseiY, hosei);
    ASSERT_EQ((game.main().displayWidth - 640) / 2, hoseiX);
    PuzzleDriver drive(game.harness, game.main());
    GameScene& scene = drive.open(1, 1);
    auto at = [&](const char* name) { return rt::Point{scene.findByPath(name)->x(), scene.findByPath(name)->y()}; };
    // Controls at the left edge move by minus hoseiX and those at the right by plus; the top ones
    // rise by hosei and the strip sinks by it. On the tall screen back_btn goes from 60 to -15 and
    // the strip from 800 to 875.
    EXPECT_EQ(at("back_btn").x, 62 - hoseiX);
    EXPECT_EQ(at("back_btn").y, 60 - hosei);
    EXPECT_EQ(at("dogaBtn").x, 578 + hoseiX);
    EXPECT_EQ(at("dogaBtn").y, 60 - hosei);
    EXPECT_EQ(at("menu_mc").x, 640 + hoseiX);
    EXPECT_EQ(at("menu_mc").y, 182 - hosei);
    EXPECT_EQ(at("modoruBtn").x, 578 + hoseiX);
    EXPECT_EQ(at("nukasi_mc").x, 330 + hoseiX);
    EXPECT_EQ(at("container_smc").y, 800 + hosei);
    EXPECT_EQ(at("mask_smc").y, 800 + hosei);
    EXPECT_EQ(at("_bar").y, 966 + hosei);
    EXPECT_EQ(at("_sign").y, 966 + hosei);
    for (const char* area : {"zoomTarget._area", "mask_mc._area", "mask_smc._area", "container_smc._area"}) {
      EXPECT_DOUBLE_EQ(scene.findByPath(area)->width(), 640 + 2 * hoseiX) << area;
    }
    EXPECT_EQ(scene.herfLimit(), 680) << "taken before the offsets";
    // Picking and dropping shows that the input positions follow the moved strip and the widened
    // areas.
    drive.drop(1, 1);
    EXPECT_TRUE(scene.placeShown(1));
    drive.drop(2, 2);
    EXPECT_TRUE(scene.placeShown(2));
    if (reference != nullptr) {
      EXPECT_TRUE(popuptest::matchesReference(*rt::FrameShot::capture(game.harness.stage()), reference));
    }
  }
  // The default serves the desktop test, which never calls onPhone().
  rt::Point screen{640, 1120};
};

TEST_F(PhoneShape, ATallScreenMovesTheTopUpAndTheStripDown) {
  onPhone(rt::DeviceInfo::Profile::Ios, 1170, 2532);
  check(75, 0, "puzzle_tall");
}

TEST_F(PhoneShape, AThreeByFourScreenMovesTheSidesOutAndWidensTheAreas) {
  onPhone(rt::DeviceInfo::Profile::Android, 1536, 2048);
  // Three quarters of the 1120 height is a width of 840, which is 200 more than 640, or 100 on
  // each side.
  check(0, 100, "puzzle_wide");
}

TEST_F(PhoneShape, TheDesktopKeepsBothOffsetsAtZero) { check(0, 0, nullptr); }

}  // namespace
