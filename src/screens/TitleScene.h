// TitleScene: the title scene, the first scene of every run and the one a reboot goes to; leaving
// it starts the opt-in chain. For now it shows the game's name; the screen itself comes with its own
// work.
#pragma once

#include "framework/PlaceholderScene.h"

class TitleScene : public PlaceholderScene {
 public:
  TitleScene();
};
