// A scene that does nothing at any step of its life, for tests that only need some scene to show,
// register or change to. Base is the display class it is; a test overrides the steps it watches.
#pragma once

#include "framework/IFScene.h"
#include "runtime/display/MovieClip.h"

namespace kptest {

template <class Base = rt::MovieClip>
class IdleScene : public Base, public IFScene {
 public:
  void _start() override {}
  void play_loop(rt::Event&) override {}
  void _remove() override {}
  void _delete() override {}
  void _taiki() override {}
  void _fukki() override {}
  void _chudan() override {}
  void _active() override {}
};

}  // namespace kptest
