/*
 * Drives the mixer by hand: tests start voices on constant-level data, render a chosen number of
 * stereo frames, then read back samples, positions or ended voices. Rendering is what moves time
 * here, so no device, clock or sleep is involved, and a null output buffer advances the voices
 * without handing back samples. As the data is constant, an expected sample is level times gain,
 * summed over the voices. Ended voices wait in the mixer until takeEnded collects them.
 */
#include "runtime/sound/SoundMixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rt {
namespace {

// Sets no channel count, so PcmData's default applies; the lengths in these tests hold only while
// that is one channel.
std::shared_ptr<const PcmData> constant(float level, int frames, int rate = 48000) {
  auto p = std::make_shared<PcmData>();
  p->rate = rate;
  p->samples.assign(static_cast<std::size_t>(frames), level);
  return p;
}

TEST(SoundMixer, GainsAboveOneAreClippedOnlyInTheOutput) {
  SoundMixer mixer;
  mixer.start(constant(0.8f, 480), "loud", 0, 1.5);  // 1.2: past full scale
  std::vector<float> mixed(2 * 10);
  mixer.render(mixed.data(), 10);
  EXPECT_FLOAT_EQ(mixed[0], 1.2f) << "the mix itself keeps the level";

  SoundMixer clipped;
  clipped.start(constant(0.8f, 480), "loud", 0, 1.5);
  std::vector<std::int16_t> out(2 * 10);
  clipped.renderS16(out.data(), 10);
  // 1.2 is held at 32767, the top of the 16-bit range; an unlimited conversion would not fit the
  // type.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], 32767);
}

TEST(SoundMixer, VoicesAddUpAtTheirGains) {
  struct Case {
    double gainA, gainB;
    float expected;
  };
  // With levels 0.2 and 0.1, gains 0.5 and 1 give 0.1 + 0.1 = 0.2. A gain of -1 that inverted the
  // wave would give -0.1, not 0.1.
  const Case cases[] = {{1, 1, 0.3f}, {0.5, 1, 0.2f}, {0, 1, 0.1f}, {-1, 1, 0.1f}, {1, 0, 0.2f}};
  for (const auto& c : cases) {
    SoundMixer mixer;
    mixer.start(constant(0.2f, 480), "a", 0, c.gainA);
    mixer.start(constant(0.1f, 480), "b", 0, c.gainB);
    std::vector<float> out(2 * 4);
    mixer.render(out.data(), 4);
    EXPECT_FLOAT_EQ(out[0], c.expected) << c.gainA << " " << c.gainB << " (a negative gain is silence)";
    EXPECT_FLOAT_EQ(out[1], c.expected);
  }
}

TEST(SoundMixer, PositionsCountFortyEightFramesAMillisecond) {
  SoundMixer mixer;
  auto v = mixer.start(constant(0.1f, 22050, 22050), "s", 10, 1);  // 1000 ms at 22.05 kHz
  EXPECT_DOUBLE_EQ(mixer.positionMs(*v), 10);
  mixer.render(nullptr, 48 * 90);
  EXPECT_DOUBLE_EQ(mixer.positionMs(*v), 100);
  // 100 + 899 = 999 ms, one short of the end; the next 48 frames complete the 1000.
  mixer.render(nullptr, 48 * 899);
  EXPECT_TRUE(mixer.playing(*v));
  EXPECT_TRUE(mixer.takeEnded().empty());
  mixer.render(nullptr, 48);
  EXPECT_FALSE(mixer.playing(*v));
  EXPECT_DOUBLE_EQ(mixer.positionMs(*v), 1000) << "the position stops at the end of the data";
  auto ended = mixer.takeEnded();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], v);
  mixer.render(nullptr, 48);
  EXPECT_TRUE(mixer.takeEnded().empty()) << "an end is reported once";
}

TEST(SoundMixer, ResamplesToTheOutputRate) {
  SoundMixer mixer;
  mixer.start(constant(0.5f, 2205, 22050), "s", 0, 1);  // 100 ms
  std::vector<float> out(2 * 48 * 120);
  mixer.render(out.data(), 48 * 120);
  // 100 ms is 4800 output frames of two samples, so the last sounding frame is 4799; checking 4801
  // leaves one frame of slack.
  EXPECT_FLOAT_EQ(out[2 * (48 * 100 - 1)], 0.5f) << "still sounding in its last millisecond";
  EXPECT_FLOAT_EQ(out[2 * (48 * 100 + 1)], 0.0f) << "silent after its end";
}

TEST(SoundMixer, StoppedVoicesAreSilentAndReportNoEnd) {
  SoundMixer mixer;
  auto a = mixer.start(constant(0.5f, 48), "a", 0, 1);
  auto b = mixer.start(constant(0.5f, 48), "b", 0, 1);
  mixer.render(nullptr, 96);                          // both ended, not yet collected
  mixer.stop(a);                                      // a stop after the end still cancels its report
  auto ended = mixer.takeEnded();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], b);

  auto c = mixer.start(constant(0.5f, 4800), "c", 0, 1);
  mixer.stopAll();
  std::vector<float> out(2 * 4);
  mixer.render(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_TRUE(mixer.takeEnded().empty());
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(SoundMixer, MuteSilencesButTimeGoesOn) {
  SoundMixer mixer;
  auto v = mixer.start(constant(0.5f, 4800), "a", 0, 1);
  mixer.setMuted(true);
  std::vector<float> out(2 * 48);
  mixer.render(out.data(), 48);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_DOUBLE_EQ(mixer.positionMs(*v), 1);
  mixer.setMuted(false);
  mixer.render(out.data(), 48);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
}

TEST(SoundMixer, StartsPastTheEndEndAtOnce) {
  SoundMixer mixer;
  auto v = mixer.start(constant(0.5f, 480), "short", 50, 1);  // a 10 ms sound started at 50 ms
  // The start is held at the 10 ms length, and one rendered frame is then enough for the end to be
  // collected.
  EXPECT_DOUBLE_EQ(mixer.positionMs(*v), 10);
  mixer.render(nullptr, 1);
  EXPECT_EQ(mixer.takeEnded().size(), 1u);
}

}  // namespace
}  // namespace rt
