#include "framework/MainShori.h"

#include <cmath>

#include "adverts/AdManager.h"
#include "framework/Main.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/Stage.h"
#include "services/MyOptIn.h"

MainShori* MainShori::instance_ = nullptr;
bool MainShori::chudanSystemFlg = false;
bool MainShori::kuroobiFlg = false;
bool MainShori::USE_FILL_BLACK = false;
std::string MainShori::vNo;

MainShori::MainShori() : SystemBaseClass("MainShori") {
  if (!instance_) instance_ = this;
}

MainShori::~MainShori() {
  if (instance_ == this) instance_ = nullptr;
}

void MainShori::init(bool enableDebugLog) {
  if (instance_ != this) return;
  main = Main::getInstance();
  if (enableDebugLog) setDebugLogEnabled();
  if (!main) return;
  if (auto* stage = main->stage()) stage->setColor(0x000000);
  main->fps = static_cast<int>(std::trunc(rt::Runtime::get().loop().frameRate()));
  optIn = std::make_unique<MyOptIn>([this](const std::string& idfa) { idfaCompletionCallback(idfa); });
}

void MainShori::idfaCompletionCallback(const std::string& idfa) {
  if (main && main->adManager) main->adManager->setIDFA(idfa);
}
