#include "runtime/sound/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "WavWriter.h"
#include "runtime/core/Runtime.h"
#include "runtime/sound/Sound.h"
#include "runtime/sound/SoundSymbols.h"
#include "runtime/sound/SoundSystem.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TempDir.h"

namespace rt {
namespace {

// The real device on the real clock. Without a driver chosen, SDL's dummy driver is used, which
// consumes the audio at the speed of playback and needs no sound card (CI, Xvfb).
TEST(SdlAudioDevice, PlaysASoundAndReportsItsEnd) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Runtime::reset(false);
  std::string error;
  if (!SoundSystem::get().openSdlDevice(&error)) GTEST_SKIP() << "SDL audio cannot open here: " << error;

  testkit::TempDir dir;
  soundtest::writeTone((dir / "blip.wav").string(), 150);
  SoundSymbols::get().clear();
  SoundSymbols::get().add("SDL_BLIP", (dir / "blip.wav").string());

  auto sound = Sound::fromSymbol("SDL_BLIP");
  auto channel = sound->play(0, 1.5);
  bool ended = false;
  channel->setOnComplete([&] { ended = true; });
  const std::int64_t start = getTimer();
  EXPECT_TRUE(testkit::pumpUntil([&] { return ended; }, 5000)) << "no end notice within 5 s";
  EXPECT_GE(getTimer() - start, 100) << "the pass takes its time";
  EXPECT_DOUBLE_EQ(channel->position(), sound->length());

  SoundSystem::get().closeDevice();
  SoundSymbols::get().clear();
  Runtime::reset(true);
}

}  // namespace
}  // namespace rt
