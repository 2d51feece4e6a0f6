// Reading the file store's save map straight from an app-storage folder, as the next start would:
// the newer of its two copies.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/core/Amf3.h"
#include "runtime/core/Value.h"

namespace kptest {

inline rt::ObjectPtr readSaveFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty()) return nullptr;
  try {
    return rt::amf3Decode(bytes).object();
  } catch (const rt::Amf3Error&) {
    return nullptr;
  }
}

// The save map of the newer of the store's two copies (null when neither reads).
inline rt::ObjectPtr savedMap(const std::filesystem::path& storage) {
  const rt::ObjectPtr prim = readSaveFile(storage / "kumipa2_prim");
  const rt::ObjectPtr seco = readSaveFile(storage / "shared-objects" / "kumipa2_seco.amf");
  if (!prim || !seco) return prim ? prim : seco;
  return seco->get("savelastIterator").toInt() > prim->get("savelastIterator").toInt() ? seco : prim;
}

}  // namespace kptest
