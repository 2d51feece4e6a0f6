// StartScene: a plain scene that stops the music when it is made and only counts its frames while
// started (cnt); it shows its name.
#pragma once

#include "framework/PlaceholderScene.h"

class StartScene : public PlaceholderScene {
 public:
  StartScene();
};
