/*
 * Mixes voices by resampling their data to the output rate and tracks how far each pass has come.
 * A started voice sits in voices_ until rendering has counted all its frames, then moves to
 * ended_, where it waits for takeEnded(). Stopping removes a voice from both lists, so an end
 * already due is withdrawn too. One mutex guards the lists and the voices' changing state.
 */
#include "runtime/sound/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace rt {

SoundMixer::VoicePtr SoundMixer::start(std::shared_ptr<const PcmData> pcm, std::string symbol, double startMs,
                                       double gain) {
  auto v = std::make_shared<Voice>();
  const double length = pcm ? pcm->lengthMs() : 0;
  // Written as a negation so that NaN also becomes 0.
  if (!(startMs >= 0)) startMs = 0;
  v->startMs = std::min(startMs, length);
  // Rounded up so the last fraction of a frame is played: 1000 data frames at 22050 Hz last about
  // 45.351 ms, or 2176.87 output frames, giving 2177. The 1e-9 keeps rounding noise from adding a
  // frame, so 480.0000000001 stays 480.
  v->totalFrames = static_cast<std::int64_t>(std::ceil((length - v->startMs) * kFramesPerMs - 1e-9));
  if (v->totalFrames < 0) v->totalFrames = 0;
  v->pcm = std::move(pcm);
  v->symbol = std::move(symbol);
  v->gain = gain;
  std::lock_guard lock(mutex_);
  voices_.push_back(v);
  return v;
}

void SoundMixer::stop(const VoicePtr& voice) {
  std::lock_guard lock(mutex_);
  voice->stopped = true;
  std::erase(voices_, voice);
  std::erase(ended_, voice);
}

void SoundMixer::stopAll() {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_) v->stopped = true;
  for (auto& v : ended_) v->stopped = true;
  voices_.clear();
  ended_.clear();
}

double SoundMixer::positionMs(const Voice& voice) const {
  std::lock_guard lock(mutex_);
  const double length = voice.pcm ? voice.pcm->lengthMs() : 0;
  // The rounded-up frame count can pass the end (2177 / 48 is about 45.354 ms for 45.351 ms of
  // data), hence the cap.
  return std::min(voice.startMs + static_cast<double>(voice.played) / kFramesPerMs, length);
}

double SoundMixer::gain(const Voice& voice) const {
  std::lock_guard lock(mutex_);
  return voice.gain;
}

void SoundMixer::setGain(Voice& voice, double gain) {
  std::lock_guard lock(mutex_);
  voice.gain = gain;
}

bool SoundMixer::playing(const Voice& voice) const {
  std::lock_guard lock(mutex_);
  return !voice.stopped && !voice.ended;
}

void SoundMixer::setMuted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
}

bool SoundMixer::muted() const {
  std::lock_guard lock(mutex_);
  return muted_;
}

std::size_t SoundMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

std::vector<SoundMixer::VoicePtr> SoundMixer::takeEnded() {
  std::lock_guard lock(mutex_);
  std::vector<VoicePtr> out;
  // Swapping empties the list under the lock, so the caller can run handlers that call the mixer
  // without holding it.
  out.swap(ended_);
  return out;
}

void SoundMixer::render(float* out, int frames) {
  std::lock_guard lock(mutex_);
  renderLocked(out, frames);
}

// The caller must hold mutex_. It is not recursive, which is why renderS16() calls this and not
// render().
void SoundMixer::renderLocked(float* out, int frames) {
  if (frames <= 0) return;
  if (out) std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  for (auto& v : voices_) {
    const std::int64_t todo = std::min<std::int64_t>(frames, v->totalFrames - v->played);
    if (out && !muted_ && todo > 0) {
      const PcmData& pcm = *v->pcm;
      const std::int64_t n = pcm.frames();
      // A negative or NaN gain is silence, not a phase flip.
      const float g = v->gain > 0 ? static_cast<float>(v->gain) : 0.0f;
      const double step = static_cast<double>(pcm.rate) / kRate;
      const double base = v->startMs * pcm.rate / 1000.0;
      const float* s = pcm.samples.data();
      for (std::int64_t i = 0; i < todo; ++i) {
        // Computed from the total played, not accumulated, so rounding errors do not build up
        // across blocks. At 22050 Hz the step is 0.459375; a start at 10 ms gives base 220.5, so
        // the first output lies halfway between data frames 220 and 221.
        const double pos = base + static_cast<double>(v->played + i) * step;
        std::int64_t idx = static_cast<std::int64_t>(pos);
        if (idx >= n) break;
        const float frac = static_cast<float>(pos - static_cast<double>(idx));
        // The last data frame has no successor and is blended with itself.
        const std::int64_t next = idx + 1 < n ? idx + 1 : idx;
        float l, r;
        if (pcm.channels == 2) {
          l = s[idx * 2] + (s[next * 2] - s[idx * 2]) * frac;
          r = s[idx * 2 + 1] + (s[next * 2 + 1] - s[idx * 2 + 1]) * frac;
        } else {
          l = r = s[idx] + (s[next] - s[idx]) * frac;
        }
        out[i * 2] += l * g;
        out[i * 2 + 1] += r * g;
      }
    }
    // Counted even when muted or without a buffer. An empty voice has totalFrames 0 and so ends at
    // the first render.
    v->played += std::max<std::int64_t>(todo, 0);
    if (v->played >= v->totalFrames) {
      v->ended = true;
      ended_.push_back(v);
    }
  }
  std::erase_if(voices_, [](const VoicePtr& v) { return v->ended; });
}

void SoundMixer::renderS16(std::int16_t* out, int frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  scratch_.resize(static_cast<std::size_t>(frames) * 2);
  renderLocked(scratch_.data(), frames);
  for (std::size_t i = 0; i < scratch_.size(); ++i) {
    const float x = std::clamp(scratch_[i], -1.0f, 1.0f);
    out[i] = static_cast<std::int16_t>(std::lround(x * 32767.0f));
  }
}

}  // namespace rt
