// GameScene: the puzzle scene. It opens the stage that NEXT_WORLD and NEXT_STAGE of Main name;
// for now it shows its name and that stage, and the puzzle itself comes with its own work.
#pragma once

#include "framework/PlaceholderScene.h"

class GameScene : public PlaceholderScene {
 public:
  GameScene();
};
