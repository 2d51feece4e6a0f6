/*
 * Builds a plain backdrop with two centred lines of text and counts frames while its loop runs.
 * The constructor draws everything, so the later calls only switch the loop, clear the children or
 * close the adverts. Starting and returning from hold take the same step, and cnt goes on from its
 * old value.
 */
#include "framework/PlaceholderScene.h"

#include <memory>

#include "adverts/AdManager.h"
#include "framework/Main.h"
#include "framework/SoundMaster.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"

namespace {

std::shared_ptr<rt::TextField> label(const std::string& text, double size, double y) {
  auto t = std::make_shared<rt::TextField>();
  rt::TextFormat f;
  f.font = "M PLUS 2";
  f.size = size;
  f.bold = true;
  f.color = 0xFFFFFF;
  f.outlineWidth = 4;
  f.outlineColor = 0x3A3A4A;
  f.align = rt::TextAlign::Center;
  t->setFormat(f);
  t->setText(text);
  t->setWidth(640);
  t->setHeight(size * 1.6);
  t->setY(y);
  t->setMouseEnabled(false);
  return t;
}

// Null when there is no Main or it has no adManager, which lets _remove run without either.
AdManager* adverts() {
  Main* main = Main::getInstance();
  return main ? main->adManager.get() : nullptr;
}

}  // namespace

PlaceholderScene::PlaceholderScene(const std::string& title, const std::string& subtitle, std::uint32_t ground) {
  auto back = std::make_shared<rt::Shape>();
  // Beyond the design area, as far as a screen of another shape shows.
  back->graphics().beginFill(ground);
  // Spans x from -400 to 1040, which leaves 400 on each side of the 640-wide text.
  back->graphics().drawRect(-400, -100, 1440, 1320);
  back->graphics().endFill();
  back->graphics().beginFill(0xFFFFFF, 0.35);
  back->graphics().drawEllipse(-120, 820, 880, 360);
  back->graphics().endFill();
  addChild(back);
  auto name = label(title, 64, 440);
  name->setName("title_txt");
  addChild(name);
  auto sub = label(subtitle, 32, 560);
  sub->setName("sub_txt");
  addChild(sub);
}

PlaceholderScene::~PlaceholderScene() = default;

void PlaceholderScene::_start() { loop_.on(); }

void PlaceholderScene::play_loop(rt::Event&) { ++cnt; }

void PlaceholderScene::_remove() {
  loop_.off();
  if (auto* ads = adverts()) ads->closeAllAdsAndJisha();
}

void PlaceholderScene::_delete() { removeChildren(); }

void PlaceholderScene::_taiki() { loop_.hold(); }

void PlaceholderScene::_fukki() { loop_.on(); }
