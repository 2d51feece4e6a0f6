/*
 * Keeps a single ENTER_FRAME listener on the owner, a nonzero id_ meaning it is subscribed, and
 * stops it before any of Main's services are told that the scene leaves or is held.
 */
#include "framework/SceneLoop.h"

#include "adverts/AdManager.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/SoundMaster.h"

void SceneLoop::on() {
  if (id_ == 0) id_ = owner_.addEventListener(rt::events::ENTER_FRAME, [this](rt::Event& e) { scene_.play_loop(e); }, 0, &owner_);
}

void SceneLoop::off() {
  if (id_ != 0) owner_.removeEventListener(id_);
  id_ = 0;
}

void SceneLoop::leave() {
  off();
  // Each service is checked separately, so a missing one does not stop the calls to the others.
  Main* main = Main::getInstance();
  if (!main) return;
  if (main->myClickManager) main->myClickManager->removeEventListenerAll(&owner_);
  if (main->adManager) main->adManager->closeAllAdsAndJisha();
  if (main->soundMaster) main->soundMaster->stopSEAll();
}

void SceneLoop::hold() {
  off();
  Main* main = Main::getInstance();
  if (!main) return;
  if (main->adManager) main->adManager->closeAllAdsAndJisha();
  if (main->soundMaster) main->soundMaster->stopBGM();
}
