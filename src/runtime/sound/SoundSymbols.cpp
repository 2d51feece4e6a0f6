/*
 * Maps symbols to sound files, asking the art library before its own table. The table fills from
 * listings or single additions, and the default listing is read lazily by the first lookup that
 * needs it. A bad listing leaves a warning and a false result, while a bad entry is skipped and
 * the rest still load.
 */
#include "runtime/sound/SoundSymbols.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "runtime/core/Trace.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/platform/Directories.h"

namespace rt {

SoundSymbols& SoundSymbols::get() {
  static SoundSymbols symbols;
  return symbols;
}

std::string SoundSymbols::defaultListing() { return (Directories::install() / "assets" / "sounds" / "sounds.json").string(); }

bool SoundSymbols::loadListing(const std::string& path) {
  // Set before reading, so an unreadable listing is not tried again on every lookup. It also means
  // that loading another listing first keeps the default one from being read.
  loaded_ = true;
  std::ifstream in(path);
  if (!in) {
    trace("[SoundSymbols] <WARNING> cannot read the sound listing " + path);
    return false;
  }
  // The false argument turns off parse exceptions; malformed text comes back as a discarded value,
  // tested below.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("symbols") || !j["symbols"].is_object()) {
    trace("[SoundSymbols] <WARNING> the sound listing " + path + " is not a {\"symbols\": {...}} object");
    return false;
  }
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  for (const auto& [symbol, body] : j["symbols"].items()) {
    if (!body.is_object() || body.value("type", "") != "sound") continue;  // art, not ours
    auto file = body.find("file");
    if (file == body.end() || !file->is_string() || file->get<std::string>().empty()) {
      trace("[SoundSymbols] <WARNING> " + path + ": the sound " + symbol + " names no file");
      continue;
    }
    // "SE_BUTTON.wav" listed in assets/sounds/sounds.json becomes assets/sounds/SE_BUTTON.wav; an
    // absolute path replaces the directory.
    files_[symbol] = (dir / file->get<std::string>()).string();
  }
  return true;
}

void SoundSymbols::add(std::string symbol, std::string file) {
  loaded_ = true;
  files_[std::move(symbol)] = std::move(file);
}

void SoundSymbols::clear() {
  // missed_ is kept, so symbols already warned about stay quiet.
  files_.clear();
  loaded_ = false;
}

std::optional<std::string> SoundSymbols::resolve(std::string_view symbol) {
  if (auto file = ArtLibrary::get().trySoundPath(symbol)) return file;
  if (!loaded_) loadListing(defaultListing());
  auto it = files_.find(symbol);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

}  // namespace rt
