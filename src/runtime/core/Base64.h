// Base64 of byte strings (the standard alphabet, with padding), as the runtime offers it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

std::string base64Encode(std::span<const std::uint8_t> bytes);
// None for text that is not Base64 (a character outside the alphabet, a bad length or padding).
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace rt
