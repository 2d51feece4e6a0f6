// The loading cover of the scene controller: the library clip "Loading" on BaseLoading, with its
// inner clip `_in` (frame 1 the plain cover, frame 2 the advert-coming cover with its animation
// `cm_inter`). Its frame scripts: 1 rests hidden off screen, 2 shows it at the centre of the design
// area, 18 stops it and takes it off the display list.
#pragma once

#include <memory>

#include "framework/BaseLoading.h"

class Loading : public BaseLoading {
 public:
  Loading();

  // The library symbol; when the library lacks it, a plain cover of the same frames (logged), so
  // that scene changes still run.
  static std::shared_ptr<const rt::ArtSymbol> symbol();

 private:
  rt::MovieClip* cmInter() const;
};
