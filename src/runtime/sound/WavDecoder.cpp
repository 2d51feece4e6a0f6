/*
 * Decodes RIFF WAVE bytes into interleaved floats of one or two channels. It walks the chunks to
 * collect the format and locate the samples, checks that the combination is supported, then
 * converts frame by frame. Failures return no value and, if the caller passed a string, a short
 * reason. Reading from a file loads it whole and takes the same path.
 */
#include "runtime/sound/WavDecoder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace rt {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::optional<PcmData> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

float sampleAt(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    // Copied because the sample may lie at an address not aligned for a float.
    std::memcpy(&f, p, 4);
    if (!(f == f)) return 0;  // NaN samples would poison the whole mix
    return f < -1 ? -1 : (f > 1 ? 1 : f);
  }
  switch (bits) {
    // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992. The
    // wider integer sizes are signed.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(le16(p)) / 32768.0f;
    case 24: {
      std::int32_t v = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16);
      // Extends the sign of a 24-bit value: 0xFFFFFF is 16777215, less 16777216 gives -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
  }
}

}  // namespace

std::optional<PcmData> WavDecoder::decode(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return fail(error, "not a RIFF WAVE file");
  }
  std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  std::uint32_t rate = 0;
  bool haveFormat = false;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;

  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::size_t size = le32(chunk + 4);
    // The loop condition guarantees eight header bytes, so this cannot wrap below zero.
    const std::size_t avail = bytes.size() - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > avail) return fail(error, "broken fmt chunk");
      format = le16(chunk + 8);
      channels = le16(chunk + 10);
      rate = le32(chunk + 12);
      blockAlign = le16(chunk + 20);
      bits = le16(chunk + 22);
      // The extensible header keeps the real format code in the first two bytes of its subformat,
      // 24 bytes into the chunk body; size 26 is the least that contains them.
      if (format == kFormatExtensible && size >= 26) format = le16(chunk + 32);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      // Writers that stream often leave the size at 0 or too large: take what is there.
      dataSize = size == 0 || size > avail ? avail : size;
      // The walk ends here, so a fmt chunk has to come before the samples to be found.
      break;
    }
    if (size > avail) break;
    // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  if (!haveFormat) return fail(error, "no fmt chunk");
  if (!data) return fail(error, "no data chunk");
  const bool isFloat = format == kFormatFloat;
  if (format != kFormatPcm && !isFloat) return fail(error, "not PCM or float samples");
  if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    return fail(error, "unsupported sample size");
  }
  if (channels < 1 || channels > 8) return fail(error, "unsupported channel count");
  // The range also keeps the rate above zero and within an int.
  if (rate < 1000 || rate > 384000) return fail(error, "unsupported sample rate");
  const std::size_t bytesPerSample = bits / 8;
  // A stated frame size too small for its channels, 0 included, is raised to the packed size, 2 *
  // 2 = 4 for 16-bit stereo. This keeps the division below from dividing by zero and each frame's
  // reads inside the data. Larger values stand, so padding in a frame is stepped over.
  if (blockAlign < channels * bytesPerSample) blockAlign = static_cast<std::uint16_t>(channels * bytesPerSample);

  PcmData pcm;
  pcm.rate = static_cast<int>(rate);
  pcm.channels = channels >= 2 ? 2 : 1;
  // A partial frame at the end is dropped: 10 bytes at 4 a frame make 2 frames. Less than one
  // frame still succeeds, with empty samples.
  const std::size_t frames = dataSize / blockAlign;
  pcm.samples.reserve(frames * pcm.channels);
  for (std::size_t f = 0; f < frames; ++f) {
    const std::uint8_t* frame = data + f * blockAlign;
    if (channels == 1) {
      pcm.samples.push_back(sampleAt(frame, bits, isFloat));
    } else {
      // Left and right as they are; any further channels are dropped.
      pcm.samples.push_back(sampleAt(frame, bits, isFloat));
      pcm.samples.push_back(sampleAt(frame + bytesPerSample, bits, isFloat));
    }
  }
  return pcm;
}

std::optional<PcmData> WavDecoder::decodeFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, "cannot open the file");
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode(bytes, error);
}

}  // namespace rt
