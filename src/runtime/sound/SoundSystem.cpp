#include "runtime/sound/SoundSystem.h"

#include <exception>

#include "runtime/core/Runtime.h"
#include "runtime/core/Trace.h"
#include "runtime/sound/SdlAudioDevice.h"
#include "runtime/sound/SoundChannel.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/sound/VirtualAudioDevice.h"

namespace rt {

// Lives inside the poller's function: when a runtime reset drops the frame loop, the poller goes
// with it, and so the sound system learns that it must install itself again.
struct PollerGuard {
  ~PollerGuard() { SoundSystem::get().loopGone(); }
};

SoundSystem& SoundSystem::get() {
  // Never destroyed: SDL's audio thread and the runtime's own teardown may still reach it at exit.
  static SoundSystem* system = new SoundSystem;
  return *system;
}

bool SoundSystem::openSdlDevice(std::string* error) {
  std::string why;
  if (device_ && std::string(device_->name()) == "sdl") return true;
  auto sdl = SdlAudioDevice::open(mixer_, &why);
  if (!sdl) {
    if (error) *error = why;
    return false;
  }
  trace("[SoundSystem] audio through SDL (" + sdl->driver() + ")");
  device_ = std::move(sdl);
  return true;
}

void SoundSystem::useVirtualDevice() { device_ = std::make_unique<VirtualAudioDevice>(mixer_); }

void SoundSystem::closeDevice() {
  mixer_.stopAll();
  device_.reset();
}

void SoundSystem::stopAll() {
  catchUp();
  mixer_.stopAll();
  SoundLog::record(SoundLog::Kind::StopAll, "", 0, 0);
}

void SoundSystem::ensureRunning() {
  if (!device_) {
    if (Runtime::get().virtualClock()) {
      useVirtualDevice();
    } else {
      std::string why;
      if (!openSdlDevice(&why)) {
        trace("[SoundSystem] <WARNING> no audio device (" + why + "): sounds play silently");
        useVirtualDevice();
      }
    }
  }
  if (!pollerInstalled_) {
    pollerInstalled_ = true;
    auto guard = std::make_shared<PollerGuard>();
    Runtime::get().loop().addPoller([guard] { SoundSystem::get().poll(); });
  }
  catchUp();
}

void SoundSystem::catchUp() {
  if (device_) device_->catchUp();
}

void SoundSystem::poll() {
  catchUp();
  for (auto& voice : mixer_.takeEnded()) {
    // A notice handler may start, stop or destroy other channels: look each one up afresh.
    SoundChannel* channel = voice->channel;
    if (!channel || voice->stopped) continue;
    SoundLog::record(SoundLog::Kind::End, voice->symbol, mixer_.positionMs(*voice), mixer_.gain(*voice));
    auto fn = std::move(channel->onComplete_);
    channel->onComplete_ = nullptr;
    if (!fn) continue;
    // May destroy the channel. A fault is logged here so that the other ends of this poll,
    // already taken from the mixer, still get their notices.
    try {
      fn();
    } catch (const std::exception& e) {
      trace(std::string("[SoundSystem] <ERROR> end notice of \"") + voice->symbol + "\" @ " + e.what());
    } catch (...) {
      trace("[SoundSystem] <ERROR> end notice of \"" + voice->symbol + "\" @ unknown exception");
    }
  }
}

void SoundSystem::loopGone() {
  pollerInstalled_ = false;
  mixer_.stopAll();
  if (device_ && std::string(device_->name()) == "virtual") device_.reset();
}

}  // namespace rt
