// The art library: the fixture library's symbols, failures the caller catches, files refused
// whole, files from disk parsed when first used, pictures decoded once on first use and kept
// within the picture cache's budget, the pictures under a symbol, and classes bound to symbols.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "TestStage.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/PictureCache.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/testing/TempDir.h"

using namespace rt;

namespace {

// KP_TEST_DIR comes from the build. File names inside a library are resolved against the library's
// own folder, which is why the tests expect sound and picture paths under fixtures.
const std::string kFixture = std::string(KP_TEST_DIR) + "/fixtures/library.json";

// The library is one shared instance that outlives each test, so the fixture brings it back to a
// known state every time: emptied, without a decoder set by a test, and with the fixture file
// loaded. Tests then add their own symbols on top, or clear it again when the fixture's names
// would get in the way.
class Library : public ::testing::Test {
 public:
  void SetUp() override {
    lib.clear();
    lib.setPictureDecoder(nullptr);
    // A fatal failure here keeps the test body from running, so tests may take the fixture's
    // symbols for granted.
    ASSERT_TRUE(lib.load(kFixture));
  }
  // Decoders set by the tests capture locals or the fixture by reference. The library lives on
  // after both, so a decoder left installed would write into dead objects when the next picture is
  // decoded.
  void TearDown() override { lib.setPictureDecoder(nullptr); }
  TestStage t;
  ArtLibrary& lib = ArtLibrary::get();
};

TEST_F(Library, MakesEachKindOfSymbolByName) {
  auto menu = lib.createAs<MovieClip>("menu");
  EXPECT_EQ(menu->className(), "menu");
  EXPECT_EQ(menu->totalFrames(), 12);
  // The path goes through the child "_obi" to its child "otoBtn". With no class bound, the clip
  // reports the name of its symbol.
  auto* oto = menu->findByPath("_obi.otoBtn");
  ASSERT_TRUE(oto);
  EXPECT_EQ(oto->className(), "roundButton");
  EXPECT_EQ(oto->x(), 60);
  // Tweened in with an ease out: frame 1 below the screen.
  EXPECT_EQ(menu->getChildByName("_obi")->y(), 1120);
  // The tween's end position shows at once after a jump to the label, without playing the frames
  // in between: y goes from 1120 to 880.
  menu->gotoAndStop("rest");
  EXPECT_EQ(menu->getChildByName("_obi")->y(), 880);
  auto* title = menu->child<TextField>("title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "メニュー");
  EXPECT_EQ(title->format().align, TextAlign::Center);

  EXPECT_TRUE(std::dynamic_pointer_cast<Shape>(lib.create("star")));
  auto caption = lib.createAs<TextField>("caption");
  // The caption's line break is reported as a carriage return, as text fields do for any break
  // they are given.
  EXPECT_EQ(caption->text(), "一行目\r二行目");
  EXPECT_TRUE(caption->multiline());
  EXPECT_EQ(lib.soundPath("SE_PATI"), std::string(KP_TEST_DIR) + "/fixtures/sounds/pati.ogg");
}

// A name that exists but is of the wrong kind counts as missing too, so callers have one exception
// type to catch. The try versions answer null or an empty result for the same cases.
TEST_F(Library, AMissingSymbolIsAFailureTheCallerCatches) {
  EXPECT_THROW(lib.create("parts_9_9_9"), MissingSymbol);
  EXPECT_EQ(lib.tryCreate("parts_9_9_9"), nullptr);
  EXPECT_THROW(lib.picture("menu"), MissingSymbol);  // not a picture
  EXPECT_THROW(lib.create("SE_PATI"), MissingSymbol);  // a sound makes no display object
  EXPECT_THROW(lib.createAs<TextField>("menu"), MissingSymbol);
  EXPECT_FALSE(lib.trySoundPath("menu"));
  try {
    // The name is a temporary that is gone once the exception reaches the handler, so the
    // exception has to own a copy of it.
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
  // Text given straight to loadText is checked down to its symbols at once, unlike a file. The
  // ranges follow the clip's own frame count: with 3 frames, a stop on 4 and a child shown on
  // frames 2 to 5 both fall outside, and keys at 3 and then 2 run backwards. The second row has a
  // good symbol, "ok", beside a bad one to show that nothing of a refused text is kept.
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
    // A fresh capture for each row keeps a reason traced by an earlier row from satisfying this
    // one.
    TraceCapture trace;
    EXPECT_FALSE(lib.loadText(c.json, ".")) << c.json;
    EXPECT_TRUE(trace.contains(c.reason)) << c.json << " -> " << (trace.lines().empty() ? "" : trace.lines()[0]);
    EXPECT_FALSE(lib.has("ok"));
  }
  EXPECT_FALSE(lib.load("/nonexistent/library.json"));
  EXPECT_TRUE(lib.has("menu"));  // what was loaded before stays
}

// Library files on disk, written for one test.
class LibraryFiles : public Library {
 public:
  // Returns the path, ready to pass to load. The stream is a temporary that closes at the end of
  // its statement, so the file is complete before anyone reads it. Binary mode keeps the bytes as
  // given, and writing the same name again replaces the old contents.
  std::string write(const std::string& name, const std::string& json) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << json;
    return path;
  }
  rt::testkit::TempDir dir;
};

// Loading a file checks its outline: that it is well-formed, that the top level is an object with
// an object "symbols", and that it has no NUL byte or extreme nesting. Mistakes inside a symbol
// pass this stage and are found on first use, as the next test shows.
TEST_F(LibraryFiles, AFileThatIsNotALibraryIsRefusedAtItsLoad) {
  struct Case {
    // A std::string and not a char pointer, because one row carries a NUL byte that would end a C
    // string early.
    std::string json;
    const char* reason;
  };
  const Case cases[] = {
      {"{not json", "parse error"},
      {R"({"symbols": {"ok": {"type": "clip"}}} trailing)", "parse error"},
      {R"({"symbols": [{"ok": {"type": "clip"}}]})", "needs an object \"symbols\""},
      {R"([{"symbols": {"ok": {"type": "clip"}}}])", "needs an object \"symbols\""},
      {std::string(R"({"symbols": {"ok": {"type": "clip"}}})") + '\0', "a NUL byte"},
      {R"({"symbols": {"ok": {"type": "clip", "x": )" + std::string(100000, '[') + "}}}", "nested more than"},
  };
  for (const auto& c : cases) {
    TraceCapture trace;
    // Messages show the first 60 characters, since one row holds 100000 brackets.
    EXPECT_FALSE(lib.load(write("bad.json", c.json))) << c.json.substr(0, 60);
    EXPECT_TRUE(trace.contains(c.reason)) << c.json.substr(0, 60) << " -> "
                                          << (trace.lines().empty() ? "" : trace.lines()[0]);
    EXPECT_TRUE(trace.contains("bad.json"));
    EXPECT_FALSE(lib.has("ok"));
  }
  TraceCapture trace;
  // A folder can be named like a file but has no contents to read, so it is refused with its own
  // reason.
  EXPECT_FALSE(lib.load(dir.path().string())) << "a folder";
  EXPECT_TRUE(trace.contains("cannot read"));
  EXPECT_TRUE(lib.has("menu"));
}

TEST_F(LibraryFiles, AMistakeInASymbolLeavesItsFileOutWhenTheFileIsFirstUsed) {
  // The first file is good and shares one name with the second. The types differ, a shape here and
  // a text there, so the type of what is made tells which file answered.
  ASSERT_TRUE(lib.load(write("first.json", R"({"symbols": {"shared": {"type": "shape"}, "onlyFirst": {"type": "shape"}}})")));
  struct Case {
    std::string body;  // the broken symbol of the second file
    const char* reason;
  };
  // The last row passes the check at load although its text is not UTF-8: C3 opens a two-byte
  // character and 28 cannot continue it. The parse on first use is what turns it down.
  const Case cases[] = {
      {R"({"type": "movie"})", "\"type\" is clip"},
      {R"({"type": "clip", "frames": 3, "stops": [4]})", "stop frames lie in 1..3"},
      {R"({"type": "shape", "draw": [["beginFill", "red"]]})", "a colour must be"},
      {"{\"type\": \"text\", \"text\": \"\xC3\x28\"}", "parse error"},  // not UTF-8
  };
  for (const auto& c : cases) {
    TraceCapture trace;
    // The library is not cleared between rows, so each turn loads a new second.json on top of
    // first.json and the copies refused before it.
    ASSERT_TRUE(lib.load(write("second.json", R"({"symbols": {"shared": {"type": "text"}, "broken": )" + c.body +
                                                  R"(, "onlySecond": {"type": "shape"}}})")))
        << c.body;
    EXPECT_FALSE(trace.contains("ERROR")) << "nothing is parsed at load";
    // The name both files hold asks the second file first: refused, so the first file's stands.
    EXPECT_TRUE(std::dynamic_pointer_cast<Shape>(lib.create("shared"))) << c.body;
    EXPECT_TRUE(trace.contains(c.reason)) << c.body << " -> " << (trace.lines().empty() ? "" : trace.lines()[0]);
    EXPECT_TRUE(trace.contains("second.json"));
    // One bad symbol takes the whole file with it, so its good symbol "onlySecond" is gone from
    // every kind of lookup while the first file's names stay.
    EXPECT_FALSE(lib.has("broken"));
    EXPECT_FALSE(lib.has("onlySecond"));
    EXPECT_EQ(lib.tryCreate("onlySecond"), nullptr);
    EXPECT_TRUE(lib.has("onlyFirst"));
  }
  for (const std::string& name : lib.symbolNames()) EXPECT_NE(name, "onlySecond");
}

// Files are parsed on first use, so the order of parsing depends on which names are asked for. The
// order of loading alone must decide who owns a name that two files share. "x" is a shape in the
// first file and a text in the second, and each round below loads or parses them in a different
// order.
TEST_F(LibraryFiles, TheFileLoadedLastWinsWhicheverIsParsedFirst) {
  // "holder" in the first file shows "fromSecond", which makes the second file parsed while the
  // first one's clip is being made.
  const std::string first = write("first.json", R"({"symbols": {
      "x": {"type": "shape"},
      "holder": {"type": "clip", "children": [{"name": "inner", "symbol": "fromSecond"}]}}})");
  const std::string second = write("second.json", R"({"symbols": {"x": {"type": "text", "text": "2"}, "fromSecond": {"type": "shape"}}})");
  ASSERT_TRUE(lib.load(first));
  ASSERT_TRUE(lib.load(second));
  // Making "holder" parses the first file, and placing its child then parses the second while the
  // clip is still being built.
  auto holder = lib.createAs<MovieClip>("holder");
  EXPECT_TRUE(dynamic_cast<Shape*>(holder->getChildByName("inner")));
  EXPECT_TRUE(lib.createAs<TextField>("x")) << "the second file's, though the first was parsed first";
  // The second file parsed first: the first one's "x", parsed after it, does not replace it.
  lib.clear();
  ASSERT_TRUE(lib.load(first));
  ASSERT_TRUE(lib.load(second));
  // Only the second file has "fromSecond", so asking for it parses that file first; "holder" then
  // brings in the other one.
  EXPECT_TRUE(lib.create("fromSecond"));
  EXPECT_TRUE(lib.create("holder"));
  EXPECT_TRUE(lib.createAs<TextField>("x"));

  lib.clear();
  ASSERT_TRUE(lib.load(second));
  ASSERT_TRUE(lib.load(first));
  // Now the first file is loaded last and so owns "x". Asking for "fromSecond" parses the older
  // file beforehand, and that must not let it claim the name.
  EXPECT_TRUE(std::dynamic_pointer_cast<Shape>(lib.create("fromSecond")));
  EXPECT_TRUE(std::dynamic_pointer_cast<Shape>(lib.create("x")));
  // A text given later wins over a file not parsed yet, and that file's other symbols still come.
  lib.clear();
  ASSERT_TRUE(lib.load(second));
  ASSERT_TRUE(lib.loadText(R"({"symbols": {"x": {"type": "clip", "frames": 4}}})", "."));
  EXPECT_EQ(lib.createAs<MovieClip>("x")->totalFrames(), 4);
  EXPECT_TRUE(lib.has("fromSecond"));
  const auto names = lib.symbolNames();
  // The list names "x" once although two sources define it, and includes names from a file that
  // may not have been parsed yet.
  EXPECT_EQ(names, (std::vector<std::string>{"fromSecond", "x"}));
}

TEST_F(Library, PicturesAreDecodedOnceOnFirstUseAndShared) {
  int decodes = 0;
  std::string seenPath;
  // The decoder builds a bitmap of the size the library file declares, without reading the picture
  // itself. The width of 120 checked below is therefore the declared one.
  lib.setPictureDecoder([&](const PictureSource& src) {
    ++decodes;
    seenPath = src.path;
    return std::make_shared<BitmapData>(src.width, src.height);
  });
  EXPECT_EQ(decodes, 0);  // loading decodes nothing
  auto a = lib.createAs<Bitmap>("parts_1_1_1");
  auto b = lib.createAs<Bitmap>("parts_1_1_1");
  EXPECT_EQ(decodes, 1);
  // Both bitmaps and the library hand out the same BitmapData, so drawing into it through one
  // shows in the others.
  EXPECT_EQ(a->bitmapData(), b->bitmapData());
  EXPECT_EQ(a->bitmapData(), lib.picture("parts_1_1_1"));
  EXPECT_EQ(a->width(), 120);
  EXPECT_EQ(seenPath, std::string(KP_TEST_DIR) + "/fixtures/pictures/parts_1_1_1.svg");
}

TEST_F(Library, AnUndecodablePictureShowsNothingAndIsNotRetried) {
  int decodes = 0;
  lib.setPictureDecoder([&](const PictureSource&) {
    ++decodes;
    // A null answer means the decoding failed. It is remembered, so the tryPicture call below does
    // not reach the decoder again.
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
  // The bound type's own name is reported, with a capital R, although its constructor passes
  // "roundButton" to the base.
  EXPECT_EQ(direct->className(), "RoundButton");
  auto menu = lib.createAs<MovieClip>("menu");
  // The clip "menu" places this button by symbol name, and that goes through the same binding as a
  // direct create.
  EXPECT_TRUE(dynamic_cast<RoundButton*>(menu->findByPath("_obi.helpBtn")));
}

TEST_F(Library, AClipThatContainsItselfIsCutOffNotAHang) {
  // Each "loop" holds two more, so without a cut the tree would double at every level and never
  // end. Both inner ones are left out, which gives a clip with no children.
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
  // The return type is spelled out because a lambda that only throws would be deduced as returning
  // void. An int slips past a handler for std::exception, so tryCreate has to catch everything.
  lib.bindClass("odd", []() -> std::shared_ptr<DisplayObject> { throw 7; });  // not a std::exception
  TraceCapture trace;
  EXPECT_EQ(lib.tryCreate("odd"), nullptr);
  EXPECT_TRUE(trace.contains("odd"));
}

// The picture cache's budget: pictures nothing holds go, least recently used first, and come back
// decoded again when asked for; pictures someone holds, and pictures code drew into, stay.
class Budget : public Library {
 public:
  void SetUp() override {
    // The base has to run first, as it empties the library and drops the decoder that is set
    // below.
    Library::SetUp();
    ASSERT_TRUE(lib.loadText(R"({"symbols": {
      "p1": {"type": "picture", "file": "p1.svg", "width": 10, "height": 10},
      "p2": {"type": "picture", "file": "p2.svg", "width": 10, "height": 10},
      "p3": {"type": "picture", "file": "p3.svg", "width": 10, "height": 10}}})",
                             "."));
    lib.setPictureDecoder([this](const PictureSource& src) {
      ++decodes[src.name];
      return std::make_shared<BitmapData>(src.width, src.height, true, 0xFF2EA8D8);
    });
    // The cache is shared by the whole process, so the budget found here is put back in TearDown.
    budget = cache.budget();
  }
  void TearDown() override {
    cache.setBudget(budget);
    Library::TearDown();
  }
  // Asks for the picture and lets go of it at once.
  const BitmapData* ask(const char* name) { return lib.picture(name).get(); }
  // Four bytes for each pixel of a 10 by 10 picture, 400 in all. It has to match the sizes in the
  // JSON above, since the budgets are multiples of it.
  static constexpr std::size_t kPicture = 10 * 10 * 4;
  PictureCache& cache = PictureCache::get();
  std::map<std::string, int> decodes;
  std::size_t budget = 0;
};

TEST_F(Budget, PicturesNothingHoldsGoLeastRecentlyUsedFirst) {
  // There is room for two pictures, 800 bytes. Asking for p1 again makes p2 the oldest, so p3
  // pushes p2 out. Asking for p1 and p3 then decodes nothing, and p2 has to be decoded a second
  // time.
  cache.setBudget(2 * kPicture);
  ask("p1");
  ask("p2");
  ask("p1");  // p2 is now the least recently used
  EXPECT_EQ(cache.bytes(), 2 * kPicture);
  ask("p3");
  EXPECT_EQ(cache.bytes(), 2 * kPicture) << "one picture had to go";
  ask("p1");
  ask("p3");
  EXPECT_EQ(decodes, (std::map<std::string, int>{{"p1", 1}, {"p2", 1}, {"p3", 1}})) << "p1 and p3 were kept";
  ask("p2");
  EXPECT_EQ(decodes["p2"], 2) << "p2 went, and is decoded again";
  EXPECT_EQ(cache.bytes(), 2 * kPicture);
  // Evicting after decoding would have let the peak reach 1200 bytes for a moment.
  EXPECT_EQ(cache.peakBytes(), 2 * kPicture) << "room is made before a picture is decoded";
}

TEST_F(Budget, HeldPicturesAndPicturesCodeDrewIntoStay) {
  auto shown = lib.createAs<Bitmap>("p1");  // a bitmap shows p1
  auto drawn = lib.picture("p2");
  drawn->setPixel32(3, 3, 0xFF3A3A4A);  // code draws into p2, then lets go of it
  // Kept to compare addresses later; a raw pointer does not count as holding the picture.
  const BitmapData* drawnAt = drawn.get();
  drawn.reset();
  ask("p3");
  // A budget of zero asks for everything to go, and what remains is what may not be dropped: p1 is
  // held by a bitmap, and p2 has pixels that decoding the file again would not bring back. Staying
  // over budget is accepted for these.
  cache.setBudget(0);
  EXPECT_EQ(cache.bytes(), 2 * kPicture) << "only p3 could go";
  EXPECT_EQ(lib.picture("p1"), shown->bitmapData());
  EXPECT_EQ(lib.picture("p2").get(), drawnAt);
  EXPECT_EQ(lib.picture("p2")->getPixel32(3, 3), 0xFF3A3A4Au) << "what code drew is not lost";
  EXPECT_EQ(decodes, (std::map<std::string, int>{{"p1", 1}, {"p2", 1}, {"p3", 1}}));
  shown.reset();
  // Setting the budget again makes the cache look once more for pictures to drop.
  cache.setBudget(0);
  EXPECT_EQ(cache.bytes(), kPicture) << "p1 goes once nothing shows it; p2 stays";
}

TEST_F(Library, ListsThePicturesUnderASymbol) {
  // For "outer" the walk meets "a" first, then reaches "inner" through the unnamed clip and finds
  // "b" and a second "a". That gives a, b: the order of first meeting. Its last child is "outer"
  // itself, so the walk has to remember where it has been or it would not end.
  ASSERT_TRUE(lib.loadText(R"({"symbols": {
    "a": {"type": "picture", "file": "a.svg"},
    "b": {"type": "picture", "file": "b.svg"},
    "dot": {"type": "shape", "draw": [["drawCircle", 0, 0, 4]]},
    "inner": {"type": "clip", "frames": 2, "children": [{"symbol": "b", "frames": 2}, {"symbol": "a"}]},
    "outer": {"type": "clip", "children": [{"symbol": "a"}, {"symbol": "dot"}, {"symbol": "gone"},
                                           {"clip": {"children": [{"symbol": "inner"}]}}, {"symbol": "outer"}]}}})",
                           "."));
  struct Case {
    const char* symbol;
    std::vector<std::string> pictures;
    const char* why;
  } cases[] = {
      {"a", {"a"}, "a picture is its own"},
      {"inner", {"b", "a"}, "children of every frame, in order"},
      {"outer", {"a", "b"}, "through clips in place and named, each once, itself and missing names skipped"},
      {"dot", {}, "a shape shows no picture"},
      {"nothing", {}, "an unknown name"},
  };
  for (const auto& c : cases) EXPECT_EQ(lib.picturesUnder(c.symbol), c.pictures) << c.why;
}

}  // namespace
