// The share sheet on a device with the share extension (a stand-in that holds the sheet open
// until the test closes it) and on the desktop without one.
#include "services/MyShare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/LifecycleFixture.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionError.h"
#include "runtime/platform/ExtensionRegistry.h"
#include "runtime/display/BitmapData.h"
#include "runtime/render/PngCodec.h"

namespace {

// The native side of the sheet: it records what it was asked to share and closes when told.
struct SheetStandIn : rt::ExtensionStandIn {
  static inline std::vector<std::string> shared;
  static inline std::vector<rt::Value> pictures;
  static inline std::vector<rt::Value> links;
  // Borrowed from the latest call and null until there has been one. Tests queue the close through
  // it long after the call has returned, so a share must come before its first use.
  static inline rt::ExtensionContext* context = nullptr;
  static inline bool failing = false;
  rt::Value call(std::string_view name, std::span<const rt::Value> args, rt::ExtensionContext& ctx) override {
    context = &ctx;
    if (name == "share") {
      // Thrown before anything is recorded, so a failed share leaves all three lists as they were.
      if (failing) throw rt::ExtensionError("the sheet cannot open");
      // The arguments are text, picture and link, in that order. The three lists grow together, so
      // one index means the same share in each.
      shared.push_back(args[0].toText());
      pictures.push_back(args[1]);
      links.push_back(args[2]);
    }
    return {};
  }
};

// Declared ahead of the Game in each test that uses it: the extension is then registered before
// the game is built and removed only after the game is gone.
struct WithSheet {
  WithSheet() {
    SheetStandIn::shared.clear();
    SheetStandIn::pictures.clear();
    SheetStandIn::links.clear();
    SheetStandIn::context = nullptr;
    SheetStandIn::failing = false;
    rt::ExtensionRegistry::add(std::string(MyShare::EXTENSION_ID),
                               [](std::string_view) { return std::make_unique<SheetStandIn>(); },
                               "<extension><versionNumber>2.0.0</versionNumber></extension>");
  }
  ~WithSheet() { rt::ExtensionRegistry::remove(MyShare::EXTENSION_ID); }
};

TEST(MyShare, TheSheetPausesTheGameUntilItClosesWithNoRebootHoursLater) {
  WithSheet sheet;
  spine::AppFolder folder;
  life::Game game;
  game.toSelect();
  // Kept only to compare identity at the end: the same pointer means the scene was not replaced
  // while the sheet was open.
  IFScene* select = game.scenes().getStartScene();

  game.shori().share->_send_for_image("X");
  ASSERT_EQ(SheetStandIn::shared.size(), 1u);
  EXPECT_EQ(SheetStandIn::shared[0], "クミパ.ラグーン\nX\nアプリ→") << "no API host is set here, so no link";
  EXPECT_EQ(game.frameRate(), 0);
  EXPECT_TRUE(MainShori::chudanSystemFlg);

  // 3 * 3,600,000 ms is three hours on the harness clock, with the sheet still open.
  game.harness.advanceMs(3 * 3'600'000);
  SheetStandIn::context->queueStatus(std::string(MyShare::CLOSED), "");
  // The queued status is not handled on the spot; this one millisecond lets the game receive it
  // before the checks.
  game.harness.advanceMs(1);
  EXPECT_EQ(game.frameRate(), 24);
  EXPECT_FALSE(MainShori::chudanSystemFlg);
  // Further frames give a reboot the time to show itself, both in the start scene and in the
  // trace.
  game.harness.step(40);
  EXPECT_EQ(game.scenes().getStartScene(), select);
  EXPECT_EQ(game.harness.traceLog().count("rebootCallback()"), 0u);
}

TEST(MyShare, ASheetThatFailsToOpenLeavesTheGameRunning) {
  WithSheet sheet;
  SheetStandIn::failing = true;
  spine::AppFolder folder;
  life::Game game;
  game.toSelect();
  game.shori().share->_send_for_image("X");
  EXPECT_EQ(game.harness.traceLog().count("[MyShare] <ERROR> toShare でERROR発生"), 1u);
  EXPECT_EQ(game.frameRate(), 24);
  // The flag on the main object and the static one are both checked, since a failed opening must
  // leave neither of them set.
  EXPECT_EQ(game.main().chudanFlg, 0);
  EXPECT_FALSE(MainShori::chudanSystemFlg);
}

TEST(MyShare, WithoutTheExtensionNothingOpensAndNothingPauses) {
  spine::AppFolder folder;
  life::Game game;
  game.toSelect();
  // The same line may already have been logged on the way to the select scene, so the test looks
  // for one more and not for exactly one.
  const std::size_t before = game.harness.traceLog().count("[MyShare] この端末はサポートされていません。");
  game.shori().share->_send_for_image("X");
  EXPECT_EQ(game.harness.traceLog().count("[MyShare] この端末はサポートされていません。"), before + 1);
  EXPECT_EQ(game.frameRate(), 24);
  EXPECT_FALSE(MainShori::chudanSystemFlg);
}

TEST(MyShare, ThePictureGoesAsPngAndCancellingResumesLikeCompleting) {
  WithSheet sheet;
  spine::AppFolder folder;
  life::Game game;
  game.main().domain = "api.example.test";
  game.toSelect();
  IFScene* select = game.scenes().getStartScene();
  const std::string text = "クミパ.ラグーン\nX\nアプリ→https://api.example.test/qm-kumipa2";

  // The outcomes are passed on as C strings through data(), which needs the constants to be
  // null-terminated.
  for (const char* outcome : {MyShare::COMPLETED.data(), MyShare::CANCELLED.data(), MyShare::FAILED.data()}) {
    SCOPED_TRACE(outcome);
    SheetStandIn::shared.clear();
    SheetStandIn::pictures.clear();
    SheetStandIn::links.clear();
    auto picture = std::make_shared<rt::BitmapData>(120, 80, false, 0xFF3399CC);
    game.shori().share->_send_for_image("X", picture);
    ASSERT_EQ(SheetStandIn::shared, std::vector<std::string>{text});
    ASSERT_TRUE(SheetStandIn::pictures[0].bytes());
    // Decoding the bytes shows that they are a real PNG; only the size is compared, not the
    // pixels.
    const auto png = rt::PngCodec::decode(SheetStandIn::pictures[0].bytes()->data);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 120);
    EXPECT_EQ(png->height(), 80);
    EXPECT_TRUE(SheetStandIn::links[0].isNull()) << "no separate link";

    // The player's choice alone ends nothing: only the close does.
    SheetStandIn::context->queueStatus(outcome, "com.example.activity,");
    game.harness.advanceMs(60'000);
    EXPECT_EQ(game.frameRate(), 0);
    SheetStandIn::context->queueStatus(std::string(MyShare::CLOSED), "com.example.activity,");
    game.harness.advanceMs(1);
    EXPECT_EQ(game.frameRate(), 24);
    EXPECT_FALSE(MainShori::chudanSystemFlg);
    game.harness.step(10);
    EXPECT_EQ(game.scenes().getStartScene(), select);
  }
  // Without a picture, none goes.
  game.shori().share->_send_for_image("X");
  // The last pass of the loop left its own entry in the list, so the new share is the second one
  // and has to be read with back().
  EXPECT_TRUE(SheetStandIn::pictures.back().isNull());
  SheetStandIn::context->queueStatus(std::string(MyShare::CLOSED), "");
  game.harness.advanceMs(1);
  // Covers the whole test: three closes with a picture and one without.
  EXPECT_EQ(game.harness.traceLog().count("rebootCallback()"), 0u);
}

}  // namespace
