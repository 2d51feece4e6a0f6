#include "screens/SelectScene.h"

SelectScene::SelectScene() : PlaceholderScene("SelectScene", "ステージセレクト", 0xB9794A) {}
