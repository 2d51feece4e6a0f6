/*
 * Checks the game's sound service against the sounds it ships with: what is registered, the files
 * behind it, playback, muting, stored volumes and the static SoundDG calls that forward to it.
 * Tests that need a service get one from startUp(), which reads the fixture's in-memory store, so
 * a test sets its stored values before that call. Time then moves only when a test steps the
 * virtual clock, and the results are read from the sound log and from the MySound objects. The
 * catalogue is checked twice, once for its order and counts and once against a list written out by
 * hand.
 */
#include "framework/SoundMaster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/SoundDG.h"
#include "runtime/core/Trace.h"
#include "runtime/sound/WavDecoder.h"
#include "SoundFixture.h"

namespace {

using Kind = rt::SoundLog::Kind;

// The game's own catalogue and the shipped sounds of assets/sounds.
class SoundMasterTest : public SoundFixture {
 protected:
  // The base set-up has to run first, because it registers the test tones that are cleared here.
  // In the other order the tones would stay in the symbol table.
  void SetUp() override {
    SoundFixture::SetUp();
    rt::SoundSymbols::get().clear();  // the game's listing, not the fixture's tones
  }
  // The start-up's part: the service, then muteSet once more and the stored master volumes.
  std::unique_ptr<SoundMaster> startUp() {
    auto service = std::make_unique<SoundMaster>(&app);
    service->muteSet();
    service->initMasterVolume();
    // Drops whatever the start-up itself logged, so that the entries a test counts come from its
    // own calls.
    log.clear();
    return service;
  }
};

TEST_F(SoundMasterTest, TheCatalogueIsRegisteredInItsOrderWithItsVolumes) {
  const auto& c = SoundMaster::catalogue();
  // An ASSERT, since the fixed indices below, up to 38, would read past the end of a shorter
  // table.
  ASSERT_EQ(c.size(), 39u);
  EXPECT_EQ(c.front().name, "SE_BUTTON");
  EXPECT_EQ(c[22].name, "SE_CRACK");
  EXPECT_EQ(c[23].name, "SE_0_0") << "the stage sounds follow SE_CRACK";
  EXPECT_EQ(c[36].name, "SE_6_1");
  EXPECT_EQ(c[37].name, "select_bgm");
  EXPECT_EQ(c[38].name, "EndingBGM");

  auto service = startUp();
  std::set<std::string> symbols;
  int effects = 0, music = 0;
  for (const auto& e : c) {
    symbols.insert(e.symbol);
    MySound* s = e.music ? service->sm->findBGM(e.name) : service->sm->findSE(e.name);
    ASSERT_NE(s, nullptr) << e.name;
    EXPECT_EQ(s->soundClass(), e.symbol) << e.name;
    EXPECT_DOUBLE_EQ(s->defVol(), e.volume) << e.name;
    EXPECT_DOUBLE_EQ(s->currentVol(), e.volume) << e.name << ": the stored master volumes are 1";
    (e.music ? music : effects)++;
  }
  EXPECT_EQ(effects, 37);
  EXPECT_EQ(music, 2);
  // Fewer symbols than names, because some names share a sound: SE_KATI2 plays SE_KATI, and
  // SE_OKU1 to SE_OKU5 all play SE_OKU. The 23 effects before the stage sounds therefore need 23 -
  // 1 - 4 = 18 symbols, and 18 + 14 + 2 = 34.
  EXPECT_EQ(symbols.size(), 34u) << "18 effects, 14 stage sounds and 2 pieces of music";
  EXPECT_DOUBLE_EQ(service->sm->getSeDefaultVolPer("SE_OSENAI"), 1.5);
  EXPECT_EQ(service->sm->findSE("SE_KATI2")->soundClass(), "SE_KATI");
  EXPECT_EQ(service->sm->findBGM("select_bgm")->soundClass(), "SelectBGM");
}

// The catalogue as the sound design lists it, written out here rather than read from the table
// that registers it, so that a wrong row in that table shows.
TEST_F(SoundMasterTest, TheRegisteredSoundsAreTheListedOnes) {
  struct Row {
    std::string name, symbol;
    double volume;
    bool music = false;
  };
  std::vector<Row> rows = {
      {"SE_BUTTON", "SE_BUTTON", 1},     {"SE_OSENAI", "SE_OSENAI", 1.5}, {"SE_HANABI", "SE_HANABI", 1},
      {"SE_KATI", "SE_KATI", 1},         {"SE_KATI2", "SE_KATI", 1},      {"SE_PATI", "SE_PATI", 0.8},
      {"SE_HIRAKU", "SE_HIRAKU", 1},     {"SE_TOZIRU", "SE_TOZIRU", 1},   {"SE_COIN", "SE_COIN", 0.3},
      {"SE_OKU1", "SE_OKU", 1},          {"SE_OKU2", "SE_OKU", 1},        {"SE_OKU3", "SE_OKU", 1},
      {"SE_OKU4", "SE_OKU", 1},          {"SE_OKU5", "SE_OKU", 1},        {"SE_SWICH", "SE_SWICH", 0.5},
      {"SE_CLEAR", "SE_CLEAR", 1},       {"SE_BOIN", "SE_BOIN", 1},       {"SE_KOTON", "SE_KOTON", 1},
      {"SE_TUTI", "SE_TUTI", 0.5},       {"SE_KAIHEI", "SE_KAIHEI", 0.5}, {"SE_KAGI", "SE_KAGI", 0.8},
      {"SE_KIRAKIRA", "SE_KIRAKIRA", 0.8}, {"SE_CRACK", "SE_CRACK", 0.8},
      {"select_bgm", "SelectBGM", 0.5, true}, {"EndingBGM", "EndingBGM", 0.8, true},
  };
  // The stage sounds: one per sound id of the stage table, named as their symbols.
  for (const char* id : {"0_0", "1_3", "1_4", "1_5", "2_1", "2_4", "3_2", "3_4", "3_5", "4_1", "4_5", "5_1", "5_3", "6_1"}) {
    // The 14 ids join the 25 rows above to make 39. A new stage sound needs its id here as well as
    // a row in the catalogue, or the size check at the end fails.
    rows.push_back({std::string("SE_") + id, std::string("SE_") + id, 1});
  }

  auto service = startUp();
  for (const Row& r : rows) {
    MySound* s = r.music ? service->sm->findBGM(r.name) : service->sm->findSE(r.name);
    ASSERT_NE(s, nullptr) << r.name;
    EXPECT_EQ(s->soundClass(), r.symbol) << r.name;
    EXPECT_DOUBLE_EQ(s->defVol(), r.volume) << r.name;
  }
  // The loop only shows that each listed sound is registered. With the sizes equal too, an extra
  // catalogue row has no place to hide. Order is not compared here.
  EXPECT_EQ(rows.size(), SoundMaster::catalogue().size()) << "nothing registered beyond the list";
}

TEST_F(SoundMasterTest, EveryCatalogueSymbolIsAShippedSoundFile) {
  std::set<std::string> catalogued;
  for (const auto& e : SoundMaster::catalogue()) {
    // A symbol shared by several names is decoded once, so SE_OKU is checked for the first of its
    // five names and skipped for the rest. The set also gathers the symbols for the comparison
    // with the listing at the end.
    if (!catalogued.insert(e.symbol).second) continue;
    auto file = rt::SoundSymbols::get().resolve(e.symbol);
    ASSERT_TRUE(file) << e.symbol << " has no entry in assets/sounds/sounds.json";
    EXPECT_TRUE(std::filesystem::exists(*file)) << *file;
    std::string error;
    auto pcm = rt::WavDecoder::decodeFile(*file, &error);
    ASSERT_TRUE(pcm) << *file << ": " << error;
    EXPECT_EQ(pcm->rate, 22050) << e.symbol;
    EXPECT_EQ(pcm->channels, 1) << e.symbol;
    if (e.music) {
      EXPECT_GE(pcm->lengthMs(), 8000) << e.symbol;
      EXPECT_LE(pcm->lengthMs(), 15000) << e.symbol;
    } else {
      EXPECT_GT(pcm->lengthMs(), 20) << e.symbol;
      EXPECT_LE(pcm->lengthMs(), 2000) << e.symbol << ": effects stay short";
    }
  }
  // And the listing names nothing the game does not play.
  std::ifstream in(rt::SoundSymbols::defaultListing());
  // The listing is parsed directly because resolve() only answers for symbols one already knows.
  // Comparing the two sets finds a listed sound that no catalogue row uses, which the loop above
  // cannot see.
  const auto listing = nlohmann::json::parse(in);
  std::set<std::string> listed;
  for (const auto& [symbol, body] : listing.at("symbols").items()) {
    EXPECT_EQ(body.value("type", ""), "sound") << symbol;
    listed.insert(symbol);
  }
  EXPECT_EQ(listed, catalogued);
}

TEST_F(SoundMasterTest, PlayingTheWholeCatalogueMeetsNoMissingSound) {
  // Captured before startUp(), so a warning given while the sounds are being registered fails the
  // test as well as one given during playback.
  rt::TraceCapture trace;
  auto service = startUp();
  for (const auto& e : SoundMaster::catalogue()) {
    if (e.music) {
      service->playBGM(e.name);
    } else {
      service->playSE(e.name);
    }
    frames(1);
  }
  EXPECT_FALSE(trace.contains("<WARNING>"));
  for (const auto& p : log.of(Kind::Play)) EXPECT_GT(p.volume, 0) << p.text();
}

TEST_F(SoundMasterTest, MusicPassesStartTenMillisecondsInAndLoop) {
  auto service = startUp();
  service->playBGM("select_bgm");
  const double length = rt::Sound::fromSymbol("SelectBGM")->length();
  // Each pass starts at 10 ms and so lasts length - 10. Two passes and 100 ms more reach just into
  // the third: with a length of 10000 ms the passes start at 0, 9990 and 19980, and the clock
  // stops at 20080. That gives three Play entries, with the music still running.
  loop().advanceBy(static_cast<std::int64_t>(2 * (length - 10)) + 100);
  const auto plays = log.of(Kind::Play, "SelectBGM");
  ASSERT_EQ(plays.size(), 3u);
  for (const auto& p : plays) EXPECT_DOUBLE_EQ(p.positionMs, 10);
  EXPECT_TRUE(service->sm->findBGM("select_bgm")->isPlay());
}

// A store without the soundNg entry counts as sound on, and the start-up leaves the entry absent
// instead of writing a default.
TEST_F(SoundMasterTest, OnTheFirstRunSoundIsOn) {
  auto service = startUp();
  EXPECT_FALSE(store->data->has("soundNg"));
  EXPECT_FALSE(service->sm->findBGM("select_bgm")->isVolumeOff());
  EXPECT_FALSE(service->sm->findSE("SE_BUTTON")->isVolumeOff());
}

// Switching off sets the volume to zero but does not stop the music, which is why it can return in
// the middle of a pass. The 48 frames are two seconds at 24 frames a second, long enough for a
// fade to have shown itself in the volume log.
TEST_F(SoundMasterTest, SwitchedOffMusicRunsSilentlyAndComesBackAtFullVolumeAtOnce) {
  store->data->set("soundNg", 1);
  auto service = startUp();
  service->playFadeBGM("select_bgm");
  MySound* music = service->sm->findBGM("select_bgm");
  EXPECT_FALSE(music->isFade()) << "no fade while switched off";
  frames(48);
  ASSERT_TRUE(music->isPlay());
  EXPECT_DOUBLE_EQ(music->soundChannel()->volume(), 0);
  EXPECT_TRUE(log.volumes("SelectBGM").empty());

  // The stage select's sound button, switching on: the click starts, then the switch changes.
  service->playSE("SE_SWICH");
  // The click starts silent, as the switch is still off. volOnSE() must therefore raise effects
  // that are already playing, not just later ones, to bring this one to its 0.5. No frame is
  // stepped in between, so the click cannot have ended first.
  EXPECT_DOUBLE_EQ(service->sm->findSE("SE_SWICH")->soundChannel()->volume(), 0);
  service->volOnBGM();
  service->volOnSE();
  store->data->set("soundNg", 0);
  EXPECT_DOUBLE_EQ(music->soundChannel()->volume(), 0.5) << "full volume in the same frame";
  EXPECT_DOUBLE_EQ(service->sm->findSE("SE_SWICH")->soundChannel()->volume(), 0.5) << "so switching on is heard";
  frames(24);
  EXPECT_DOUBLE_EQ(music->soundChannel()->volume(), 0.5);
}

TEST_F(SoundMasterTest, TheStoredMasterVolumesApplyAtStartUp) {
  store->data->set("masterVolIni", 1);
  store->data->set("bgmVol", 0.5);
  store->data->set("seVol", 0.33);
  auto service = startUp();
  // The current volume is the sound's own volume times the stored master volume: 0.5 x 0.5 = 0.25
  // for the music, then 1.5 x 0.33 = 0.495 and 0.8 x 0.33 = 0.264 for the effects.
  EXPECT_DOUBLE_EQ(service->sm->getBgmCurrentVolPer("select_bgm"), 0.25);
  EXPECT_DOUBLE_EQ(service->sm->getSeCurrentVolPer("SE_OSENAI"), 0.495);
  EXPECT_DOUBLE_EQ(service->sm->getSeCurrentVolPer("SE_PATI"), 0.264);
}

// At most five effects sound at once, and a sixth makes room by cutting the oldest. The five names
// matter here: each is a separate MySound on the same symbol, so the copies overlap. The log is
// searched by symbol, so its single Stop entry stands for all five copies and shows that just one
// was cut.
TEST_F(SoundMasterTest, TheBoxesOfAPanelSoundTogether) {
  auto service = startUp();
  for (const char* n : {"SE_OKU1", "SE_OKU2", "SE_OKU3", "SE_OKU4", "SE_OKU5"}) {
    service->playSE(n);
    frames(1);
  }
  EXPECT_EQ(rt::SoundSystem::get().mixer().voiceCount(), 5u) << "five copies of SE_OKU at once";
  service->playSE("SE_BUTTON");
  EXPECT_FALSE(service->sm->findSE("SE_OKU1")->isPlay()) << "the sixth cuts the first";
  EXPECT_FALSE(service->sm->isCachedSE("SE_OKU1"));
  for (const char* n : {"SE_OKU2", "SE_OKU3", "SE_OKU4", "SE_OKU5", "SE_BUTTON"}) {
    EXPECT_TRUE(service->sm->isCachedSE(n)) << n;
  }
  EXPECT_EQ(log.of(Kind::Stop, "SE_OKU").size(), 1u);
  EXPECT_TRUE(log.of(Kind::End, "SE_OKU").empty()) << "a cut effect sends no end";
}

TEST_F(SoundMasterTest, SoundDGForwardsOnceRegistered) {
  auto service = startUp();
  SoundDG::playSE("SE_BUTTON");  // before regist: nothing
  EXPECT_TRUE(log.entries().empty());
  SoundDG::regist();
  SoundDG::playSE("SE_BUTTON");
  EXPECT_EQ(log.of(Kind::Play, "SE_BUTTON").size(), 1u);
  SoundDG::addSE("extra", "SE_COIN", 0, 1);
  // Neither number passed to addSE or addBGM is used as the volume as it stands: 0 and 1 give 0.8
  // here, while 10 and 2 give 0.3 below.
  EXPECT_DOUBLE_EQ(service->sm->getSeDefaultVolPer("extra"), 0.8);
  SoundDG::addBGM("extraBGM", "EndingBGM", 10, 2);
  EXPECT_DOUBLE_EQ(service->sm->getBgmDefaultVolPer("extraBGM"), 0.3);
  SoundDG::playFadeBGM("EndingBGM");
  EXPECT_EQ(service->sm->getCurrentBGM(), "EndingBGM");
  EXPECT_EQ(service->sm->findBGM("EndingBGM")->fadeSteps(), 10) << "a fade of 1000 ms";
  SoundDG::stopFadeBGM();
  // stopFadeBGM() only begins the fade-out, and no frame has run since, so the music is still
  // fading. stopBGM() then ends it at once, and the current name becomes empty.
  EXPECT_EQ(service->sm->findBGM("EndingBGM")->isFade(), true);
  SoundDG::stopBGM();
  EXPECT_EQ(service->sm->getCurrentBGM(), "");
}

}  // namespace
