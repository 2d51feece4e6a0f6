/*
 * Silences the music on construction, if a sound master exists.
 */
#include "screens/StartScene.h"

#include "framework/Main.h"
#include "framework/SoundMaster.h"

StartScene::StartScene() {
  Main* main = Main::getInstance();
  if (main && main->soundMaster) main->soundMaster->stopBGM();
}
