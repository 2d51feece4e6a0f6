#include "screens/SelectArt.h"

#include <cmath>

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/SoundMaster.h"
#include "framework/quillkit/Str.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "savedata/Tables.h"
#include "screens/HakoMC.h"
#include "screens/HakoMC31.h"
#include "screens/SelectStar.h"

namespace selectart {

void bindClasses() {
  static const bool bound = [] {
    auto& lib = rt::ArtLibrary::get();
    lib.bindClass("HakoMC", [] { return std::make_shared<HakoMC>(); });
    lib.bindClass("HakoMC31", [] { return std::make_shared<HakoMC31>(); });
    lib.bindClass("SelectStar", [] { return std::make_shared<SelectStar>(); });
    return true;
  }();
  (void)bound;
}

namespace {

std::shared_ptr<rt::Bitmap> placed(std::shared_ptr<rt::BitmapData> picture, Anchor anchor, double scale) {
  const double w = picture->width() * scale;
  const double h = picture->height() * scale;
  auto bmp = std::make_shared<rt::Bitmap>(std::move(picture), true);
  bmp->setScaleX(scale);
  bmp->setScaleY(scale);
  bmp->setX(-w / 2);
  bmp->setY(anchor == Anchor::Centre ? -h / 2 : -h);
  return bmp;
}

}  // namespace

void showPicture(rt::DisplayObjectContainer& holder, std::shared_ptr<rt::BitmapData> picture, Anchor anchor,
                 double scale) {
  holder.removeChildren();
  if (picture) holder.addChild(placed(std::move(picture), anchor, scale));
}

void showPictureOnPad(rt::DisplayObjectContainer& holder, std::shared_ptr<rt::BitmapData> picture, Anchor anchor,
                      double padWidth, double padHeight) {
  holder.removeChildren();
  auto pad = std::make_shared<rt::Shape>();
  pad->graphics().beginFill(0x000000, 0);
  pad->graphics().drawRect(-padWidth / 2, anchor == Anchor::Centre ? -padHeight / 2 : -padHeight, padWidth, padHeight);
  pad->graphics().endFill();
  holder.addChild(pad);
  if (picture) holder.addChild(placed(std::move(picture), anchor, 1));
}

int stageNumber(int world, int stage) { return (world - 1) * 5 + stage; }

std::string numberText(int world, int stage) { return "No." + Str::zeroPadding(stageNumber(world, stage), 2); }

std::string stageText(Main& main, int world, int stage, int column) {
  return main._tables ? main._tables->getStageData(world, stage, column) : std::string();
}

int stageColumn(Main& main, int world, int stage, int column) {
  const std::string text = stageText(main, world, stage, column);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end == text.c_str() || !std::isfinite(v)) return 0;
  return static_cast<int>(v);
}

void playEffect(const std::string& name) {
  if (auto* sound = SoundMaster::current()) sound->playSE(name);
}

BitmapDataMaster* pictures() {
  Main* main = Main::getInstance();
  return main ? main->bitmapDataMaster.get() : nullptr;
}

rt::MovieClip* clipOf(const rt::DisplayObjectContainer* parent, std::string_view name) {
  return parent ? parent->child<rt::MovieClip>(name) : nullptr;
}

void setShown(rt::DisplayObject* obj, bool on) {
  if (obj) obj->setVisible(on);
}

void setText(const rt::DisplayObjectContainer* parent, std::string_view path, std::string_view text) {
  if (!parent) return;
  if (auto* field = dynamic_cast<rt::TextField*>(parent->findByPath(path))) field->setText(text);
}

void onTap(Main* main, rt::MovieClip* button, const rt::Tracked* owner, std::function<void()> action) {
  if (!main || !main->myClickManager || !button) return;
  button->setMouseChildren(false);
  const rt::OwnerRef life(owner);
  main->myClickManager->addEventListener(button, [life, action = std::move(action)](rt::PointerEvent&) {
    if (life.alive()) action();
  });
}

}  // namespace selectart
