// The game started for a benchmark as the program starts it: a fresh app-storage folder with no
// save, the art loaded, and the main object on a harness at 24 frames a second. Nothing is
// stepped yet: each benchmark runs its own first frames (with or without rendering them).
#pragma once

#include <memory>

#include "framework/GameArt.h"
#include "framework/Main.h"
#include "runtime/platform/Directories.h"
#include "runtime/testing/Harness.h"
#include "runtime/testing/TempDir.h"
#include "savedata/MyFileObject.h"

namespace bench {

struct BootedGame {
  rt::testkit::TempDir dir;
  std::unique_ptr<rt::Harness> harness;
  std::shared_ptr<Main> app;

  BootedGame() {
    rt::Directories::setAppStorage(dir.path());
    MyFileObject::test_NewRun();
    harness = std::make_unique<rt::Harness>(24);
    GameArt::loadAll();
    app = harness->start<Main>();
  }
  ~BootedGame() {
    app.reset();
    harness.reset();
    MyFileObject::test_NewRun();
    rt::Directories::resetToDefaults();
  }
  BootedGame(const BootedGame&) = delete;
  BootedGame& operator=(const BootedGame&) = delete;
};

}  // namespace bench
