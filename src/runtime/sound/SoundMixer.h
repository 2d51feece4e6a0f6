// Our own mixer: sums the playing voices into stereo at 48 kHz, each at its own gain (gains above
// 1 are allowed; the sum is clipped when it is turned into 16-bit samples). A voice plays its
// samples once from a start position; its position is counted in output frames, 48 to the
// millisecond, so positions under the virtual clock are exact.
//
// Threads: the audio device renders from its own thread; everything else is the main thread.
// Every access goes through the mixer's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/sound/PcmData.h"

namespace rt {

class SoundChannel;

class SoundMixer {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kFramesPerMs = kRate / 1000;

  struct Voice {
    std::shared_ptr<const PcmData> pcm;
    std::string symbol;     // for the sound log
    double startMs = 0;     // position in the data at which the pass started
    std::int64_t totalFrames = 0;  // output frames from the start to the end of the data
    std::int64_t played = 0;       // output frames played so far
    double gain = 1;
    bool stopped = false;
    bool ended = false;
    SoundChannel* channel = nullptr;  // main thread only: who hears the end of the pass
  };
  using VoicePtr = std::shared_ptr<Voice>;

  // A voice that plays `pcm` once from `startMs`.
  VoicePtr start(std::shared_ptr<const PcmData> pcm, std::string symbol, double startMs, double gain);
  void stop(const VoicePtr& voice);
  // Stops every voice; none of them reports an end.
  void stopAll();

  double positionMs(const Voice& voice) const;
  double gain(const Voice& voice) const;
  void setGain(Voice& voice, double gain);
  bool playing(const Voice& voice) const;

  // Output mute: voices go on advancing, nothing is heard.
  void setMuted(bool muted);
  bool muted() const;

  // Mixes `frames` stereo frames into `out` (2 floats a frame, overwritten, not clipped), or,
  // with no buffer, only moves the voices on by that many frames.
  void render(float* out, int frames);
  // As render, into 16-bit samples, clipped.
  void renderS16(std::int16_t* out, int frames);

  // Voices that reached the end of their data since the last call, in the order they ended.
  std::vector<VoicePtr> takeEnded();
  std::size_t voiceCount() const;

 private:
  void renderLocked(float* out, int frames);
  mutable std::mutex mutex_;
  std::vector<VoicePtr> voices_;
  std::vector<VoicePtr> ended_;
  std::vector<float> scratch_;
  bool muted_ = false;
};

}  // namespace rt
