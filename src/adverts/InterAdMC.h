// The static interstitial of the library symbol "InterAdMC" (one frame in use): `koukokuwaku` (the
// advert frame), `ad_dummy` (the rectangle's placeholder, drawn from its origin at the advert's
// size), `close_btn`, and under them a dim backdrop that takes every press, so no tap reaches the
// scene beneath. koukokuwaku: advert frame.
#pragma once

#include <memory>

#include "adverts/BaseInterAdMC.h"

class InterAdMC : public BaseInterAdMC {
 public:
  // Made and set up with the idle limit of 60 s: on Main, bottom-most and hidden. A library without
  // the symbol gives a plain overlay of the same children (logged).
  static std::shared_ptr<InterAdMC> create(AdManager* owner);

  explicit InterAdMC(AdManager* owner);

  static std::shared_ptr<const rt::ArtSymbol> symbol();
};
