#include "runtime/sound/VirtualAudioDevice.h"

#include <algorithm>

#include "runtime/core/Runtime.h"

namespace rt {

VirtualAudioDevice::VirtualAudioDevice(SoundMixer& mixer) : mixer_(mixer), lastMs_(getTimer()) {}

void VirtualAudioDevice::catchUp() {
  const std::int64_t now = getTimer();
  if (now <= lastMs_) {
    lastMs_ = now;  // a new clock started behind the old one
    return;
  }
  // Long jumps (a suspension of minutes) are moved in slices that fit an int.
  std::int64_t frames = (now - lastMs_) * SoundMixer::kFramesPerMs;
  while (frames > 0) {
    const int slice = static_cast<int>(std::min<std::int64_t>(frames, 1 << 30));
    mixer_.render(nullptr, slice);
    frames -= slice;
  }
  lastMs_ = now;
}

}  // namespace rt
