// Reads RIFF WAVE files: PCM of 8, 16, 24 or 32 bits and 32-bit float, mono or stereo (more
// channels keep their first two). Anything else is refused with a reason, never a crash:
// the sound files are art, and art can be broken.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "runtime/sound/PcmData.h"

namespace rt {

class WavDecoder {
 public:
  // The samples of a whole file, or nothing with `error` saying why.
  static std::optional<PcmData> decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
  static std::optional<PcmData> decodeFile(const std::string& path, std::string* error = nullptr);
};

}  // namespace rt
