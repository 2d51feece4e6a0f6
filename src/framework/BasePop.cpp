#include "framework/BasePop.h"

#include "framework/Main.h"
#include "framework/MyClickManager.h"

BasePop::BasePop() { takeMain(); }

BasePop::BasePop(std::string_view symbolName) : rt::MovieClip(symbolName) { takeMain(); }

BasePop::~BasePop() = default;

void BasePop::takeMain() {
  main = Main::getInstance();
  if (main == nullptr) return;
  main_fps = main->fps;
  main_fps_h_h = main->fps_h_h;
  main_fps_h = main->fps_h;
  main_fps_2 = main->fps_2;
}

void BasePop::_remove() {
  if (main != nullptr && main->myClickManager) main->myClickManager->removeEventListenerAll(this);
  main = nullptr;
}
