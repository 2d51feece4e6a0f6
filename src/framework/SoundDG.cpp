/*
 * Relays static sound calls to the SoundMaster that service() returns and drops them when it
 * returns none. Registering sounds and setting the loop fade go straight to the engine sm, while
 * playing and stopping go through SoundMaster's own methods.
 */
#include "framework/SoundDG.h"

#include "framework/Main.h"
#include "framework/SoundMaster.h"

Main* SoundDG::main = nullptr;

void SoundDG::regist() { main = Main::getInstance(); }

// The service of the registered application object.
SoundMaster* SoundDG::service() {
  // The live service counts when it belongs to the same Main that regist() stored. If a new Main
  // makes its own service, calls do nothing until regist() runs again.
  SoundMaster* s = SoundMaster::current();
  return main && s && s->main == main ? s : nullptr;
}

void SoundDG::setLoopFade(const std::string& name, int ms) {
  if (auto* s = service()) s->sm->setLoopFedeBGM(name, ms);
}

void SoundDG::addBGM(const std::string& name, const std::string& SoundClass, double startTime, int loops, double vol,
                     bool sugu) {
  if (auto* s = service()) s->sm->addBGM(name, SoundClass, startTime, loops, vol, sugu);
}

void SoundDG::addSE(const std::string& name, const std::string& SoundClass, double startTime, int loops, double vol,
                    bool sugu) {
  if (auto* s = service()) s->sm->addSE(name, SoundClass, startTime, loops, vol, sugu);
}

void SoundDG::playSE(const std::string& name) {
  if (auto* s = service()) s->playSE(name);
}

void SoundDG::playBGM(const std::string& name) {
  if (auto* s = service()) s->playBGM(name);
}

void SoundDG::playFadeBGM(const std::string& name) {
  if (auto* s = service()) s->playFadeBGM(name, 1000);
}

void SoundDG::stopFadeBGM() {
  if (auto* s = service()) s->stopFadeBGM(1000);
}

void SoundDG::stopBGM() {
  if (auto* s = service()) s->stopBGM();
}

void SoundDG::stopSE(const std::string& name) {
  if (auto* s = service()) s->stopSE(name);
}
