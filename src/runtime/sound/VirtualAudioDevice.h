// The audio device of headless runs: nothing is heard, and the voices move on with the runtime's
// clock (the virtual clock in tests), 48 frames per millisecond, whenever the frame loop polls.
#pragma once

#include <cstdint>

#include "runtime/sound/AudioDevice.h"
#include "runtime/sound/SoundMixer.h"

namespace rt {

class VirtualAudioDevice final : public AudioDevice {
 public:
  explicit VirtualAudioDevice(SoundMixer& mixer);
  const char* name() const override { return "virtual"; }
  void catchUp() override;

 private:
  SoundMixer& mixer_;
  std::int64_t lastMs_;
};

}  // namespace rt
