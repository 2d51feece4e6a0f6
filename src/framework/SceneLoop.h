// The frame step of a scene: its play_loop on the frame event, turned on when the scene starts
// (or comes back from a hold) and off when it is removed (or held), never subscribed twice. It also
// does what every scene does when it is held or leaves.
#pragma once

#include "framework/IFScene.h"
#include "runtime/core/Event.h"
#include "runtime/display/DisplayObjectContainer.h"

class SceneLoop {
 public:
  SceneLoop(rt::DisplayObjectContainer& owner, IFScene& scene) : owner_(owner), scene_(scene) {}
  SceneLoop(const SceneLoop&) = delete;
  SceneLoop& operator=(const SceneLoop&) = delete;

  void on();
  void off();
  bool running() const { return id_ != 0; }

  // _remove: the step stops, the taps of everything in the scene are dropped, every advert closes
  // and the effects stop (the music goes on unless the scene stops it).
  void leave();
  // _taiki: the step stops, every advert closes and the music stops.
  void hold();

 private:
  rt::DisplayObjectContainer& owner_;
  IFScene& scene_;
  rt::ListenerId id_ = 0;
};
