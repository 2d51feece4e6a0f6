#include "puzzle/GameScene.h"

#include <string>

#include "framework/Main.h"

namespace {

std::string stageName() {
  Main* main = Main::getInstance();
  if (!main || main->NEXT_WORLD == 0) return "ステージ未選択";
  return "ステージ " + std::to_string(main->NEXT_WORLD) + "_" + std::to_string(main->NEXT_STAGE);
}

}  // namespace

GameScene::GameScene() : PlaceholderScene("GameScene", stageName(), 0x4CB05A) {}
