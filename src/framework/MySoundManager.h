// The sound engine: the registries of effects (SE) and music (BGM), one current music, the SE
// cache that bounds how many effects hold their sound data, the sound switch, the mute and the
// master volume of each kind, suspension and resumption with the app, the two master volumes in
// the save store (flushed a second after the last change), and the per-frame step of fades and
// volume envelopes.
//
// Operations marked R below do nothing while the app is suspended (chudanFlg of Main is 1).
// Names that are not registered are ignored; the volume queries answer 0 for them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/MySound.h"
#include "runtime/core/EventDispatcher.h"

class Main;

class MySoundManager {
 public:
  // Volume constants: VOLME_n is n / 100.
  static constexpr double VOLME_0 = 0.0, VOLME_10 = 0.1, VOLME_20 = 0.2, VOLME_30 = 0.3, VOLME_40 = 0.4,
                          VOLME_50 = 0.5, VOLME_60 = 0.6, VOLME_70 = 0.7, VOLME_80 = 0.8, VOLME_90 = 0.9,
                          VOLME_100 = 1.0, VOLME_110 = 1.1, VOLME_120 = 1.2, VOLME_130 = 1.3, VOLME_140 = 1.4,
                          VOLME_150 = 1.5, VOLME_160 = 1.6, VOLME_170 = 1.7, VOLME_180 = 1.8, VOLME_190 = 1.9,
                          VOLME_200 = 2.0, VOLME_210 = 2.1, VOLME_220 = 2.2, VOLME_230 = 2.3, VOLME_240 = 2.4,
                          VOLME_250 = 2.5;

  // Sets up the stored master volumes on the first run and steps on every frame from now on.
  explicit MySoundManager(Main* main);
  MySoundManager(const MySoundManager&) = delete;
  MySoundManager& operator=(const MySoundManager&) = delete;

  // Registration: an empty or already registered name is ignored; volumes above 2.5 become 2.5.
  // `sugu` (at once) has no effect.
  void addSE(const std::string& name, const std::string& SoundClass, double startTime, int loops, double vol,
             bool sugu = false);
  void addBGM(const std::string& name, const std::string& SoundClass, double startTime, int loops, double vol,
              bool sugu = false);

  void playBGM(const std::string& name);                   // R
  void playFadeBGM(const std::string& name, int fadeMs);   // R
  void stopBGM();                                          // R
  void stopFadeBGM(int fadeMs);                            // R
  void chudanBGM();
  void chudanSEAll();
  void rePlayBGM();                                        // R
  void rePlaySEAll();                                      // R
  void playSE(const std::string& name);                    // R
  void stopSE(const std::string& name);                    // R
  void stopSEAll();                                        // R
  void volOffBGM();                                        // R
  void volOffSE();                                         // R
  void volOnBGM();                                         // R
  void volOnSE();                                          // R

  void mute(bool fromSystem = false);
  void unMute(bool fromSystem = false);

  double bgmVol() const { return _bgmVol; }
  double seVol() const { return _seVol; }
  void bgmVol(double v);
  void seVol(double v);
  // Reading evens the two volumes out first (storing them when they differed).
  double masterVol();
  void masterVol(double v);
  void changeBgmVol();
  void changeSeVol();
  void changeMasterVol();
  void changeDefaultBgmVol(const std::string& name, double v);
  void changeDefaultSeVol(const std::string& name, double v);
  double getBgmDefaultVolPer(const std::string& name) const;
  double getSeDefaultVolPer(const std::string& name) const;
  double getBgmCurrentVolPer(const std::string& name) const;
  double getSeCurrentVolPer(const std::string& name) const;

  void startVolBGM(const std::string& name, double v);
  void endVolBGM(const std::string& name, double v);
  void insertVolBGM(const std::string& name, int timeMs, double v);
  void startVolSE(const std::string& name, double v);
  void endVolSE(const std::string& name, double v);
  void insertVolSE(const std::string& name, int timeMs, double v);
  // fede: fade. Each pass rises from silence over `ms` and falls back over its last `ms`.
  void setLoopFedeBGM(const std::string& name, int ms = 1000);  // R
  void resetBGM(const std::string& name);
  void resetSE(const std::string& name);

  // Stops every sound that is not playing, releasing its data (at each scene change).
  void no_play_del_all();  // R
  void clearBGM(const std::string& name);
  void clearSE(const std::string& name);
  void clearBGMAll();
  void clearSEAll();

  int cacheSEMax() const { return _cacheSEMax; }
  void cacheSEMax(int n) { _cacheSEMax = n; }
  bool isMuted() const { return _isMuted || _isMutedFromSystem; }
  bool isMutedFromSystem() const { return _isMutedFromSystem; }
  void traceEnable();
  void traceDisable();
  bool isTraceEnabled() const { return _isTrace; }

  // Read by the sound service and by tests.
  const std::string& getCurrentBGM() const { return currentBGM; }
  MySound* findSE(std::string_view name) const;
  MySound* findBGM(std::string_view name) const;
  bool isCachedSE(std::string_view name) const { return cacheSEArray.count(std::string(name)) != 0; }
  std::size_t cachedSECount() const { return cacheSEArray.size(); }
  bool isFlushPending() const { return soDelayFlg != 0; }

  // The frame step (also what the frame event calls).
  void sound_loop();

 private:
  using Registry = std::map<std::string, std::unique_ptr<MySound>, std::less<>>;
  bool refused() const;
  void add(Registry& registry, const std::string& name, const std::string& SoundClass, double startTime, int loops,
           double vol);
  void startBGM(const std::string& name, int fadeMs);
  void storeVolume(const char* key, double& field, double v, Registry& registry);
  void switchOff(Registry& registry);
  void switchOn(Registry& registry);
  void evictOldestSE();

  Main* main;
  double _bgmVol = 1;
  double _seVol = 1;
  std::string currentBGM;
  int _cacheSEMax = 5;
  bool _isMuted = false;
  bool _isMutedFromSystem = false;
  int soDelayFlg = 0;
  int soDelayCnt = 0;
  int soDelayMax = 0;
  bool _isTrace = false;
  rt::EventDispatcher sprite;  // never shown: only receives the frame event
  Registry mySoundSEArr;
  Registry mySoundBGMArr;
  std::map<std::string, MySound*, std::less<>> cacheSEArray;
  // Registration order of the effects: breaks ties of start time in the SE cache.
  std::map<std::string, int, std::less<>> seOrder;
};
