// Where the sound of a library symbol lives: symbol name -> sound file. The art library answers
// first (its sound symbols); what it does not know is looked up in sound listings of our own,
// files in the library's format of which only the sound symbols are read:
//   {"symbols": {"SE_BUTTON": {"type": "sound", "file": "SE_BUTTON.wav"}}}
// with files relative to the listing.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace rt {

class SoundSymbols {
 public:
  static SoundSymbols& get();

  // Adds the entries of a listing; answers false, with a log line, when it cannot be read.
  // Later entries replace earlier ones of the same symbol.
  bool loadListing(const std::string& path);
  void add(std::string symbol, std::string file);
  // Forgets every entry of our own; the game's listing is read again when needed.
  void clear();

  // The file of a symbol. With nothing loaded, the game's listing (assets/sounds/sounds.json of
  // the install folder, as the art)
  // is read first.
  std::optional<std::string> resolve(std::string_view symbol);

  // True the first time a symbol is reported missing, so each one is warned about once.
  bool firstMiss(std::string_view symbol) { return missed_.emplace(symbol).second; }

  static std::string defaultListing();

 private:
  std::map<std::string, std::string, std::less<>> files_;
  bool loaded_ = false;
  std::set<std::string, std::less<>> missed_;
};

}  // namespace rt
