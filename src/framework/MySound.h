// One named sound registered with the sound engine (MySoundManager): an effect or a piece of
// music. It makes its sound data when it starts, plays it on one channel for a number of passes,
// fades in and out in steps of 100 ms of playing position, can follow a volume envelope, keeps its
// position across a suspension, and works out its channel's volume from its default volume, the
// master volume of its kind, the sound switch and the mute. The engine is its only caller.
//
// A slot is 100 ms of playing position: position p ms is in slot ceil(p / 100).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/sound/Sound.h"
#include "runtime/sound/SoundChannel.h"

class MySound {
 public:
  static constexpr int FADE_NONE = 0;
  static constexpr int FADE_OUT = 1;
  static constexpr int FADE_IN = 2;
  // A volume derived from a master volume is cut to thousandths.
  static constexpr int VOL_SIGNIFICANT_DIGIT = 1000;

  // `SoundClass` is the library's sound symbol; passes below 1 count as 1.
  MySound(std::string SoundClass, double startTime, int loops, double vol, std::string name);
  MySound(const MySound&) = delete;
  MySound& operator=(const MySound&) = delete;

  void _play(int fadeInMs = 0);
  void _stop();
  // Fades out over `fadeOutMs`, then stops; `completion` runs once at that stop (or any earlier one).
  void _stop_fade(int fadeOutMs, std::function<void()> completion = nullptr);
  void _chudan();
  void _rePlay();
  // One step of a fade or an envelope; the engine calls it each frame.
  void sound_loop();

  void _start_vol(double v);
  void _end_vol(double v);
  void _insert_vol(int timeMs, double v);
  void _reset_vol();
  void soundDelete();

  void mute(bool flag);
  void changeMasterVol(double v);
  void changeDefaultVol(double v);
  void changeSoundTranVol(double v) { _soundTran = v; }
  void volumeDisable() { volumeOffFlg = 1; }
  void volumeEnable() { volumeOffFlg = 0; }
  double getCurrentVolumeArr() const;
  void traceEnable() { _isTrace = true; }
  void traceDisable() { _isTrace = false; }

  const std::string& soundName() const { return _soundName; }
  int soundLen() const { return _soundLen; }
  rt::SoundChannel* soundChannel() const { return _soundChannel.get(); }
  double currentVol() const { return _currentVol; }
  double defVol() const { return _defVol; }
  double lastPlayTime() const { return _lastPlayTime; }
  bool isTraceEnabled() const { return _isTrace; }
  bool isMuted() const { return _isMuted; }
  bool isPlay() const { return playFlg > 0; }
  bool isVolumeOff() const { return volumeOffFlg > 0; }
  bool isChudan() const { return chudanFlg > 0; }
  bool isName() const { return namiFlg > 0; }
  bool isLoop() const { return loopFlg > 0; }
  bool isFade() const { return fadeFlg > 0; }
  // The volume the channel has: 0 while muted.
  double soundTran() const { return _isMuted ? mutedSoundTran : _soundTran.value_or(1.0); }
  void setSoundTran(double v) { _soundTran = v; }

  // Read by the engine and by tests.
  const std::string& soundClass() const { return SoundClass; }
  bool hasData() const { return sound != nullptr; }
  int fadeStep() const { return fadeCnt; }
  int fadeSteps() const { return fadeLen; }
  int position() const { return currentPos; }
  int chudanPosition() const { return chudan_position; }
  int passesDone() const { return loop_cnt; }
  double masterVolume() const { return masterVol; }
  const std::vector<double>& envelope() const { return volumeArr; }

 private:
  void soundNew();
  void setFadeIn(int ms);
  void buildFadeArray();
  void setChannel(double v);
  double channelVolume() const;
  void listen();
  void onPassEnd();
  void setPoint(int slot, double v);
  void createSoundWaveArr();

  std::string SoundClass;
  std::unique_ptr<rt::Sound> sound;
  std::unique_ptr<rt::SoundChannel> _soundChannel;
  std::optional<double> _soundTran;  // none until first set
  std::string _soundName;
  int _soundLen = 0;
  double _defVol;
  double _currentVol;
  double masterVol = 1;
  bool _isMuted = false;
  int playFlg = 0;
  int volumeOffFlg = 0;
  int rePlayFlg = 0;
  int namiFlg = 0;  // nami: wave (a volume envelope is set)
  int currentPos = 0;
  double startTime;
  double _lastPlayTime = 0;
  int chudanFlg = 0;  // chudan: suspended
  int chudan_position = -1;
  int loopFlg = 0;
  int loops;
  int loop_cnt = 0;
  int fadeFlg = FADE_NONE;
  double fadeVol = 0;
  int fadeLen = 0;
  int fadeCnt = 0;
  std::function<void()> fadeCompletionCallback;
  bool _isTrace = false;
  double mutedSoundTran = 0;
  std::vector<double> volumeArr;
  std::vector<int> posArr;
  std::vector<double> fadeArray;
};
