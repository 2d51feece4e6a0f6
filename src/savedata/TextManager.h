// The text store of the game's tables: each registered file is loaded once at start-up and its
// normalised text handed out by name. Nothing waits for the loads; a text is "" until it arrives.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "savedata/TextLoader.h"

class TextManager {
 public:
  TextManager() = default;

  // Starts loading the file; a second registration of a name replaces the earlier loader.
  void addFile(std::string fileName);
  // The text of a registered file ("" while loading). A name never registered answers "" with
  // one error line per name.
  std::string getLoadText(std::string_view fileName) const;
  // Empties the text of every loader; tables already parsed keep answering.
  void clearAllText();

 private:
  std::map<std::string, std::unique_ptr<TextLoader>, std::less<>> textLoaderArr;
  mutable std::set<std::string, std::less<>> unknownNames_;
};
