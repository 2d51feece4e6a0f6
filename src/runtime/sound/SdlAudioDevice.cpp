#include "runtime/sound/SdlAudioDevice.h"

#include <SDL.h>

namespace rt {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(SoundMixer& mixer, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // The device object must exist before SDL's thread can call back into it.
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(mixer, 0, ""));
  SDL_AudioSpec want{};
  want.freq = SoundMixer::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;  // about 21 ms: short enough for a tap's click
  want.callback = &SdlAudioDevice::callback;
  want.userdata = device.get();
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  device->id_ = id;
  const char* driver = SDL_GetCurrentAudioDriver();
  device->driver_ = driver ? driver : "";
  SDL_PauseAudioDevice(id, 0);
  return device;
}

SdlAudioDevice::SdlAudioDevice(SoundMixer& mixer, std::uint32_t id, std::string driver)
    : mixer_(mixer), id_(id), driver_(std::move(driver)) {}

SdlAudioDevice::~SdlAudioDevice() {
  if (id_ != 0) {
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioDevice::callback(void* self, std::uint8_t* stream, int len) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  device->mixer_.renderS16(reinterpret_cast<std::int16_t*>(stream), len / 4);
}

}  // namespace rt

// SDL's audio start-up reaches D-Bus, which keeps a process-long allocation that the leak checker
// of sanitizer builds would report. Weak, so that a program that also links the renderer's fuller
// list uses that one instead.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libSDL2-2.0.so\n"
         "leak:libdbus-1.so\n";
}
