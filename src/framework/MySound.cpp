/*
 * Plays one sound on a single channel and steers its volume as the playing position advances.
 * _play creates the data when needed, picks the starting volume, opens the channel and asks to be
 * told when the pass ends; onPassEnd then either plays again or finishes. Between those points
 * sound_loop moves a fade or an envelope on by slots. _stop releases both channel and data but
 * records the position, which _chudan and _rePlay use to suspend and resume.
 */
#include "framework/MySound.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Runtime.h"

namespace {

// Rounds up: 0 ms is slot 0, 1 to 100 ms is slot 1, and 101 ms is slot 2.
int slotOf(double positionMs) { return static_cast<int>(std::ceil(positionMs / 100.0)); }

// Fade length in steps of 100 ms. A fade shorter than 100 ms is one step: it ends at its first
// step instead of dividing by zero.
int fadeStepsOf(int ms) { return std::max(1, ms / 100); }

}  // namespace

MySound::MySound(std::string SoundClass, double startTime, int loops, double vol, std::string name)
    : SoundClass(std::move(SoundClass)),
      _soundName(std::move(name)),
      _defVol(vol),
      startTime(startTime),
      loops(loops < 1 ? 1 : loops) {
  _currentVol = _defVol * masterVol;  // masterVol is declared after _currentVol
}

void MySound::soundNew() {
  if (sound) return;
  sound = rt::Sound::fromSymbol(SoundClass);
  // Whole slots after startTime: 1250 ms of data from 0 gives 12, so the array holds slots 0 to
  // 12. Playing position 1230 is slot 13, which getCurrentVolumeArr reads as slot 12.
  _soundLen = static_cast<int>(std::trunc((sound->length() - startTime) / 100.0));
  const std::size_t slots = static_cast<std::size_t>(std::max(_soundLen, 0)) + 1;
  // An envelope outlives the data that _stop releases, so only a sound without one gets its slots
  // reset to -1.
  if (!namiFlg) {
    volumeArr.assign(slots, -1);
  } else if (volumeArr.size() < slots) {
    volumeArr.resize(slots, -1);  // an envelope emptied by soundDelete: its slots read as unset
  }
}

void MySound::_play(int fadeInMs) {
  soundNew();
  if (_soundChannel) {
    _soundChannel->stop();
    _soundChannel.reset();
  }
  if (volumeOffFlg) {
    _soundTran = 0;
  } else {
    if (!rePlayFlg) currentPos = 0;
    // The order sets the priority: an envelope overrides a requested fade-in, and a new fade-in
    // overrides a fade already under way. That last case arises when a new pass or a resume falls
    // inside a fade, which then goes on from step fadeCnt instead of jumping to full volume.
    if (namiFlg) {
      _soundTran = getCurrentVolumeArr() * masterVol;
    } else if (fadeInMs > 0) {
      _soundTran = 0;
      setFadeIn(fadeInMs);
    } else if (fadeFlg != FADE_NONE) {
      _soundTran = fadeArray.empty() ? 0 : fadeArray[std::min<std::size_t>(fadeCnt, fadeArray.size() - 1)];
    } else {
      _soundTran = _currentVol;
    }
  }
  _soundChannel = sound->play(rePlayFlg ? chudan_position : startTime, soundTran());
  listen();
  playFlg = 1;
  // The stored position serves one start only; the next pass begins at startTime again.
  rePlayFlg = 0;
  _lastPlayTime = rt::wallTime();
}

void MySound::setFadeIn(int ms) {
  fadeFlg = FADE_IN;
  fadeCnt = 0;
  fadeVol = _currentVol;
  fadeLen = fadeStepsOf(ms);
  // Must come last: the table is built from fadeFlg, fadeVol and fadeLen.
  buildFadeArray();
}

void MySound::buildFadeArray() {
  // One entry more than there are steps, for both end points. With fadeVol 0.8 and fadeLen 4, a
  // fade-in reads 0, 0.2, 0.4, 0.6, 0.8 and a fade-out the reverse. The min and max keep rounding
  // from passing the ends.
  fadeArray.assign(static_cast<std::size_t>(fadeLen) + 1, 0);
  for (int i = 0; i <= fadeLen; ++i) {
    if (fadeFlg == FADE_IN) {
      fadeArray[i] = std::min(fadeVol / fadeLen * i, fadeVol);
    } else {
      fadeArray[i] = std::max(fadeVol - fadeVol / fadeLen * i, 0.0);
    }
  }
}

void MySound::listen() {
  // The channel belongs to this sound, so the notice can never outlive it.
  _soundChannel->setOnComplete([this] { onPassEnd(); });
}

void MySound::onPassEnd() {
  ++loop_cnt;
  // With loops 3, the first two notices start another pass and the third drops the channel. The
  // sound data stays for the next start.
  if (loop_cnt >= loops) {
    _soundChannel.reset();
    playFlg = 0;
    return;
  }
  _play();
}

void MySound::_stop() {
  playFlg = 0;
  chudanFlg = 0;
  loop_cnt = 0;
  fadeFlg = FADE_NONE;
  if (_soundChannel) {
    // Read before the channel goes, since _rePlay resumes from this value.
    chudan_position = static_cast<int>(std::trunc(_soundChannel->position()));
    _soundChannel->stop();
    _soundChannel.reset();
  }
  sound.reset();
  if (fadeCompletionCallback) {
    // Moved out and cleared before the call, so a callback that stops this sound or starts a new
    // fade cannot be run twice or have its own completion wiped.
    auto done = std::move(fadeCompletionCallback);
    fadeCompletionCallback = nullptr;
    done();
  }
}

void MySound::_stop_fade(int fadeOutMs, std::function<void()> completion) {
  if (!_soundChannel) {
    _stop();
    return;
  }
  fadeCompletionCallback = std::move(completion);
  fadeFlg = FADE_OUT;
  fadeCnt = 0;
  // Starts from the channel's present volume, so a fade-out during a fade-in that has reached 0.4
  // goes down from 0.4 without a jump.
  fadeVol = channelVolume();
  fadeLen = fadeStepsOf(fadeOutMs);
  buildFadeArray();
}

void MySound::_chudan() {
  if (!playFlg) return;
  // _stop clears both fadeFlg and chudanFlg, so the fade kind is saved first and both are set
  // afterwards. fadeCnt and fadeArray are untouched, which lets _rePlay continue the fade at the
  // same step.
  const int fade = fadeFlg;
  _stop();
  chudanFlg = 1;
  fadeFlg = fade;
}

void MySound::_rePlay() {
  if (chudanFlg != 1) return;
  chudanFlg = 0;
  // rePlayFlg makes _play start at chudan_position and keep currentPos; the initial -1 means no
  // position was ever stored.
  if (chudan_position >= 0) rePlayFlg = 1;
  _play();
}

void MySound::sound_loop() {
  if (!_soundChannel) return;
  const int slot = slotOf(_soundChannel->position());
  // Frames come faster than slots: at 230 and 290 ms the slot is 3 both times and the second call
  // does nothing. If a slow frame skips slots, a fade still advances by a single step.
  if (slot == currentPos) return;
  if (volumeOffFlg && channelVolume() == 0) return;
  // Returns before currentPos and fadeCnt are touched, so a fade stands still while the volume is
  // off.
  if (volumeOffFlg) {
    _soundTran = 0;
    _soundChannel->setVolume(soundTran());
    return;
  }
  currentPos = slot;
  switch (fadeFlg) {
    case FADE_OUT:
      ++fadeCnt;
      // A 300 ms fade-out sets steps 1 and 2 and stops at step 3, so the table's final 0 is never
      // sent to the channel.
      if (fadeCnt >= fadeLen) {
        _stop();
      } else {
        setChannel(fadeArray[fadeCnt]);
      }
      break;
    case FADE_IN:
      ++fadeCnt;
      if (fadeCnt >= fadeLen) {
        setChannel(fadeVol);
        fadeFlg = FADE_NONE;
      } else {
        setChannel(fadeArray[fadeCnt]);
      }
      break;
    default: {
      // Envelope values are stored without the master volume and multiplied on reading, so a
      // master change needs no rewrite of volumeArr.
      const double v = getCurrentVolumeArr() * masterVol;
      if (channelVolume() != v) setChannel(v);
    }
  }
}

double MySound::getCurrentVolumeArr() const {
  if (volumeArr.empty()) return -1;
  // Positions past the last whole slot (the data's final part of a slot) keep the last volume.
  const std::size_t i = static_cast<std::size_t>(std::max(currentPos, 0));
  return volumeArr[std::min(i, volumeArr.size() - 1)];
}

void MySound::setChannel(double v) {
  // Keeps the wanted volume even while muted; the channel gets soundTran(), so lifting the mute
  // brings this value back.
  _soundTran = v;
  if (_soundChannel) _soundChannel->setVolume(soundTran());
}

double MySound::channelVolume() const { return _soundChannel ? _soundChannel->volume() : 0; }

void MySound::_start_vol(double v) {
  soundNew();
  setPoint(0, v);
}

void MySound::_end_vol(double v) {
  soundNew();
  setPoint(std::max(_soundLen, 0), v);
}

void MySound::_insert_vol(int timeMs, double v) {
  soundNew();
  // Slot 0 belongs to _start_vol, so times under 100 ms land in slot 1. 250 ms gives slot 2, and a
  // time past the end goes to the last slot.
  const int slot = std::max(timeMs, 100) / 100;
  setPoint(slot > _soundLen ? std::max(_soundLen, 0) : slot, v);
}

void MySound::setPoint(int slot, double v) {
  namiFlg = 1;
  // Negative values are raised to 0 because -1 marks an unset slot.
  if (v < 0) v = 0;
  if (volumeArr.size() <= static_cast<std::size_t>(slot)) volumeArr.resize(static_cast<std::size_t>(slot) + 1, -1);
  volumeArr[slot] = v;
  // posArr stays sorted and free of duplicates, so setting a slot again only changes its volume.
  // createSoundWaveArr relies on this: equal neighbours would make it divide by zero.
  if (std::find(posArr.begin(), posArr.end(), slot) == posArr.end()) {
    posArr.push_back(slot);
    std::sort(posArr.begin(), posArr.end());
  }
  createSoundWaveArr();
  loopFlg = posArr.size() > 2 || volumeArr.front() != volumeArr.back() ? 1 : 0;
}

void MySound::createSoundWaveArr() {
  for (std::size_t n = 0; n + 1 < posArr.size(); ++n) {
    const int p = posArr[n];
    const int q = posArr[n + 1];
    const double a = volumeArr[p];
    const double b = volumeArr[q];
    // Straight line between neighbouring points: 0.2 at slot 0 and 1.0 at slot 4 give d = 0.2 and
    // fill 0.2, 0.4, 0.6, 0.8, 1.0. Slots outside the first and last point are left as they are.
    const double d = (b - a) / (q - p);
    for (int k = p; k <= q; ++k) volumeArr[k] = std::max(a + d * (k - p), 0.0);
  }
}

void MySound::_reset_vol() {
  posArr.clear();
  volumeArr.clear();
  namiFlg = 0;
  loopFlg = 0;
  playFlg = 0;
  chudanFlg = 0;
  sound.reset();
  // Forgetting a channel that still sounds would leave it playing with nobody to stop it.
  if (_soundChannel) _soundChannel->stop();
  _soundChannel.reset();
}

void MySound::soundDelete() {
  // _stop releases the data too, so for a sound already stopped this returns here and volumeArr is
  // kept.
  if (!sound) return;
  _stop();
  _soundLen = 0;
  volumeArr.clear();
}

void MySound::mute(bool flag) {
  _isMuted = flag;
  if (_soundChannel) _soundChannel->setVolume(soundTran());
}

void MySound::changeMasterVol(double v) {
  masterVol = v;
  // Cut, not rounded: 0.5 at master 0.333 is 0.1665 and becomes 0.166.
  _currentVol = std::trunc(_defVol * v * VOL_SIGNIFICANT_DIGIT) / VOL_SIGNIFICANT_DIGIT;
  const bool audible = !_isMuted && !volumeOffFlg;
  if (fadeFlg != FADE_NONE) {
    fadeVol = _currentVol;
    // fadeCnt and fadeLen stay, so the fade goes on from the same step with the new level: step 2
    // of 4 in a fade-in to 0.4 is 0.2.
    buildFadeArray();
    if (audible && _soundChannel) setChannel(fadeArray[std::min<std::size_t>(fadeCnt, fadeArray.size() - 1)]);
  } else if (namiFlg) {
    // the next step applies the envelope with the new master volume
  } else if (playFlg && audible) {
    setChannel(_currentVol);
  }
}

void MySound::changeDefaultVol(double v) {
  _defVol = v;
  changeMasterVol(masterVol);
}
