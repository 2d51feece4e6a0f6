/*
 * Feeds the decoder WAV images built in memory and checks levels, rate, frame counts and refusals.
 * The writer lays out a fixed 44-byte header, which lets tests cut or patch a good file at known
 * offsets: format at 20, channels at 22, rate at 24, bits at 34, data size at 40. A refusal is an
 * empty result, with the reason in the optional error string.
 */
#include "runtime/sound/WavDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WavWriter.h"

namespace rt {
namespace {

using soundtest::wavBytes;

TEST(WavDecoder, ReadsEverySampleFormatToTheSameLevels) {
  struct Case {
    const char* what;
    int bits, format;
    float tolerance;
  };
  // Tolerances follow the rounding of the written format: in 8 bits 0.5 becomes round(63.5) = 64
  // steps above the midpoint, while float samples are copied bit for bit and must match exactly.
  const Case cases[] = {
      {"8-bit", 8, 1, 1.0f / 64}, {"16-bit", 16, 1, 1e-4f}, {"24-bit", 24, 1, 1e-6f},
      {"32-bit", 32, 1, 1e-6f},   {"float", 32, 3, 0},
  };
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 0.25f, -0.99f, 0.99f};
  for (const auto& c : cases) {
    std::string error;
    auto pcm = WavDecoder::decode(wavBytes(samples, 44100, 2, c.bits, c.format), &error);
    ASSERT_TRUE(pcm) << c.what << ": " << error;
    EXPECT_EQ(pcm->rate, 44100) << c.what;
    EXPECT_EQ(pcm->channels, 2) << c.what;
    ASSERT_EQ(pcm->frames(), 3) << c.what;
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(pcm->samples[i], samples[i], c.tolerance) << c.what;
  }
}

TEST(WavDecoder, LengthComesFromFramesAndRate) {
  // 33075 mono samples at the writer's default 22050 Hz make 1.5 s.
  auto pcm = WavDecoder::decode(wavBytes(std::vector<float>(22050 * 3 / 2, 0.1f)));
  ASSERT_TRUE(pcm);
  EXPECT_DOUBLE_EQ(pcm->lengthMs(), 1500);
}

TEST(WavDecoder, SkipsUnknownChunksAndToleratesAStreamedDataSize) {
  auto bytes = wavBytes({0.5f, 0.5f, 0.5f, 0.5f});
  // An odd-sized "LIST" chunk (with its pad byte) between the header and "fmt ".
  const std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Offset 12 is just past the WAVE tag. The RIFF size is left as it was, so the decoder must also
  // accept a size 12 bytes too small.
  bytes.insert(bytes.begin() + 12, list.begin(), list.end());
  auto pcm = WavDecoder::decode(bytes);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->frames(), 4);

  // Writers that stream leave the data size at 0: everything after the header is the data.
  auto streamed = wavBytes({0.5f, 0.5f, 0.5f});
  for (int i = 40; i < 44; ++i) streamed[i] = 0;
  pcm = WavDecoder::decode(streamed);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->frames(), 3);
}

TEST(WavDecoder, RefusesBrokenFilesWithAReason) {
  const auto good = wavBytes({0.1f, 0.2f});
  auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
  // Writes a little-endian field of `width` bytes.
  auto patched = [&](std::size_t at, std::uint32_t v, int width = 2) {
    auto b = good;
    for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // The cuts end after the WAVE tag, 10 bytes into the 16 of the format chunk, and right before
  // the data tag. The patched cases alter one field of a valid file, so the refusal has a single
  // cause.
  const Case cases[] = {
      {"empty", {}},
      {"not RIFF", patched(0, 'X', 1)},
      {"only the header", cut(12)},
      {"fmt cut short", cut(30)},
      {"no data chunk", cut(36)},
      {"compressed samples", patched(20, 2)},
      {"12-bit samples", patched(34, 12)},
      {"no channels", patched(22, 0)},
      {"rate 0", patched(24, 0, 4)},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WavDecoder::decode(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(WavDecoder, AMissingFileIsAnError) {
  std::string error;
  EXPECT_FALSE(WavDecoder::decodeFile("/nonexistent/none.wav", &error));
  EXPECT_EQ(error, "cannot open the file");
}

}  // namespace
}  // namespace rt
