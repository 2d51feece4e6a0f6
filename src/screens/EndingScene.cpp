#include "screens/EndingScene.h"

EndingScene::EndingScene() : PlaceholderScene("EndingScene", "エンディング", 0xFF7A6B) {}
