#include "screens/ViewScene.h"

ViewScene::ViewScene() : PlaceholderScene("ViewScene", "ギャラリー", 0x1B6FA8) {}
