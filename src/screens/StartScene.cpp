#include "screens/StartScene.h"

#include "framework/Main.h"
#include "framework/SoundMaster.h"

StartScene::StartScene() : PlaceholderScene("StartScene", "スタート", 0x3A3A4A) {
  Main* main = Main::getInstance();
  if (main && main->soundMaster) main->soundMaster->stopBGM();
}
