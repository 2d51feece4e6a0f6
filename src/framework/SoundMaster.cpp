/*
 * Sets up the sound engine once and then passes commands on to it. The constructor registers the
 * whole catalogue, applies the saved sound switch and last of all publishes the object through
 * current_, which is how SoundDG finds it. The engine is owned here; Main is just pointed to, and
 * its save store is read again at each muteSet().
 */
#include "framework/SoundMaster.h"

#include "framework/Main.h"

namespace {

using M = MySoundManager;

// The name is what the game plays by and the symbol picks the data, so several names may share one
// symbol, as "SE_KATI" and "SE_KATI2" do. The order of the entries is the order of registration.
std::vector<SoundMaster::CatalogueEntry> makeCatalogue() {
  std::vector<SoundMaster::CatalogueEntry> c = {
      {"SE_BUTTON", "SE_BUTTON", M::VOLME_100, false},
      {"SE_OSENAI", "SE_OSENAI", M::VOLME_150, false},  // osenai: can't push (a refused tap)
      {"SE_HANABI", "SE_HANABI", M::VOLME_100, false},  // hanabi: fireworks
      {"SE_KATI", "SE_KATI", M::VOLME_100, false},      // kati: click (a part fits)
      {"SE_KATI2", "SE_KATI", M::VOLME_100, false},
      {"SE_PATI", "SE_PATI", M::VOLME_80, false},       // pati: a light snap (a part picked up)
      {"SE_HIRAKU", "SE_HIRAKU", M::VOLME_100, false},  // hiraku: open
      {"SE_TOZIRU", "SE_TOZIRU", M::VOLME_100, false},  // tojiru: close
      {"SE_COIN", "SE_COIN", M::VOLME_30, false},
      // oku: put down. Five names on one symbol, so the boxes of a panel can overlap.
      {"SE_OKU1", "SE_OKU", M::VOLME_100, false},
      {"SE_OKU2", "SE_OKU", M::VOLME_100, false},
      {"SE_OKU3", "SE_OKU", M::VOLME_100, false},
      {"SE_OKU4", "SE_OKU", M::VOLME_100, false},
      {"SE_OKU5", "SE_OKU", M::VOLME_100, false},
      {"SE_SWICH", "SE_SWICH", M::VOLME_50, false},
      {"SE_CLEAR", "SE_CLEAR", M::VOLME_100, false},
      {"SE_BOIN", "SE_BOIN", M::VOLME_100, false},
      {"SE_KOTON", "SE_KOTON", M::VOLME_100, false},
      {"SE_TUTI", "SE_TUTI", M::VOLME_50, false},
      {"SE_KAIHEI", "SE_KAIHEI", M::VOLME_50, false},   // kaihei: opening and closing
      {"SE_KAGI", "SE_KAGI", M::VOLME_80, false},       // kagi: key
      {"SE_KIRAKIRA", "SE_KIRAKIRA", M::VOLME_80, false},  // kirakira: sparkle
      {"SE_CRACK", "SE_CRACK", M::VOLME_80, false},
  };
  // Stage sounds: "SE_" + the sound id of the stage table; "0_0" serves the stages without one.
  for (const char* id : {"0_0", "1_3", "1_4", "1_5", "2_1", "2_4", "3_2", "3_4", "3_5", "4_1", "4_5", "5_1", "5_3",
                         "6_1"}) {
    // The id "1_3" gives "SE_1_3" as both name and symbol.
    c.push_back({std::string("SE_") + id, std::string("SE_") + id, M::VOLME_100, false});
  }
  // Name and symbol differ here: the game asks for "select_bgm", while the data is found under
  // "SelectBGM".
  c.push_back({"select_bgm", "SelectBGM", M::VOLME_50, true});
  c.push_back({"EndingBGM", "EndingBGM", M::VOLME_80, true});
  return c;
}

constexpr int kMusicPasses = 100000;
constexpr double kMusicStartMs = 10;

}  // namespace

SoundMaster* SoundMaster::current_ = nullptr;

const std::vector<SoundMaster::CatalogueEntry>& SoundMaster::catalogue() {
  // Built at the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<CatalogueEntry> c = makeCatalogue();
  return c;
}

SoundMaster::SoundMaster(Main* main) : main(main), sm(std::make_unique<MySoundManager>(main)) {
  // Music leaves the last argument to the engine's default; effects pass true for it.
  for (const auto& e : catalogue()) {
    if (e.music) {
      sm->addBGM(e.name, e.symbol, kMusicStartMs, kMusicPasses, e.volume);
    } else {
      sm->addSE(e.name, e.symbol, 0, 1, e.volume, true);
    }
  }
  muteSet();
  // Set last, so that SoundDG cannot reach a service whose catalogue is still incomplete.
  current_ = this;
}

SoundMaster::~SoundMaster() {
  // If a newer service has already taken over current_, destroying this one must not clear it.
  if (current_ == this) current_ = nullptr;
}

void SoundMaster::muteSet() {
  // Without a Main or a save store the test is false, and the sound is switched on.
  const bool off = main && main->so && main->so->data->get("soundNg").toInt() == 1;
  if (off) {
    sm->volOffBGM();
    sm->volOffSE();
  } else {
    sm->volOnBGM();
    sm->volOnSE();
  }
}

// From here on the methods hand their arguments to the engine unchanged and keep no state of their
// own. initMasterVolume is the one whose engine method has another name.
void SoundMaster::initMasterVolume() { sm->changeMasterVol(); }
void SoundMaster::playBGM(const std::string& name) { sm->playBGM(name); }
void SoundMaster::playFadeBGM(const std::string& name, int fadeMs) { sm->playFadeBGM(name, fadeMs); }
void SoundMaster::stopBGM() { sm->stopBGM(); }
void SoundMaster::stopFadeBGM(int fadeMs) { sm->stopFadeBGM(fadeMs); }
void SoundMaster::chudanBGM() { sm->chudanBGM(); }
void SoundMaster::rePlayBGM() { sm->rePlayBGM(); }
void SoundMaster::volOffBGM() { sm->volOffBGM(); }
void SoundMaster::volOnBGM() { sm->volOnBGM(); }
void SoundMaster::resetBGM(const std::string& name) { sm->resetBGM(name); }
void SoundMaster::playSE(const std::string& name) { sm->playSE(name); }
void SoundMaster::stopSE(const std::string& name) { sm->stopSE(name); }
void SoundMaster::stopSEAll() { sm->stopSEAll(); }
void SoundMaster::chudanSEAll() { sm->chudanSEAll(); }
void SoundMaster::rePlaySEAll() { sm->rePlaySEAll(); }
void SoundMaster::volOffSE() { sm->volOffSE(); }
void SoundMaster::volOnSE() { sm->volOnSE(); }
void SoundMaster::resetSE(const std::string& name) { sm->resetSE(name); }
