/*
 * Gives the select screen lookups that tolerate a missing clip, table or cache, so that callers
 * can pass a result on without testing it first. World and stage pairs become running numbers
 * here, which the screen also uses as box indexes.
 */
#include "screens/SelectArt.h"

#include <cmath>

#include "framework/BitmapDataMaster.h"
#include "framework/BasePop.h"
#include "framework/Main.h"
#include "framework/quillkit/Str.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Shape.h"
#include "savedata/Tables.h"
#include "screens/HakoMC.h"
#include "screens/HakoMC31.h"
#include "screens/SelectStar.h"

namespace selectart {

void bindClasses() {
  // The initialiser of the static runs on the first call alone, so later calls bind nothing again.
  static const bool bound = [] {
    auto& lib = rt::ArtLibrary::get();
    lib.bindClass("HakoMC", [] { return std::make_shared<HakoMC>(); });
    lib.bindClass("HakoMC31", [] { return std::make_shared<HakoMC31>(); });
    lib.bindClass("SelectStar", [] { return std::make_shared<SelectStar>(); });
    return true;
  }();
  (void)bound;
}

void showPictureOnPad(rt::DisplayObjectContainer& holder, std::shared_ptr<rt::BitmapData> picture, Anchor anchor,
                      double padWidth, double padHeight) {
  BasePop::holdPicture(holder, std::move(picture), anchor == Anchor::Centre ? 0.5 : 1);
  auto pad = std::make_shared<rt::Shape>();
  pad->graphics().beginFill(0x000000, 0);
  pad->graphics().drawRect(-padWidth / 2, anchor == Anchor::Centre ? -padHeight / 2 : -padHeight, padWidth, padHeight);
  pad->graphics().endFill();
  // Index 0 puts the pad beneath the picture; holdPicture has to come first because it replaces
  // the holder's content.
  holder.addChildAt(pad, 0);
}

// 3_2 gives (3 - 1) x 5 + 2 = 12.
int stageNumber(int world, int stage) { return (world - 1) * 5 + stage; }

std::string numberText(int world, int stage) { return "No." + Str::zeroPadding(stageNumber(world, stage), 2); }

std::string stageText(Main& main, int world, int stage, int column) {
  return main._tables ? main._tables->getStageData(world, stage, column) : std::string();
}

int stageColumn(Main& main, int world, int stage, int column) {
  const std::string text = stageText(main, world, stage, column);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Text that starts with a number passes and is cut towards zero ("3.7" gives 3); infinities and
  // NaN are refused, as converting them to int is undefined.
  if (text.empty() || end == text.c_str() || !std::isfinite(v)) return 0;
  return static_cast<int>(v);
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

}  // namespace selectart
