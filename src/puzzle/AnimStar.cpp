/*
 * Swaps the picture inside a key sprite by kind and keeps a typed pointer to it; removal drops the
 * flight and the picture together.
 */
#include "puzzle/AnimStar.h"

#include "framework/BasePop.h"
#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"

AnimStar::AnimStar() : BaseStar("AnimStar") {}

void AnimStar::_change_key(int kind) {
  Main* main = Main::getInstance();
  BasePop::holdPicture(*this, main && main->bitmapDataMaster ? main->bitmapDataMaster->getKagi(kind) : nullptr);
  // Child 0 is the picture just placed; without one, key_bmp is null.
  key_bmp = numChildren() > 0 ? std::dynamic_pointer_cast<rt::Bitmap>(getChildAt(0)->self()) : nullptr;
}

void AnimStar::_remove() {
  BaseStar::_remove();
  removeChildren();
  key_bmp.reset();
}

void AnimStar::bindArt() {
  rt::ArtLibrary::get().bindClass("AnimStar", [] { return std::make_shared<AnimStar>(); });
}
