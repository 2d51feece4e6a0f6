// The sound card, through SDL audio: 48 kHz stereo 16-bit, pulled by SDL's audio thread from the
// mixer. SDL converts to whatever the card wants. open() fails (with a reason) where SDL has no
// audio, for example on a machine without a sound server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/sound/AudioDevice.h"
#include "runtime/sound/SoundMixer.h"

namespace rt {

class SdlAudioDevice final : public AudioDevice {
 public:
  static std::unique_ptr<SdlAudioDevice> open(SoundMixer& mixer, std::string* error = nullptr);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  const char* name() const override { return "sdl"; }
  // The SDL driver in use ("pulseaudio", "alsa", "dummy", "disk", ...).
  const std::string& driver() const { return driver_; }

 private:
  SdlAudioDevice(SoundMixer& mixer, std::uint32_t id, std::string driver);
  static void callback(void* self, std::uint8_t* stream, int len);
  SoundMixer& mixer_;
  std::uint32_t id_;
  std::string driver_;
};

}  // namespace rt
