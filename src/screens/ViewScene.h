// ViewScene: the gallery scene. For now it shows its name; the screen itself comes with its own work.
#pragma once

#include "framework/PlaceholderScene.h"

class ViewScene : public PlaceholderScene {
 public:
  ViewScene();
};
