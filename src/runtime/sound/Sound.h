// Sound data made from a named sound symbol of the library, and its length. Playing it gives a
// channel for one pass. A symbol without a sound (or a file that cannot be read) makes a silent
// sound of length 0, with one warning line for that symbol, so the game plays on.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/sound/PcmData.h"
#include "runtime/sound/SoundChannel.h"

namespace rt {

class Sound {
 public:
  static std::unique_ptr<Sound> fromSymbol(std::string_view symbol);
  Sound(std::string symbol, std::shared_ptr<const PcmData> pcm);

  const std::string& symbol() const { return symbol_; }
  // Length of the data in ms.
  double length() const { return pcm_->lengthMs(); }
  // Plays the data once from `startMs` at `volume`.
  std::unique_ptr<SoundChannel> play(double startMs = 0, double volume = 1) const;

 private:
  std::string symbol_;
  std::shared_ptr<const PcmData> pcm_;
};

}  // namespace rt
