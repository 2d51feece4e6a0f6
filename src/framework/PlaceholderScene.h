// A scene that shows only its own name, standing in for a screen whose own work comes later. It
// keeps the scene contract the controller relies on: its frame handler runs only while it is
// started, and leaving or holding it closes the adverts.
#pragma once

#include <cstdint>
#include <string>

#include "framework/IFScene.h"
#include "framework/SceneLoop.h"
#include "runtime/display/MovieClip.h"

class PlaceholderScene : public rt::MovieClip, public IFScene {
 public:
  // The scene's name is shown in big letters, with a smaller line under it, on a ground of the
  // given colour.
  PlaceholderScene(const std::string& title, const std::string& subtitle, std::uint32_t ground);
  ~PlaceholderScene() override;

  void _start() override;
  void play_loop(rt::Event& e) override;
  void _remove() override;
  void _delete() override;
  void _taiki() override;
  void _fukki() override;
  void _chudan() override {}
  void _active() override {}

  // Frames run while started (cnt: count).
  int cnt = 0;
  bool started() const { return loop_.running(); }

 private:
  SceneLoop loop_{*this, *this};
};
