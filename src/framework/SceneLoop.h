// The frame handler of a scene: its play_loop on the frame event, turned on when the scene starts
// (or comes back from a hold) and off when it is removed (or held), never subscribed twice.
#pragma once

#include "framework/IFScene.h"
#include "runtime/core/Event.h"
#include "runtime/display/DisplayObject.h"

class SceneLoop {
 public:
  SceneLoop(rt::DisplayObject& owner, IFScene& scene) : owner_(owner), scene_(scene) {}
  SceneLoop(const SceneLoop&) = delete;
  SceneLoop& operator=(const SceneLoop&) = delete;

  void on() {
    if (id_ == 0) id_ = owner_.addEventListener(rt::events::ENTER_FRAME, [this](rt::Event& e) { scene_.play_loop(e); }, 0, &owner_);
  }
  void off() {
    if (id_ != 0) owner_.removeEventListener(id_);
    id_ = 0;
  }
  bool running() const { return id_ != 0; }

 private:
  rt::DisplayObject& owner_;
  IFScene& scene_;
  rt::ListenerId id_ = 0;
};
