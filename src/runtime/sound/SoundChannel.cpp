/*
 * Controls one mixer voice that the channel shares with the mixer. Queries that depend on time
 * first catch the device up, so the answer reflects the present clock. The back pointer set in the
 * voice lets the end-of-pass poll find its channel.
 */
#include "runtime/sound/SoundChannel.h"

#include "runtime/sound/SoundLog.h"
#include "runtime/sound/SoundSystem.h"

namespace rt {

SoundChannel::SoundChannel(SoundMixer::VoicePtr voice) : voice_(std::move(voice)) { voice_->channel = this; }

SoundChannel::~SoundChannel() {
  // A poll may already have taken this voice as ended; the null pointer makes it skip the voice
  // rather than reach a destroyed channel.
  voice_->channel = nullptr;
  if (SoundSystem::get().mixer().playing(*voice_)) stop();
}

double SoundChannel::position() const {
  SoundSystem::get().catchUp();
  return SoundSystem::get().mixer().positionMs(*voice_);
}

double SoundChannel::volume() const { return SoundSystem::get().mixer().gain(*voice_); }

void SoundChannel::setVolume(double volume) {
  auto& mixer = SoundSystem::get().mixer();
  if (mixer.gain(*voice_) == volume) return;
  mixer.setGain(*voice_, volume);
  SoundLog::record(SoundLog::Kind::Volume, voice_->symbol, mixer.positionMs(*voice_), volume);
}

void SoundChannel::stop() {
  onComplete_ = nullptr;
  auto& mixer = SoundSystem::get().mixer();
  if (voice_->stopped) return;
  SoundSystem::get().catchUp();
  // Read after the catch-up and before mixer.stop(): a pass that ran out meanwhile is not logged
  // as a stop.
  const bool wasPlaying = mixer.playing(*voice_);
  mixer.stop(voice_);
  if (wasPlaying) SoundLog::record(SoundLog::Kind::Stop, voice_->symbol, mixer.positionMs(*voice_), mixer.gain(*voice_));
}

bool SoundChannel::playing() const {
  SoundSystem::get().catchUp();
  return SoundSystem::get().mixer().playing(*voice_);
}

}  // namespace rt
