// The game's sound service (`soundMaster` of Main): creates the sound engine `sm`, registers the
// game's catalogue on it, applies the player's sound switch (save key "soundNg"), and forwards
// the game's sound commands to the engine. Scenes play sounds by the catalogue's names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/MySoundManager.h"

class Main;

class SoundMaster {
 public:
  // One entry of the catalogue: the name the game plays, the library symbol of its data, its
  // volume; music loops (100000 passes from 10 ms in), effects play once from the start.
  struct CatalogueEntry {
    std::string name;
    std::string symbol;
    double volume;
    bool music;
  };
  // In registration order: the effects, the stage sounds after "SE_CRACK", the music last.
  static const std::vector<CatalogueEntry>& catalogue();

  explicit SoundMaster(Main* main);
  ~SoundMaster();
  SoundMaster(const SoundMaster&) = delete;
  SoundMaster& operator=(const SoundMaster&) = delete;

  // The live service, for SoundDG.
  static SoundMaster* current() { return current_; }

  // soundNg 1 switches music and effects off, anything else (also none stored) on.
  void muteSet();
  void initMasterVolume();
  void playBGM(const std::string& name);
  void playFadeBGM(const std::string& name, int fadeMs = 1000);
  void stopBGM();
  void stopFadeBGM(int fadeMs = 1000);
  void chudanBGM();
  void rePlayBGM();
  void volOffBGM();
  void volOnBGM();
  void resetBGM(const std::string& name);
  void playSE(const std::string& name);
  void stopSE(const std::string& name);
  void stopSEAll();
  void chudanSEAll();
  void rePlaySEAll();
  void volOffSE();
  void volOnSE();
  void resetSE(const std::string& name);

  Main* main;
  // The sound engine; made before the service registers anything on it.
  std::unique_ptr<MySoundManager> sm;

 private:
  static SoundMaster* current_;
};
