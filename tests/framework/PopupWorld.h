// The world of the pop-up, wipe and picture tests: a fresh headless runtime and stage with a plain
// document root, the real renderer, the pop-up art, and a bare application object (not the root,
// so no start-up runs) given the services these classes use: an in-memory save store, the tap
// registry and the bitmap cache, at 24 frames a second.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "support/MemoryStore.h"
#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Sprite.h"
#include "runtime/testing/Harness.h"
#include "runtime/render/Renderer.h"

class PopupWorld : public ::testing::Test {
 protected:
  PopupWorld() {
    rt::Renderer::get();
    EXPECT_TRUE(rt::ArtLibrary::get().load(std::string(KP_SOURCE_DIR) + "/assets/popups/library.json"));
    main = std::make_unique<Main>();
    main->fps = 24;
    main->computeFrameCounts();
    store = std::make_shared<MemoryStore>();
    main->so = store;
    main->myClickManager = std::make_unique<MyClickManager>();
    main->bitmapDataMaster = std::make_unique<BitmapDataMaster>(main.get());
    root = harness.start<rt::Sprite>();
  }
  ~PopupWorld() override {
    root.reset();
    main.reset();
  }

  // A plain scene under the pop-up: sky over a strip of sand.
  void addGround() {
    auto ground = std::make_shared<rt::Sprite>();
    ground->graphics()->beginFill(0xBFE9FF);
    ground->graphics()->drawRect(0, 0, 640, 1120);
    ground->graphics()->beginFill(0xF6E3B4);
    ground->graphics()->drawRect(0, 820, 640, 300);
    ground->graphics()->endFill();
    root->addChild(ground);
  }

  // Lets the tap registry's deferred callbacks of the last frame run.
  void settle() { harness.advanceMs(2); }

  rt::Harness harness;
  std::unique_ptr<Main> main;
  std::shared_ptr<MemoryStore> store;
  std::shared_ptr<rt::Sprite> root;
};
