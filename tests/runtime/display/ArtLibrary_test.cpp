// The art library: the fixture library's symbols, failures the caller catches, files refused
// whole, pictures decoded once on first use, and classes bound to symbols.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestStage.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"

using namespace rt;

namespace {

const std::string kFixture = std::string(KP_TEST_DIR) + "/fixtures/library.json";

class Library : public ::testing::Test {
 public:
  void SetUp() override {
    lib.clear();
    lib.setPictureDecoder(nullptr);
    ASSERT_TRUE(lib.load(kFixture));
  }
  void TearDown() override { lib.setPictureDecoder(nullptr); }
  TestStage t;
  ArtLibrary& lib = ArtLibrary::get();
};

TEST_F(Library, MakesEachKindOfSymbolByName) {
  auto menu = lib.createAs<MovieClip>("menu");
  EXPECT_EQ(menu->className(), "menu");
  EXPECT_EQ(menu->totalFrames(), 12);
  auto* oto = menu->findByPath("_obi.otoBtn");
  ASSERT_TRUE(oto);
  EXPECT_EQ(oto->className(), "roundButton");
  EXPECT_EQ(oto->x(), 60);
  // Tweened in with an ease out: frame 1 below the screen.
  EXPECT_EQ(menu->getChildByName("_obi")->y(), 1120);
  menu->gotoAndStop("rest");
  EXPECT_EQ(menu->getChildByName("_obi")->y(), 880);
  auto* title = menu->child<TextField>("title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "メニュー");
  EXPECT_EQ(title->format().align, TextAlign::Center);

  EXPECT_TRUE(std::dynamic_pointer_cast<Shape>(lib.create("star")));
  auto caption = lib.createAs<TextField>("caption");
  EXPECT_EQ(caption->text(), "一行目\r二行目");
  EXPECT_TRUE(caption->multiline());
  EXPECT_EQ(lib.soundPath("SE_PATI"), std::string(KP_TEST_DIR) + "/fixtures/sounds/pati.ogg");
}

TEST_F(Library, AMissingSymbolIsAFailureTheCallerCatches) {
  EXPECT_THROW(lib.create("parts_9_9_9"), MissingSymbol);
  EXPECT_EQ(lib.tryCreate("parts_9_9_9"), nullptr);
  EXPECT_THROW(lib.picture("menu"), MissingSymbol);  // not a picture
  EXPECT_THROW(lib.create("SE_PATI"), MissingSymbol);  // a sound makes no display object
  EXPECT_THROW(lib.createAs<TextField>("menu"), MissingSymbol);
  EXPECT_FALSE(lib.trySoundPath("menu"));
  try {
    lib.create(std::string("parts_") + "1_2_3");
    FAIL();
  } catch (const MissingSymbol& e) {
    EXPECT_EQ(e.symbolName(), "parts_1_2_3");
  }
}

TEST_F(Library, ABrokenFileIsRefusedWholeWithAReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {"{not json", "parse"},
      {R"({"symbols": {"ok": {"type": "clip"}, "bad": {"type": "movie"}}})", "\"type\" is clip"},
      {R"({"symbols": {"c": {"type": "clip", "frames": 3, "stops": [4]}}})", "stop frames lie in 1..3"},
      {R"({"symbols": {"c": {"type": "clip", "frames": 3, "children": [{"symbol": "x", "frames": [2, 5]}]}}})",
       "are not in the clip"},
      {R"({"symbols": {"c": {"type": "clip", "frames": 3, "children": [{"symbol": "x", "keys": [{"frame": 3}, {"frame": 2}]}]}}})",
       "keys go in frame order"},
      {R"({"symbols": {"s": {"type": "shape", "draw": [["drawStar", 1]]}}})", "unknown drawing call"},
      {R"({"symbols": {"s": {"type": "shape", "draw": [["beginFill", "red"]]}}})", "a colour must be"},
      {R"({"nothing": 1})", "needs an object \"symbols\""},
  };
  for (const auto& c : cases) {
    TraceCapture trace;
    EXPECT_FALSE(lib.loadText(c.json, ".")) << c.json;
    EXPECT_TRUE(trace.contains(c.reason)) << c.json << " -> " << (trace.lines().empty() ? "" : trace.lines()[0]);
    EXPECT_FALSE(lib.has("ok"));
  }
  EXPECT_FALSE(lib.load("/nonexistent/library.json"));
  EXPECT_TRUE(lib.has("menu"));  // what was loaded before stays
}

TEST_F(Library, PicturesAreDecodedOnceOnFirstUseAndShared) {
  int decodes = 0;
  std::string seenPath;
  lib.setPictureDecoder([&](const PictureSource& src) {
    ++decodes;
    seenPath = src.path;
    return std::make_shared<BitmapData>(src.width, src.height);
  });
  EXPECT_EQ(decodes, 0);  // loading decodes nothing
  auto a = lib.createAs<Bitmap>("parts_1_1_1");
  auto b = lib.createAs<Bitmap>("parts_1_1_1");
  EXPECT_EQ(decodes, 1);
  EXPECT_EQ(a->bitmapData(), b->bitmapData());
  EXPECT_EQ(a->bitmapData(), lib.picture("parts_1_1_1"));
  EXPECT_EQ(a->width(), 120);
  EXPECT_EQ(seenPath, std::string(KP_TEST_DIR) + "/fixtures/pictures/parts_1_1_1.svg");
}

TEST_F(Library, AnUndecodablePictureShowsNothingAndIsNotRetried) {
  int decodes = 0;
  lib.setPictureDecoder([&](const PictureSource&) {
    ++decodes;
    return std::shared_ptr<BitmapData>();
  });
  TraceCapture trace;
  auto bmp = lib.createAs<Bitmap>("parts_1_1_1");
  EXPECT_EQ(bmp->bitmapData(), nullptr);
  EXPECT_EQ(lib.tryPicture("parts_1_1_1"), nullptr);
  EXPECT_EQ(decodes, 1);
  EXPECT_TRUE(trace.contains("cannot decode"));
}

// A symbol with code of its own: the class installs its frame scripts over the symbol's art.
struct RoundButton : MovieClip {
  RoundButton() : MovieClip("roundButton") { addFrameScript(2, [this] { stop(); }); }
};

TEST_F(Library, ABoundClassIsWhatTheSymbolMakesAlsoAsATimelineChild) {
  lib.bindClass("roundButton", [] { return std::make_shared<RoundButton>(); });
  auto direct = lib.create("roundButton");
  EXPECT_TRUE(dynamic_cast<RoundButton*>(direct.get()));
  EXPECT_EQ(direct->className(), "RoundButton");
  auto menu = lib.createAs<MovieClip>("menu");
  EXPECT_TRUE(dynamic_cast<RoundButton*>(menu->findByPath("_obi.helpBtn")));
}

TEST_F(Library, AClipThatContainsItselfIsCutOffNotAHang) {
  ASSERT_TRUE(lib.loadText(R"({"symbols": {"loop": {"type": "clip", "children": [{"symbol": "loop"}, {"symbol": "loop"}]}}})", "."));
  TraceCapture trace;
  auto clip = lib.createAs<MovieClip>("loop");
  EXPECT_EQ(clip->numChildren(), 0);
  EXPECT_TRUE(trace.contains("contains itself"));
  // The same through a class bound to the name.
  lib.bindClass("loop", [] { return std::make_shared<MovieClip>("loop"); });
  EXPECT_TRUE(lib.tryCreate("loop"));
}

TEST_F(Library, AClassThatThrowsAnythingMakesTryCreateAnswerNull) {
  ASSERT_TRUE(lib.loadText(R"({"symbols": {"odd": {"type": "shape"}}})", "."));
  lib.bindClass("odd", []() -> std::shared_ptr<DisplayObject> { throw 7; });  // not a std::exception
  TraceCapture trace;
  EXPECT_EQ(lib.tryCreate("odd"), nullptr);
  EXPECT_TRUE(trace.contains("odd"));
}

}  // namespace
