#include "screens/TitleScene.h"

TitleScene::TitleScene() : PlaceholderScene("クミパ.ラグーン", "TitleScene", 0x2EA8D8) {}
