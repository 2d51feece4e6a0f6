// The process's sound: one mixer, the audio device it plays through, and the frame-loop poller
// that delivers the end-of-pass notices on the main thread. Also the runtime's calls that reach
// every sound at once: stop them all, and mute the output.
//
// The device: the backends choose (the window opens SDL audio, the headless run the virtual
// device); when none has, the first sound chooses the virtual device on the virtual clock and SDL
// audio otherwise, falling back to the virtual device where SDL has no audio. A reset of the
// runtime stops every sound and forgets a virtual device, whose clock has gone.
#pragma once

#include <memory>
#include <string>

#include "runtime/sound/AudioDevice.h"
#include "runtime/sound/SoundMixer.h"

namespace rt {

class SoundSystem {
 public:
  static SoundSystem& get();

  SoundMixer& mixer() { return mixer_; }

  // Opens the sound card; on failure answers false with the reason and keeps the previous device.
  bool openSdlDevice(std::string* error = nullptr);
  void useVirtualDevice();
  void closeDevice();
  // "sdl", "virtual", or "" before any choice.
  std::string deviceName() const { return device_ ? device_->name() : ""; }

  // Stops every playing sound at once; none of them sends its end notice.
  void stopAll();
  void setMuted(bool muted) { mixer_.setMuted(muted); }
  bool muted() const { return mixer_.muted(); }

  // Makes sure a device plays and the poller runs on the present frame loop.
  void ensureRunning();
  // Brings the voices of the virtual device up to the clock.
  void catchUp();
  // The poller: moves the virtual device on and delivers the end notices.
  void poll();

 private:
  SoundSystem() = default;
  void loopGone();
  SoundMixer mixer_;
  std::unique_ptr<AudioDevice> device_;
  bool pollerInstalled_ = false;
  friend struct PollerGuard;
};

}  // namespace rt
