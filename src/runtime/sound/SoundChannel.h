// One pass of a sound that is playing: its position, its volume and its stop, and the notice
// that the pass reached the end of the data. The notice comes on the main thread, from the frame
// loop's poll, never from inside a call made here. The channel is its sound's only handle:
// destroying it stops the sound, without a notice.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/sound/SoundMixer.h"

namespace rt {

class SoundChannel {
 public:
  explicit SoundChannel(SoundMixer::VoicePtr voice);
  ~SoundChannel();
  SoundChannel(const SoundChannel&) = delete;
  SoundChannel& operator=(const SoundChannel&) = delete;

  // Milliseconds into the sound data (a pass started at 10 ms reads 10 at once); after the end
  // of the pass or a stop it stays where the sound was.
  double position() const;
  // The volume as last set: 0 silent, 1 the level of the data, above 1 louder (clipped in the mix).
  double volume() const;
  void setVolume(double volume);
  // Stops at once; no end notice follows, not even one already due.
  void stop();
  bool playing() const;
  const std::string& symbol() const { return voice_->symbol; }

  // The end-of-pass notice; replaces any earlier one. It is called once, if at all.
  void setOnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); }

 private:
  friend class SoundSystem;
  SoundMixer::VoicePtr voice_;
  std::function<void()> onComplete_;
};

}  // namespace rt
