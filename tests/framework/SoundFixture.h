// The stage for tests of the sound classes: the virtual clock at 24 frames a second, the virtual
// audio device, a sound log, an application object with an in-memory save store, and tone files
// of known lengths in a temp folder under the symbols below.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/MemoryStore.h"
#include "framework/Main.h"
#include "runtime/core/Runtime.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/sound/SoundSymbols.h"
#include "runtime/sound/SoundSystem.h"
#include "runtime/sound/WavWriter.h"
#include "runtime/testing/TempDir.h"

class SoundFixture : public ::testing::Test {
 protected:
  // Symbols: "TONE_3S" (3000 ms), "TONE_1S" (1000 ms), "BLIP" (100 ms), "TICK" (20 ms).
  void SetUp() override {
    rt::Runtime::reset(true);
    rt::SoundSystem::get().useVirtualDevice();
    auto& symbols = rt::SoundSymbols::get();
    symbols.clear();
    const std::pair<const char*, int> tones[] = {{"TONE_3S", 3000}, {"TONE_1S", 1000}, {"BLIP", 100}, {"TICK", 20}};
    for (const auto& [symbol, ms] : tones) {
      const std::string file = (dir / (std::string(symbol) + ".wav")).string();
      soundtest::writeTone(file, ms, 0.5f, 48000);  // 48 kHz: lengths exact to the sample
      symbols.add(symbol, file);
    }
    store = std::make_shared<MemoryStore>();
    app.so = store;
  }
  void TearDown() override {
    rt::Runtime::reset(true);
    rt::SoundSymbols::get().clear();
  }

  rt::FrameLoop& loop() { return rt::Runtime::get().loop(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) loop().stepFrame();
  }
  // Steps frames until `done` holds (at most `limit` frames); answers whether it did.
  template <typename F>
  bool framesUntil(F done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      loop().stepFrame();
    }
    return done();
  }
  std::int64_t now() const { return rt::getTimer(); }

  rt::testkit::TempDir dir;
  Main app;
  std::shared_ptr<MemoryStore> store;
  rt::SoundLog log;
};
