// Writes small WAV files for sound tests: a constant level or a given list of samples, in any of
// the sample formats the decoder reads.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace soundtest {

inline void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// The bytes of a WAV file. `samples` are interleaved, in [-1, 1]; format 1 is integer PCM, 3 float.
inline std::vector<std::uint8_t> wavBytes(const std::vector<float>& samples, int rate = 22050, int channels = 1,
                                          int bits = 16, int format = 1) {
  std::vector<std::uint8_t> data;
  for (float s : samples) {
    if (format == 3) {
      std::uint32_t v;
      std::memcpy(&v, &s, 4);
      put32(data, v);
    } else if (bits == 8) {
      data.push_back(static_cast<std::uint8_t>(std::lround(s * 127.0f) + 128));
    } else if (bits == 16) {
      put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0f))));
    } else if (bits == 24) {
      const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(s * 8388607.0f)));
      data.push_back(v & 0xFF);
      data.push_back((v >> 8) & 0xFF);
      data.push_back((v >> 16) & 0xFF);
    } else {
      put32(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llround(s * 2147483647.0))));
    }
  }
  std::vector<std::uint8_t> b;
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  put32(b, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size()));
  tag("WAVE");
  tag("fmt ");
  put32(b, 16);
  put16(b, format);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * channels * bits / 8);
  put16(b, channels * bits / 8);
  put16(b, bits);
  tag("data");
  put32(b, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A mono 16-bit file of `ms` milliseconds at a constant `level`.
inline void writeTone(const std::string& path, int ms, float level = 0.5f, int rate = 22050) {
  writeFile(path, wavBytes(std::vector<float>(static_cast<std::size_t>(rate) * ms / 1000, level), rate));
}

}  // namespace soundtest
