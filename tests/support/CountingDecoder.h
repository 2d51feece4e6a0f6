// Counts the pictures the art library decodes while it lives (through the real decoder), after
// emptying the picture cache of everything nothing shows, so that what a scene shows is decoded
// afresh and counted.
#pragma once

#include "runtime/display/ArtLibrary.h"
#include "runtime/display/PictureCache.h"
#include "runtime/render/PictureDecoder.h"

class CountingDecoder {
 public:
  CountingDecoder() {
    rt::PictureCache& cache = rt::PictureCache::get();
    const std::size_t budget = cache.budget();
    cache.setBudget(0);
    cache.setBudget(budget);
    rt::ArtLibrary::get().setPictureDecoder([this](const rt::PictureSource& s) {
      ++decodes;
      return rt::PictureDecoder::decode(s);
    });
  }
  ~CountingDecoder() { rt::PictureDecoder::install(); }
  CountingDecoder(const CountingDecoder&) = delete;
  CountingDecoder& operator=(const CountingDecoder&) = delete;

  int decodes = 0;
};
