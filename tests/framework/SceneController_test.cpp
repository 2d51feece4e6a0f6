// The scene controller on its own: a bare root, probe scenes that log what they are asked, and an
// advert source whose adverts a test makes ready. Frame numbers count from the frame of the call
// (toScene is called between frames, as at the end of a frame's handlers).
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/Loading.h"
#include "framework/MainShori.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/render/PictureDecoder.h"
#include "SpineFixture.h"

namespace {

using namespace spine;

// The tests tell scene classes apart by these pointers: getStartClass() and its relatives are
// compared with them directly, and nullptr stands for no class.
const SceneClass* A = SceneClass::of<ProbeA>();
const SceneClass* B = SceneClass::of<ProbeB>();
const SceneClass* C = SceneClass::of<ProbeC>();

// The timetable that the later tests build on, counted from toScene: the old scene is removed at
// once, the swap comes in frame 8, the gate passes in frame 20, the new scene starts in 21 and the
// cover leaves in 28.
TEST(SceneController, APlainChangeRunsItsStepsInTheFramesOfTheTable) {
  ControllerRig rig;
  rig.startOn(A);
  rig.controller->toScene(B);
  EXPECT_EQ(sceneLog(), std::vector<std::string>{"ProbeA._remove"}) << "at once, before the cover comes down";
  EXPECT_EQ(rig.controller->loading->currentFrame(), 2);
  EXPECT_TRUE(rig.controller->loading->isShown());
  EXPECT_EQ(rig.controller->getStartScene(), nullptr);

  EXPECT_EQ(rig.frameOf("ProbeA._delete"), 8) << "the swap, cover on frame 10";
  EXPECT_EQ(sceneLog(), (std::vector<std::string>{"ProbeA._remove", "ProbeA._delete", "ProbeB.new"}));
  // The cover stood on its frame 2 when the change was asked, and eight steps bring it to 10,
  // where it waits for the gate.
  EXPECT_EQ(rig.controller->loading->currentFrame(), BaseLoading::kHoldFrame);
  EXPECT_EQ(rig.main->getChildIndex(rig.controller->loading.get()), rig.main->numChildren() - 1)
      << "the cover stays above the new scene";
  // frameOf counts from its own call, and the swap check above has already used eight frames, so
  // the start in frame 21 is seen after 13 more.
  EXPECT_EQ(rig.frameOf("ProbeB._start"), 21 - 8) << "gate passed in frame 20, start in 21";
  EXPECT_EQ(rig.controller->getStartClass(), B);
  EXPECT_EQ(rig.controller->getBeforeClass(), A);
  // The cover leaves its hold on 10 when the gate passes in frame 20. Six steps after the start
  // make frame 27, seven past the gate, so it stands on 10 + 7 = 17.
  rig.harness.step(6);
  EXPECT_TRUE(rig.controller->loading->isShown()) << "frame 27: the cover on 17";
  // Emptied one frame before the lift, so that the list compared below holds the lift's own call
  // and nothing from earlier in the change.
  rig.ads->calls.clear();
  rig.harness.step();
  EXPECT_FALSE(rig.controller->loading->isShown()) << "frame 28: the cover reached 18 and left";
  EXPECT_EQ(rig.ads->calls, std::vector<std::string>{"unHideAllAds"}) << "the lift callback, once";
  rig.harness.step(30);
  EXPECT_EQ(rig.ads->calls.size(), 1u);
}

// Two frames in, the swap of frame 8 has not come, so A is removed but still undeleted and B has
// not been made. The second call starts the count over: C starts 21 frames after it, not 19, and A
// does not get a second _remove.
TEST(SceneController, ARestartBeforeTheSwapNeverMakesTheFirstTarget) {
  ControllerRig rig;
  rig.startOn(A);
  rig.controller->toScene(B);
  rig.harness.step(2);
  rig.controller->toScene(C);
  EXPECT_EQ(rig.controller->loading->currentFrame(), 2) << "the cover comes down again";
  EXPECT_EQ(rig.frameOf("ProbeC._start"), 21);
  EXPECT_EQ(countOf("ProbeB.new"), 0);
  EXPECT_EQ(countOf("ProbeA._delete"), 1);
  EXPECT_EQ(countOf("ProbeA._remove"), 1);
  EXPECT_EQ(rig.policyAsked.back(), "[class ProbeA] -> [class ProbeC]") << "the left scene stays the previous one";
}

// Twelve frames lie between the swap in 8 and the start in 21, so B exists but has not started.
// The new change must take B through _remove and _delete although it never had _start, or it would
// be left behind on the root.
TEST(SceneController, ARestartWhileTheGateWaitsRemovesAndDeletesTheSceneItMade) {
  ControllerRig rig;
  rig.startOn(A);
  rig.controller->toScene(B);
  rig.harness.step(12);
  ASSERT_EQ(countOf("ProbeB.new"), 1);
  rig.controller->toScene(C);
  EXPECT_EQ(sceneLog().back(), "ProbeB._remove");
  EXPECT_EQ(rig.frameOf("ProbeB._delete"), 8);
  EXPECT_EQ(rig.frameOf("ProbeC._start"), 21 - 8);
  EXPECT_EQ(countOf("ProbeB._start"), 0);
  // The two are the change from A to B and the restart to C; the change that startOn ran adds
  // nothing to the count.
  EXPECT_EQ(rig.ads->getLastInterChangeCnt(), 2) << "every change with a previous class counts, restarts too";
}

TEST(SceneController, AChangeToTheLiveClassMakesAFreshInstance) {
  ControllerRig rig;
  rig.startOn(A);
  // Held weakly: the allocator may well place the new scene where the freed one was.
  auto* firstScene = dynamic_cast<rt::DisplayObject*>(rig.controller->getStartScene());
  ASSERT_NE(firstScene, nullptr);
  // Taken before the change, while the scene is still live. A shared pointer here would be one
  // more owner, and the expired() check below could not succeed.
  const std::weak_ptr<rt::DisplayObject> first = firstScene->shared_from_this();
  rig.controller->toScene(A);
  EXPECT_EQ(rig.frameOf("ProbeA._start"), 21);
  EXPECT_EQ(sceneLog(), (std::vector<std::string>{"ProbeA._remove", "ProbeA._delete", "ProbeA.new", "ProbeA._start"}));
  EXPECT_TRUE(first.expired()) << "the scene left is gone";
  EXPECT_NE(rig.controller->getStartScene(), nullptr);
  EXPECT_EQ(rig.policyAsked.back(), "[class ProbeA] -> [class ProbeA]");
}

// The class is looked up at the swap, not in toScene, so the mistake shows eight frames after the
// call, when the old scene has already been deleted and there is nothing to go back to.
TEST(SceneController, AnUnregisteredClassThrowsInTheSwapFrameAfterTheOldSceneHasGone) {
  ControllerRig rig;
  rig.startOn(A);
  rig.controller->toScene(SceneClass::of<NeverRegistered>());
  EXPECT_EQ(rig.frameOf("ProbeA._delete"), 8);
  EXPECT_TRUE(rig.harness.traced("★ERROR:[class NeverRegistered]はシーンコントローラーに登録されていません！！"));
  EXPECT_EQ(countOf("NeverRegistered.new"), 0);
  rig.harness.step(40);
  EXPECT_TRUE(rig.controller->loading->isShown()) << "the screen stays covered, nothing live";
  EXPECT_EQ(rig.controller->getStartScene(), nullptr);
  // The failed change counts as over although the cover is still down. The next toScene is
  // therefore an ordinary change with the full 21 frames, and it brings the screen back.
  EXPECT_FALSE(rig.controller->isChanging());

  rig.controller->toScene(B);  // and the next change works
  EXPECT_EQ(rig.frameOf("ProbeB._start"), 21);
}

// At 12 frames a second the gate's frame condition is not met, so its time bound has to let the
// change through. The limit of 200 steps is over 16 seconds at this rate, well past that bound.
TEST(SceneController, TheGatePassesAfterThreeSecondsOnADeviceThatNeverReachesItsShare) {
  ControllerRig rig(12);  // the runtime delivers half of the 24 frames the game asks for
  rig.startOn(A);
  const std::int64_t asked = rig.harness.nowMs();
  rig.controller->toScene(B);
  ASSERT_TRUE(rig.harness.stepUntil([&] { return countOf("ProbeB._start") > 0; }, 200));
  // Integer division gives 83, and one more rounds the 83.3 ms frame up to 84. The upper limit
  // grants two such frames, 168 ms, since the gate is looked at once a frame and the scene starts
  // one frame after it passes.
  const std::int64_t period = 1000 / 12 + 1;
  EXPECT_GE(rig.harness.nowMs() - asked, SceneController::kGateBoundMs);
  EXPECT_LE(rig.harness.nowMs() - asked, SceneController::kGateBoundMs + 2 * period);
}

TEST(SceneController, TimeSuspendedDuringTheWaitIsNotCountedAndTheWindowRestarts) {
  ControllerRig rig;
  rig.startOn(A);
  rig.controller->toScene(B);
  // Frame 10 is past the swap in 8 and before the gate in 20, so the suspension falls in the wait
  // itself.
  rig.harness.step(10);  // count 10, after the swap
  // The lifecycle suspends: the flag, the relay, no frames for a minute.
  rig.main->chudanFlg = 1;
  rig.controller->_chudan();
  // With a rate of 0 the clock moves on without frames being run; the rate is put back before
  // _active(), so the wait goes on at 24 a second.
  rt::Runtime::get().loop().setFrameRate(0);
  rig.harness.advanceMs(60000);
  rt::Runtime::get().loop().setFrameRate(24);
  rig.main->chudanFlg = 0;
  rig.controller->_active();
  // Ten frames bring the count to 20, a window long exceeded: it restarts; 20 fresh frames pass.
  EXPECT_EQ(rig.frameOf("ProbeB._start"), 31);
  EXPECT_EQ(countOf("ProbeA._chudan") + countOf("ProbeB._chudan"), 0) << "a suspension inside a change reaches no scene";
  EXPECT_EQ(countOf("ProbeB._active"), 0);
}

TEST(SceneController, TheRelayReachesOnlyTheSceneThatWasSuspended) {
  ControllerRig rig;
  rig.startOn(A);
  rig.controller->_chudan();
  rig.controller->_active();
  EXPECT_EQ(sceneLog(), (std::vector<std::string>{"ProbeA._chudan", "ProbeA._active"}));
  // A is suspended and then left before the resume. The _active() that follows has no suspended
  // scene to go to, so the sum below stays at the one call A got earlier.
  rig.controller->_chudan();
  rig.controller->toScene(B);
  rig.harness.stepUntil([&] { return countOf("ProbeB._start") > 0; });
  rig.controller->_active();
  EXPECT_EQ(countOf("ProbeB._active") + countOf("ProbeA._active"), 1) << "B never got _chudan";
}

// A scene whose suspension and resume fail: the relay writes each failure and goes on.
struct Failing : Probe {
  Failing() : Probe("Failing") {}
  // A standard exception carries a text, and the relay's log line ends with it.
  void _chudan() override { throw std::runtime_error("disk full"); }
  // An int is not a std::exception and has no what(), so the relay must catch it separately; its
  // log line can say no more than that the scene threw.
  void _active() override { throw 42; }
};

TEST(SceneController, AScenesFailureToSuspendOrResumeIsLoggedAndTheRelayGoesOn) {
  ControllerRig rig;
  // Needed before startOn, because a class that is not registered fails at the swap and the scene
  // would not be made.
  rig.controller->registScence(SceneClass::of<Failing>());
  rig.startOn(SceneClass::of<Failing>());
  rig.controller->_chudan();
  EXPECT_TRUE(rig.harness.traced("[SceneController] <ERROR> _chudan() @ [class Failing]: disk full"));
  rig.controller->_active();
  EXPECT_TRUE(rig.harness.traced("[SceneController] <ERROR> _active() @ [class Failing] threw"));
  rig.controller->toScene(B);
  EXPECT_TRUE(rig.harness.stepUntil([&] { return countOf("ProbeB._start") > 0; }, 100)) << "changes still run";
}

TEST(SceneController, TheMigrationPopUpIsShownOrClosedAtTheEndOfEveryChange) {
  // Static, so the art is loaded once in the process even if the test is repeated.
  static const bool art = GameArt::loadAll() > 0;
  ASSERT_TRUE(art);
  ControllerRig rig;
  rig.startOn(A);
  EXPECT_FALSE(DataIkouPop::isShown());
  // A pending export asks for the pop-up only on the SQLite store, where it can be cancelled.
  rig.main->so->data->set("dataikou", 1);
  rig.controller->toScene(B);
  rig.harness.stepUntil([&] { return countOf("ProbeB._start") > 0; });
  EXPECT_FALSE(DataIkouPop::isShown()) << "this store cannot migrate";
  // An import that replaced the data asks for it on every change.
  rig.main->so->torikomiSaikidou = true;
  rig.controller->toScene(A);
  // Twenty frames reach the gate but not the start in 21. The pop-up belongs to that last step, so
  // it must still be absent here and appear with the next one.
  rig.harness.step(20);
  EXPECT_FALSE(DataIkouPop::isShown()) << "not before the end";
  rig.harness.step();
  EXPECT_TRUE(DataIkouPop::isShown());
  rig.main->so->torikomiSaikidou = false;
  rig.controller->toScene(B);
  // B already started once earlier in this test and the log has not been cleared, so the wait is
  // for its second start.
  rig.harness.stepUntil([&] { return countOf("ProbeB._start") > 1; });
  EXPECT_FALSE(DataIkouPop::isShown());
  if (auto* pop = DataIkouPop::instance()) pop->dispose();
}

// A held scene gets _taiki in place of _remove and _fukki in place of _start when it returns, with
// no _delete between. There are two places for held scenes: with A and then B held, a third hold
// throws.
TEST(SceneController, HoldingKeepsScenesAliveAndBringsThemBack) {
  ControllerRig rig;
  rig.startOn(A);
  rig.controller->addScene(B);
  EXPECT_EQ(sceneLog(), std::vector<std::string>{"ProbeA._taiki"}) << "held, not removed";
  rig.frameOf("ProbeB._start");
  EXPECT_EQ(rig.controller->getTaikiClass(), A);
  EXPECT_EQ(rig.controller->getBeforeClass(), A);
  auto* held = dynamic_cast<rt::DisplayObject*>(rig.controller->getTaikiScene());
  EXPECT_EQ(held->parent(), nullptr) << "off the display root while held";

  rig.controller->addScene(C);
  rig.frameOf("ProbeC._start");
  EXPECT_EQ(rig.controller->getTaikiClass(), B);
  EXPECT_EQ(rig.controller->getTaikiAndTaikiClass(), A);
  EXPECT_THROW(rig.controller->addScene(A), std::runtime_error) << "two levels at most";

  sceneLog().clear();
  rig.controller->toTaikiFukki();
  rig.frameOf("ProbeB._fukki");
  EXPECT_EQ(sceneLog(), (std::vector<std::string>{"ProbeC._remove", "ProbeC._delete", "ProbeB._fukki"}));
  // While C was live, B was the scene held last and A the older one. B's return frees the nearer
  // place and A moves up into it, so that the next toTaikiFukki finds A.
  EXPECT_EQ(rig.controller->getTaikiClass(), A) << "the older held scene survives a one-level return";

  sceneLog().clear();
  rig.controller->toTaikiFukki();
  rig.frameOf("ProbeA._fukki");
  EXPECT_EQ(sceneLog(), (std::vector<std::string>{"ProbeB._remove", "ProbeB._delete", "ProbeA._fukki"}));
  EXPECT_EQ(rig.controller->getTaikiClass(), nullptr);
  EXPECT_EQ(countOf("ProbeA.new"), 0) << "the same A came back";
}

// C is live, B held last and A held before it. Going back two levels skips B, so B is removed
// along with C at the call and both are deleted at the swap; A is then resumed.
TEST(SceneController, ATwoLevelReturnDropsTheSceneHeldLast) {
  ControllerRig rig;
  rig.startOn(A);
  rig.controller->addScene(B);
  rig.frameOf("ProbeB._start");
  rig.controller->addScene(C);
  rig.frameOf("ProbeC._start");
  sceneLog().clear();
  rig.controller->toTaikiAndTaikiFukki();
  EXPECT_EQ(sceneLog(), (std::vector<std::string>{"ProbeC._remove", "ProbeB._remove"}));
  rig.frameOf("ProbeA._fukki");
  EXPECT_EQ(countOf("ProbeB._delete"), 1);
  EXPECT_EQ(countOf("ProbeC._delete"), 1);
  EXPECT_EQ(rig.controller->getTaikiClass(), nullptr);
  EXPECT_EQ(rig.controller->getTaikiAndTaikiClass(), nullptr);
}

// Two scenes are open when the return is cut short: B, which is being left, and A, which was to
// come back. Both must be deleted, and A goes without its _fukki, because C takes its place.
TEST(SceneController, AChangeDuringAReturnFromHoldDeletesTheSceneBeingLeftToo) {
  ControllerRig rig;
  rig.startOn(A);
  rig.controller->addScene(B);
  rig.frameOf("ProbeB._start");
  rig.controller->toTaikiFukki();
  rig.harness.step(2);
  rig.controller->toScene(C);  // before the return's swap
  rig.frameOf("ProbeC._start");
  EXPECT_EQ(countOf("ProbeB._remove"), 1);
  EXPECT_EQ(countOf("ProbeB._delete"), 1) << "the scene being left goes with the change";
  EXPECT_EQ(countOf("ProbeA._delete"), 1);
  EXPECT_EQ(countOf("ProbeA._fukki"), 0);
  for (int i = 0; i < rig.main->numChildren(); ++i) {
    auto* probe = dynamic_cast<Probe*>(rig.main->getChildAt(i));
    // The root also holds the cover and other objects that are not scenes; for those the cast
    // gives null and the check passes. The message reads probe->tag only on failure, which a null
    // probe cannot cause.
    EXPECT_TRUE(!probe || probe->tag == "ProbeC") << probe->tag << " is still on the root";
  }
}

// The search climbs the parents: leaf, inner, then the live scene. The stray sprite hangs directly
// on the root with no scene above it, so the answer is null.
TEST(SceneController, FindsTheTargetSceneAboveAnObject) {
  ControllerRig rig;
  rig.startOn(B);
  auto* scene = dynamic_cast<rt::DisplayObjectContainer*>(rig.controller->getStartScene());
  auto inner = std::make_shared<rt::Sprite>();
  auto leaf = std::make_shared<rt::Sprite>();
  inner->addChild(leaf);
  scene->addChild(inner);
  EXPECT_EQ(rig.controller->getParentScene(leaf.get()), rig.controller->getStartScene());
  auto stray = std::make_shared<rt::Sprite>();
  rig.main->addChild(stray);
  EXPECT_EQ(rig.controller->getParentScene(stray.get()), nullptr);
}

// With both switches on, deleting a scene takes its tree apart below the first level too: the box
// inside the scene is emptied, and the bitmap inside the box gives up its picture, which is
// disposed.
TEST(SceneController, DeepEmptyingReleasesTheDeletedScenesTree) {
  ControllerRig rig;
  rig.controller->autoDelFlg = true;
  rig.controller->set_scene_change_dispose(true);
  rig.startOn(A);
  // A shared pointer on purpose: it keeps the deleted scene in memory so that its emptied state
  // can be read afterwards.
  auto scene = std::dynamic_pointer_cast<rt::MovieClip>(
      dynamic_cast<rt::DisplayObject*>(rig.controller->getStartScene())->self());
  auto box = std::make_shared<rt::Sprite>();
  auto picture = std::make_shared<rt::BitmapData>(4, 4);
  auto bitmap = std::make_shared<rt::Bitmap>(picture);
  box->addChild(bitmap);
  scene->addChild(box);
  rig.controller->toScene(B);
  rig.frameOf("ProbeA._delete");
  EXPECT_EQ(scene->numChildren(), 0);
  EXPECT_EQ(box->numChildren(), 0);
  EXPECT_EQ(bitmap->bitmapData(), nullptr);
  EXPECT_TRUE(picture->disposed());
  EXPECT_EQ(scene->parent(), nullptr);
}

// The art library hands one picture object to every caller: emptying a deleted scene with
// disposeFlg releases the pictures code made, but leaves the library's whole, for whoever else shows
// them and for the next scene that asks (the cache lets them go once nothing shows them).
TEST(SceneController, DeepEmptyingLeavesTheArtLibrarysPicturesWhole) {
  ControllerRig rig;
  rt::ArtLibrary& lib = rt::ArtLibrary::get();
  ASSERT_TRUE(lib.loadText(R"({"symbols": {"emptied_pic": {"type": "picture", "file": "emptied_pic.svg", "width": 6, "height": 4}}})", "."));
  // The decoder paints a flat picture of the declared size, so no file is needed. The library is
  // shared by the whole process, so the destructor puts the usual decoder back, also when an
  // ASSERT leaves the test early.
  struct FlatDecoder {
    FlatDecoder() {
      rt::ArtLibrary::get().setPictureDecoder([](const rt::PictureSource& src) {
        return std::make_shared<rt::BitmapData>(src.width, src.height, true, 0xFF2EA8D8);
      });
    }
    ~FlatDecoder() { rt::PictureDecoder::install(); }
  } decoder;
  rig.controller->autoDelFlg = true;
  rig.controller->set_scene_change_dispose(true);
  rig.startOn(A);
  auto scene = std::dynamic_pointer_cast<rt::MovieClip>(
      dynamic_cast<rt::DisplayObject*>(rig.controller->getStartScene())->self());
  const auto shared = lib.picture("emptied_pic");
  scene->addChild(std::make_shared<rt::Bitmap>(shared));
  auto own = std::make_shared<rt::BitmapData>(4, 4);
  scene->addChild(std::make_shared<rt::Bitmap>(own));
  // This bitmap is on no scene, so the emptying does not reach it; it would still suffer if the
  // shared picture were disposed.
  auto elsewhere = std::make_shared<rt::Bitmap>(shared);  // the same picture shown outside the scene
  rig.controller->toScene(B);
  rig.frameOf("ProbeA._delete");
  EXPECT_TRUE(own->disposed()) << "a picture code made is released";
  EXPECT_FALSE(shared->disposed());
  EXPECT_EQ(elsewhere->bitmapData()->width(), 6) << "still shown where it was";
  const auto again = lib.picture("emptied_pic");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->width(), 6);
  EXPECT_EQ(again->height(), 4);
  EXPECT_EQ(again->getPixel32(5, 3), 0xFF2EA8D8u) << "the next scene gets the picture, not an empty one";
}

TEST(SceneController, BlackBarsSitJustOutsideTheDesignAreaAboveTheCover) {
  {
    // The height of 1270 is 150 more than 1120, or 75 on each side. The top bar runs from -224 to
    // -224 + 150 = -74 and the bottom one starts at 1194, so each overlaps the edge, -75 or 1195,
    // by one unit.
    ControllerRig rig;
    // The fitting asks for bars after the controller exists: the first change makes them.
    rig.main->displayHeight = 1270;
    rig.controller->blackTest = 1;
    // A static flag, set before startOn because the first change is what makes the bars.
    MainShori::kuroobiFlg = true;
    rig.startOn(A);
    ASSERT_TRUE(rig.controller->blackTopMC && rig.controller->blackBottomMC);
    EXPECT_EQ(rig.controller->blackTopMC->y(), -75 - 149);
    EXPECT_EQ(rig.controller->blackBottomMC->y(), 1120 + 75 - 1);
    EXPECT_DOUBLE_EQ(rig.controller->blackTopMC->width(), 640);
    EXPECT_DOUBLE_EQ(rig.controller->blackTopMC->height(), 150);
    EXPECT_EQ(rig.controller->blackTopB->getPixel(0, 0), 0xCCFF00u) << "the test colour";
    rig.controller->toScene(B);
    // Eight frames take the change through its swap, where the new scene joins the root. The bars
    // must still be the last two children afterwards, or the cover or the scene would be drawn
    // over them.
    rig.harness.step(8);
    const int n = rig.main->numChildren();
    EXPECT_EQ(rig.main->getChildAt(n - 1), rig.controller->blackBottomMC.get());
    EXPECT_EQ(rig.main->getChildAt(n - 2), rig.controller->blackTopMC.get());
  }
  MainShori::kuroobiFlg = false;
}

}  // namespace
