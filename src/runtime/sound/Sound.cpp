/*
 * Turns a sound symbol into shared decoded samples and starts passes of them. Making a sound
 * resolves the symbol to a path, then decodes the file or reuses samples another sound still
 * holds; when either step fails it keeps empty data. Playing hands the same samples to the mixer
 * and wraps the returned voice in a channel, so many passes can share one buffer.
 */
#include "runtime/sound/Sound.h"

#include <map>

#include "runtime/core/Trace.h"
#include "runtime/sound/SoundLog.h"
#include "runtime/sound/SoundSymbols.h"
#include "runtime/sound/SoundSystem.h"
#include "runtime/sound/WavDecoder.h"

namespace rt {

namespace {

// Decoded files stay shared while any sound holds them, so one effect played again and again
// is read once, and the data of sounds nobody holds is let go.
std::shared_ptr<const PcmData> loadShared(const std::string& file, std::string* error) {
  static std::map<std::string, std::weak_ptr<const PcmData>> cache;
  // An expired entry and a newly inserted one both lock to null, so either leads to a fresh
  // decode.
  if (auto hit = cache[file].lock()) return hit;
  auto pcm = WavDecoder::decodeFile(file, error);
  if (!pcm) return nullptr;
  auto shared = std::make_shared<const PcmData>(std::move(*pcm));
  cache[file] = shared;
  return shared;
}

}  // namespace

Sound::Sound(std::string symbol, std::shared_ptr<const PcmData> pcm)
    : symbol_(std::move(symbol)), pcm_(pcm ? std::move(pcm) : std::make_shared<const PcmData>()) {}

std::unique_ptr<Sound> Sound::fromSymbol(std::string_view symbol) {
  auto& symbols = SoundSymbols::get();
  std::string why = "no such sound symbol";
  std::shared_ptr<const PcmData> pcm;
  if (auto file = symbols.resolve(symbol)) {
    pcm = loadShared(*file, &why);
    if (!pcm) why = *file + ": " + why;
  }
  // The order matters: firstMiss() records the symbol, so it must run only after a failure.
  if (!pcm && symbols.firstMiss(symbol)) {
    trace("[Sound] <WARNING> " + std::string(symbol) + " plays as silence: " + why);
  }
  return std::make_unique<Sound>(std::string(symbol), std::move(pcm));
}

std::unique_ptr<SoundChannel> Sound::play(double startMs, double volume) const {
  auto& system = SoundSystem::get();
  // This also catches the device up, so time that passed before the start is not counted against
  // the new voice.
  system.ensureRunning();
  auto channel = std::make_unique<SoundChannel>(system.mixer().start(pcm_, symbol_, startMs, volume));
  SoundLog::record(SoundLog::Kind::Play, symbol_, channel->position(), volume);
  return channel;
}

}  // namespace rt
