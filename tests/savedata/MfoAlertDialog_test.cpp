// The error dialog of the save store, on the headless stage: shown once, its two-press reset, its
// place above everything but the in-house full-screen advert, and what the screen shows.
#include "savedata/MfoAlertDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "FileStoreFixture.h"
#include "runtime/testing/Harness.h"
#include "runtime/render/FrameShot.h"

namespace {

// A scene or pop-up the game puts on the display root after the start-up.
std::shared_ptr<rt::Sprite> addScreen(rt::DisplayObjectContainer& root, const std::string& className,
                                      std::uint32_t rgb = 0xCC2222) {
  auto s = std::make_shared<rt::Sprite>();
  // The sprite gets its name by hand because stacking() and getChildByClassName() tell the root's
  // children apart by class name alone.
  s->setClassName(className);
  s->graphics()->beginFill(rgb);
  // The rectangle is as high as the stage (560 is half of it), so it lies behind the dialog
  // wherever the pixel tests look for the backdrop.
  s->graphics()->drawRect(0, 0, 640, 1120);
  s->graphics()->endFill();
  root.addChild(s);
  return s;
}

// Each test here starts with the load already failed and the dialog on the stage, since SetUp
// opens the store on a folder it cannot read. The folder is declared first because it points the
// app storage at its temporary directory and starts a new run before anything opens a store, and
// it is destroyed last.
class AlertDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Null maps skip both copies, so only the marker is written. Without it the folder would be
    // empty, which is how a first start looks, and that start opens and saves normally.
    folder.writeCopies(nullptr, nullptr);  // the marker without either copy: nothing readable
    app = std::make_shared<StoreApp>(harness);
  }
  // A test may have ended the app itself to play a restart; resetting the empty pointer again does
  // nothing.
  void TearDown() override { app.reset(); }

  // Null when the store put up no dialog. The first test asserts on it; the others dereference it
  // directly and rely on SetUp having made the load fail.
  MfoAlertDialog* dialog() { return app->store().dialog(); }
  // The path follows instance names down from "main", the name StoreApp gives the root. The same
  // button takes both presses, so calling this twice performs the whole reset.
  bool tapReset() { return harness.tapOn("main.alertDialog.mc_dialog.init_btn"); }
  // Children are listed bottom first, so the last name is the one drawn on top.
  std::vector<std::string> stacking() const {
    std::vector<std::string> out;
    for (const auto& c : app->root().children()) out.push_back(c->className());
    return out;
  }

  StoreFolder folder;
  rt::Harness harness;
  std::shared_ptr<StoreApp> app;
};

TEST_F(AlertDialogTest, AFailedLoadShowsTheErrorPanelOnce) {
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(stacking(), std::vector<std::string>{"MfoAlertDialog"}) << "the dialog is the root's only child";
  // Both flags are read from the class, not from one store, so they describe the whole run. That
  // is why the second store below finds the dialog already shown.
  EXPECT_EQ(MyFileObject::alertFlg(), 1);
  EXPECT_EQ(MyFileObject::resetDialogFlg(), 1);
  EXPECT_EQ(dialog()->mc_dialog()->currentFrame(), 1);
  EXPECT_TRUE(dialog()->mc_dialog()->visible());
  EXPECT_FALSE(dialog()->mc_restartDialog()->visible());
  EXPECT_EQ(dialog()->mc_dialog()->y(), 560) << "half the stage height";
  EXPECT_EQ(dialog()->mc_haikei()->y(), 560);

  // A second store that fails in the same run shows no second dialog, and no store saves.
  StoreFolder::writeMarker(folder.path() / "other_master");
  // The marker's name is the prefix plus "_master", so "other" meets the same marker without
  // copies as the fixture's store and fails in the same way.
  auto other = MyFileObject::getLocal("other");
  EXPECT_EQ(other->loadStatus(), MyFileObject::READ_FAILURE);
  EXPECT_EQ(other->dialog(), nullptr);
  EXPECT_EQ(app->root().numChildren(), 1);
  EXPECT_FALSE(other->flush());
}

TEST_F(AlertDialogTest, TheResetTakesTwoPressesAndThenOnlyTellsToRestart) {
  // This snapshot holds file names only, so comparing it proves that the first press neither makes
  // nor removes a file.
  const auto before = folder.files();
  ASSERT_TRUE(tapReset());
  EXPECT_EQ(dialog()->mc_dialog()->currentFrame(), 2) << "first press: the confirmation";
  EXPECT_EQ(MyFileObject::resetDialogFlg(), 2);
  EXPECT_EQ(folder.files(), before) << "nothing reset yet";

  // The flag goes 1, 2, 3: error shown, confirmation shown, reset carried out. With the second
  // press the panel gives way to the restart notice.
  ASSERT_TRUE(tapReset());
  EXPECT_EQ(MyFileObject::resetDialogFlg(), 3);
  EXPECT_FALSE(dialog()->mc_dialog()->visible());
  EXPECT_TRUE(dialog()->mc_restartDialog()->visible());
  // Both copies now exist at generation 1. Before the reset neither file was there and
  // generation() would have answered -1.
  EXPECT_EQ(StoreFolder::generation(folder.prim()), 1);
  EXPECT_EQ(StoreFolder::generation(folder.seco()), 1);
  EXPECT_FALSE(fs::exists(folder.errorLog()));
  EXPECT_EQ(app->store().data->size(), 1u) << "only savelastIterator";

  // Fresh files do not lift the refusal. The run stays unable to save until the next start, so
  // data set now cannot mix into the files just made.
  app->store().data->set("ini", 1);
  EXPECT_FALSE(app->store().flush()) << "still nothing reaches the device in this run";
  // Taken after the refused flush, so that whatever that call leaves in the folder is not blamed
  // on the third press.
  const auto afterReset = folder.files();
  const auto primBytes = StoreFolder::bytes(folder.prim());
  // The panel holding the button is hidden by now, so the press goes to the button's position
  // instead of being looked up by name.
  harness.tap(rt::Harness::centreOf(*dialog()->init_btn()));
  EXPECT_EQ(MyFileObject::resetDialogFlg(), 3) << "later presses do nothing";
  EXPECT_EQ(StoreFolder::bytes(folder.prim()), primBytes);
  EXPECT_EQ(folder.files(), afterReset);
}

TEST_F(AlertDialogTest, TheNextStartAfterTheResetLoadsFreshDataAndImportsTheOldSaveAgain) {
  // The old save is placed after the failed load. The reset leaves only savelastIterator in the
  // data, without oldSharedObjectDataConvertedFlg, so the next start imports this file and
  // clear_world comes back as 2.
  StoreFolder::write(folder.legacy(), rt::Value(rt::Object::make({{"ini", 1}, {"clear_world", 2}})));
  tapReset();
  tapReset();
  // The app ends; the next start is a new run.
  app.reset();
  // The refusal and the dialog flags last for the run, so they have to be cleared before the next
  // store is opened in the same process.
  MyFileObject::test_NewRun();

  rt::Harness next;
  auto again = std::make_shared<StoreApp>(next);
  EXPECT_EQ(again->store().dialog(), nullptr);
  EXPECT_FALSE(again->store().denied());
  EXPECT_EQ(again->store().data->get("clear_world").toInt(), 2);
  EXPECT_TRUE(again->store().flush());
}

TEST_F(AlertDialogTest, TheDialogStaysAboveScenesAndPopupsButBelowTheFullScreenAdvert) {
  // addChild puts the scene above the dialog; the expected order only holds after the step that
  // follows.
  addScreen(app->root(), "TitleScene");
  harness.step();
  EXPECT_EQ(stacking(), (std::vector<std::string>{"TitleScene", "MfoAlertDialog"}));

  // The advert is added before the pop-up on purpose. The children then stand as TitleScene,
  // MfoAlertDialog, JishaZengamen, ConfirmPop, and one step has to lift the dialog over the pop-up
  // and keep the advert over the dialog.
  addScreen(app->root(), "JishaZengamen");
  addScreen(app->root(), "ConfirmPop");
  harness.step();
  EXPECT_EQ(stacking(), (std::vector<std::string>{"TitleScene", "ConfirmPop", "MfoAlertDialog", "JishaZengamen"}));

  // A scene swapped for another keeps the count of children; the order is mended all the same.
  app->root().removeChild(app->root().getChildByClassName("TitleScene"));
  // One child out and one in leaves four, so a check that only watched the number of children
  // would miss the new scene on top.
  addScreen(app->root(), "SelectScene");
  harness.step();
  EXPECT_EQ(stacking(), (std::vector<std::string>{"ConfirmPop", "SelectScene", "MfoAlertDialog", "JishaZengamen"}));

  // Also after the reset, for the rest of the run.
  tapReset();
  tapReset();
  // With the advert gone, nothing may stand above the dialog, so it has to be the last child.
  app->root().removeChild(app->root().getChildByClassName("JishaZengamen"));
  addScreen(app->root(), "GameScene");
  harness.step();
  EXPECT_EQ(app->root().getChildAt(app->root().numChildren() - 1), dialog());
}

// A folder where none of the store's files can be made, whoever runs the test: the places of the
// temporary files are taken, "shared-objects" is a file, and the marker is a link into nowhere.
void blockEveryWrite(const fs::path& folder) {
  // A directory that is not empty can neither be opened as a file nor be cleared away by a plain
  // remove.
  fs::create_directories(folder / "kumipa2_prim.tmp" / "held");
  // The secondary copy lives below "shared-objects"; while that is a file, no directory can be
  // made there.
  StoreFolder::writeBytes(folder / "shared-objects", {0x01});
  // Creating the link needs no target, but opening it for writing follows it into a directory that
  // does not exist and fails.
  fs::create_symlink("/nonexistent/kumipa2_master", folder / "kumipa2_master");
}

TEST(AlertDialog, ThePanelSaysWhatFailedAndTheResetSaysWhetherItCouldBeDone) {
  // Each case damages the folder in its own way and names the panel expected at start-up and the
  // outcome expected after two presses.
  struct Case {
    const char* intent;
    void (*prepare)(StoreFolder&);
    int panelFrame;    // 1: the save cannot be read; 3: nothing can be saved here
    int outcomeFrame;  // after the second press: 1 reset done, 2 the reset could not be done
  };
  const Case cases[] = {
      {"copies there but unreadable: the reset helps",
       [](StoreFolder& f) {
         // The marker and half a primary copy remain: storage works, only the content is lost, so
         // the reset can write new files.
         f.writeCopies(copyAt(12, "prim"), nullptr);
         StoreFolder::truncateHalf(f.prim());
       },
       1, 1},
      {"a folder that takes no write: not a read failure, and no reset mends it",
       [](StoreFolder& f) { blockEveryWrite(f.path()); }, 3, 2},
      {"a secondary that cannot be opened beside a good primary",
       [](StoreFolder& f) {
         f.writeCopies(copyAt(20, "prim"), nullptr);
         // A directory in the secondary copy's place cannot be opened as a file, while the primary
         // at generation 20 stays readable.
         fs::create_directories(f.seco());
       },
       3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    // A new folder per case also begins a new run, so the flags left at 3 by the previous case do
    // not carry over.
    StoreFolder folder;
    c.prepare(folder);
    const auto primBefore = StoreFolder::bytes(folder.prim());
    rt::Harness harness;
    auto app = std::make_shared<StoreApp>(harness);
    MfoAlertDialog* dialog = app->store().dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mc_dialog()->currentFrame(), c.panelFrame);

    ASSERT_TRUE(harness.tapOn("main.alertDialog.mc_dialog.init_btn"));
    EXPECT_EQ(dialog->mc_dialog()->currentFrame(), 2) << "the confirmation, whatever the trouble";
    ASSERT_TRUE(harness.tapOn("main.alertDialog.mc_dialog.init_btn"));
    EXPECT_EQ(MyFileObject::resetDialogFlg(), 3);
    EXPECT_FALSE(dialog->mc_dialog()->visible());
    EXPECT_TRUE(dialog->mc_restartDialog()->visible());
    EXPECT_EQ(dialog->mc_restartDialog()->currentFrame(), c.outcomeFrame);
    // Checked both ways: the message must appear when the outcome is 2 and must be absent when it
    // is 1.
    EXPECT_EQ(harness.traced("the reset could not set up fresh save files"), c.outcomeFrame == 2);
    // Only the case with a good primary gets here: the blocked folder never had the file, and
    // bytes() answers empty for a missing one.
    if (c.outcomeFrame == 2 && !primBefore.empty()) {
      EXPECT_EQ(StoreFolder::bytes(folder.prim()), primBefore) << "the player's progress stays";
    }
    app.reset();
  }
}

TEST(AlertDialog, AfterAResetThatCouldNotBeDoneTheProgressComesBackOnceTheStorageWorks) {
  StoreFolder folder;
  // copyAt derives clear_world from the generation, 20 * 10 = 200, which is the value expected
  // after the restart.
  folder.writeCopies(copyAt(20, "prim"), nullptr);
  fs::create_directories(folder.seco());  // the secondary copy's place is blocked
  {
    rt::Harness harness;
    auto app = std::make_shared<StoreApp>(harness);
    ASSERT_NE(app->store().dialog(), nullptr);
    harness.tapOn("main.alertDialog.mc_dialog.init_btn");
    harness.tapOn("main.alertDialog.mc_dialog.init_btn");
    EXPECT_EQ(app->store().dialog()->mc_restartDialog()->currentFrame(), 2);
    app.reset();
  }
  // remove() takes away a directory only when it is empty, so this also relies on the failed reset
  // having put nothing inside.
  fs::remove(folder.seco());
  MyFileObject::test_NewRun();
  rt::Harness next;
  auto again = std::make_shared<StoreApp>(next);
  EXPECT_EQ(again->store().dialog(), nullptr);
  EXPECT_EQ(again->store().data->get("from").text(), "prim");
  EXPECT_EQ(again->store().data->get("clear_world").toInt(), 200);
  EXPECT_TRUE(again->store().flush());
  again.reset();
}

TEST_F(AlertDialogTest, ThePanelIsReadableOverADimmedScreen) {
  addScreen(app->root(), "TitleScene", 0xCC2222);
  harness.step();
  auto shot = rt::FrameShot::capture(harness.stage());
  ASSERT_TRUE(shot);
  const std::uint32_t backdrop = shot->getPixel(20, 40);
  // Half of 0xCC (204) is 102 and half of 0x22 (34) is 17; the margin of 3 absorbs rounding in the
  // blend.
  EXPECT_NEAR(static_cast<int>((backdrop >> 16) & 0xFF), 0xCC / 2, 3) << "the scene shows through at 50 %";
  EXPECT_NEAR(static_cast<int>(backdrop & 0xFF), 0x22 / 2, 3);
  EXPECT_EQ(shot->getPixel(70, 560), 0xFFFFFFu) << "the panel is white";
  // The panel is centred on y 560, so its upper edge is at 560 - 240 = 320.
  EXPECT_EQ(shot->getPixel(320, 560 - 240), 0x3A3A4Au) << "with an ink outline";
  // Pictures are saved only when KP_SHOT_DIR is set; the pixel checks above run either way.
  if (const char* out = std::getenv("KP_SHOT_DIR")) {
    rt::FrameShot::save(harness.stage(), std::string(out) + "/store-error-dialog.png");
    tapReset();
    harness.step();
    rt::FrameShot::save(harness.stage(), std::string(out) + "/store-error-confirm.png");
    tapReset();
    harness.step();
    rt::FrameShot::save(harness.stage(), std::string(out) + "/store-error-restart.png");
  }
}

TEST(AlertDialog, TheCannotSavePanelAndTheFailedResetAreReadableToo) {
  StoreFolder folder;
  blockEveryWrite(folder.path());
  rt::Harness harness;
  auto app = std::make_shared<StoreApp>(harness);
  addScreen(app->root(), "TitleScene", 0xCC2222);
  harness.step();
  auto shot = rt::FrameShot::capture(harness.stage());
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->getPixel(70, 560), 0xFFFFFFu) << "the panel is white";
  EXPECT_EQ(shot->getPixel(320, 560 - 240), 0x3A3A4Au) << "with an ink outline";
  const char* out = std::getenv("KP_SHOT_DIR");
  if (out) rt::FrameShot::save(harness.stage(), std::string(out) + "/store-error-cannot-save.png");
  harness.tapOn("main.alertDialog.mc_dialog.init_btn");
  harness.tapOn("main.alertDialog.mc_dialog.init_btn");
  harness.step();
  shot = rt::FrameShot::capture(harness.stage());
  // The outcome panel is lower than the error panel: its edge is at 560 - 150 = 410 instead of
  // 320.
  EXPECT_EQ(shot->getPixel(320, 560 - 150), 0x3A3A4Au) << "the outcome panel's outline";
  if (out) rt::FrameShot::save(harness.stage(), std::string(out) + "/store-error-reset-failed.png");
  app.reset();
}

}  // namespace
