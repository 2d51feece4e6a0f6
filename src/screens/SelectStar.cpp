/*
 * Swaps the one star picture held by a clip that ignores taps; the number is recorded even when
 * there is no bitmap store to supply a picture.
 */
#include "screens/SelectStar.h"

#include "framework/BasePop.h"
#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/Tutility.h"
#include "screens/SelectArt.h"

SelectStar::SelectStar() : rt::MovieClip("SelectStar") {
  Tutility::toEnabled(*this, false);
  _change_star(1);
}

void SelectStar::_change_star(int n) {
  Main* main = Main::getInstance();
  auto* bmp = main ? main->bitmapDataMaster.get() : nullptr;
  BasePop::holdPicture(*this, bmp ? bmp->getNanidoStar(n) : nullptr);
  shown_ = n;
}

void SelectStar::_remove() {
  removeChildren();
  shown_ = 0;
}
