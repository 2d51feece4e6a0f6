// The world of the stage-select widget and pop-up tests: a fresh headless runtime and stage with a
// plain document root, the real renderer and the game's art, and a bare application object (not
// the root, so no start-up runs) with what the boxes and pop-ups use: an in-memory save store
// holding first-run progress, the tap registry, the bitmap cache, the shipped stage table and the
// sound service on the virtual audio device.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "framework/BitmapDataMaster.h"
#include "framework/GameArt.h"
#include "framework/Main.h"
#include "support/MemoryStore.h"
#include "framework/MyClickManager.h"
#include "framework/SoundMaster.h"
#include "runtime/display/Sprite.h"
#include "runtime/testing/Harness.h"
#include "runtime/render/Renderer.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/sound/SoundSystem.h"
#include "runtime/platform/Utf8Text.h"
#include "savedata/Tables.h"
#include "savedata/TextLoader.h"
#include "screens/SelectArt.h"

// A shipped table file, as the text store hands it over.
inline std::string shippedTableText(std::string_view fileName) {
  std::ifstream in(std::string(KP_SOURCE_DIR) + "/textfile/" + std::string(fileName), std::ios::binary);
  std::stringstream s;
  if (in) s << in.rdbuf();
  return TextLoader::normalize(rt::Utf8Text::decode(s.str()));
}

class SelectWorld : public ::testing::Test {
 protected:
  SelectWorld() {
    rt::Renderer::get();
    static const bool art = GameArt::loadAll() > 0;
    EXPECT_TRUE(art);
    selectart::bindClasses();
    rt::SoundSystem::get().useVirtualDevice();
    main = std::make_unique<Main>();
    main->fps = 24;
    main->computeFrameCounts();
    store = std::make_shared<MemoryStore>();
    main->so = store;
    writeProgress();
    main->myClickManager = std::make_unique<MyClickManager>();
    main->bitmapDataMaster = std::make_unique<BitmapDataMaster>(main.get());
    main->_tables = std::make_unique<Tables>(shippedTableText);
    main->soundMaster = std::make_unique<SoundMaster>(main.get());
    root = harness.start<rt::Sprite>();
    // A plain ground under the widgets.
    auto ground = std::make_shared<rt::Sprite>();
    ground->graphics()->beginFill(0xBFE9FF);
    ground->graphics()->drawRect(-200, -200, 1040, 1520);
    ground->graphics()->endFill();
    root->addChild(ground);
  }
  ~SelectWorld() override {
    root.reset();
    main.reset();
  }

  // The progress arrays of a first run: back_data slot 0 of each stage, the states.
  void writeProgress() {
    auto worlds = rt::Array::make();
    for (int w = 1; w <= 7; ++w) {
      auto stages = rt::Array::make();
      for (int s = 1; s <= 5; ++s) {
        auto cells = rt::Array::make();
        for (int i = 0; i < 51; ++i) cells->push(0);
        stages->set(s, rt::Value(cells));
      }
      worlds->set(w, rt::Value(stages));
    }
    store->data->set("back_data", rt::Value(worlds));
  }

  // Lets the tap registry's deferred callbacks of the last frame run.
  void settle() { harness.advanceMs(2); }
  // Plays of an effect; the five names "SE_OKU1" to "SE_OKU5" are one sound, "SE_OKU".
  std::size_t played(const std::string& effect) const {
    const std::string sound = effect.rfind("SE_OKU", 0) == 0 ? "SE_OKU" : effect;
    return sounds.of(rt::SoundLog::Kind::Play, sound).size();
  }
  std::size_t playedAny() const { return sounds.of(rt::SoundLog::Kind::Play).size(); }

  rt::Harness harness;
  rt::SoundLog sounds;
  std::unique_ptr<Main> main;
  std::shared_ptr<MemoryStore> store;
  std::shared_ptr<rt::Sprite> root;
};
