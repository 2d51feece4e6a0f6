// The key sprite of the completion pop-up: a BaseStar that shows the picture of one key kind,
// centred on its origin. The pop-up's art places its key sprites as instances of the library
// symbol "AnimStar"; bindArt makes the library build them as this class.
#pragma once

#include <memory>

#include "puzzle/BaseStar.h"

namespace rt {
class Bitmap;
}

class AnimStar : public BaseStar {
 public:
  AnimStar();

  // Shows the picture "kagi_" + kind from the bitmap cache in place of everything it showed.
  void _change_key(int kind);
  void _remove() override;

  // Makes the art library build its "AnimStar" symbols, timeline children included, as this class.
  static void bindArt();

 private:
  std::shared_ptr<rt::Bitmap> key_bmp;
};
