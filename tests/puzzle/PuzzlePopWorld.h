// The world of the puzzle's pop-up tests: the pop-up world of the framework tests with the puzzle's
// pop-up art, the stage and shared art (box, part and key pictures, finished objects), the shipped
// stage tables and the sound service on the virtual audio device, over a plain scene ground with
// one registered button far from any panel (to see that a pop-up's backdrop takes the pointer).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "framework/PopupWorld.h"
#include "framework/SoundMaster.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Sprite.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/sound/SoundSystem.h"
#include "savedata/Tables.h"

class PuzzlePopWorld : public PopupWorld {
 protected:
  PuzzlePopWorld() {
    for (const char* folder : {"shared", "stages", "puzzle-popups"}) {
      EXPECT_TRUE(rt::ArtLibrary::get().load(std::string(KP_SOURCE_DIR) + "/assets/" + folder + "/library.json")) << folder;
    }
    main->_tables = std::make_unique<Tables>([](std::string_view name) {
      std::ifstream in(std::string(KP_SOURCE_DIR) + "/textfile/" + std::string(name), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    });
    rt::SoundSystem::get().useVirtualDevice();
    main->soundMaster = std::make_unique<SoundMaster>(main.get());

    addGround();
    beneath = std::make_shared<rt::Sprite>();
    beneath->setName("beneath");
    beneath->graphics()->beginFill(0x4CB05A);
    beneath->graphics()->drawRoundRect(0, 0, 120, 80, 30);
    beneath->graphics()->endFill();
    beneath->setX(20);
    beneath->setY(1030);
    root->addChild(beneath);
    main->myClickManager->addEventListener(beneath.get(), [this](rt::PointerEvent&) { ++beneathTaps; });
  }
  ~PuzzlePopWorld() override { main->soundMaster.reset(); }

  // Adds the pop-up on top of the ground as "pop".
  template <class Pop>
  void place(const std::shared_ptr<Pop>& pop) {
    pop->setName("pop");
    root->addChild(pop);
  }
  // Taps the object at the path and lets the registry's callback run; answers whether the path
  // named an object.
  bool tap(const std::string& path) {
    const bool found = harness.tapOn(path);
    settle();
    return found;
  }
  std::size_t played(const char* effect) const { return sounds.of(rt::SoundLog::Kind::Play, effect).size(); }
  std::size_t playedAny() const { return sounds.of(rt::SoundLog::Kind::Play).size(); }

  rt::SoundLog sounds;
  std::shared_ptr<rt::Sprite> beneath;
  int beneathTaps = 0;
};
