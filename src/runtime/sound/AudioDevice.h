// Where the mixer's output goes: the sound card through SDL, or the virtual device of headless
// runs. A device moves the mixer's voices on; the sound system only chooses one.
#pragma once

namespace rt {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* name() const = 0;
  // Brings the voices up to the present (a device that keeps time by itself does nothing).
  virtual void catchUp() {}
};

}  // namespace rt
