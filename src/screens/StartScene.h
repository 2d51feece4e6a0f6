// StartScene: a plain scene, registered but never shown. Made, it stops the music; started, its
// frame step only counts frames; its other operations do nothing.
#pragma once

#include "framework/IFScene.h"
#include "framework/SceneLoop.h"
#include "runtime/display/MovieClip.h"

class StartScene : public rt::MovieClip, public IFScene {
 public:
  StartScene();

  void _start() override { loop_.on(); }
  void play_loop(rt::Event&) override { ++cnt; }
  // The scene is going: its step stops with it.
  void _remove() override { loop_.off(); }
  void _delete() override {}
  void _taiki() override {}
  void _fukki() override {}
  void _chudan() override {}
  void _active() override {}

  // Frames run while started (cnt: count).
  int cnt = 0;

 private:
  SceneLoop loop_{*this, *this};
};
