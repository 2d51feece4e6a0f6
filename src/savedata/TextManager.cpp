/*
 * Maps file names to loaders and passes each query on to the matching one.
 */
#include "savedata/TextManager.h"

#include <utility>

#include "framework/quillkit/Log.h"

void TextManager::addFile(std::string fileName) {
  auto loader = std::make_unique<TextLoader>(fileName);
  // The loader took its own copy of the name above, so the name can be moved into the key here.
  textLoaderArr[std::move(fileName)] = std::move(loader);
}

std::string TextManager::getLoadText(std::string_view fileName) const {
  auto it = textLoaderArr.find(fileName);
  if (it != textLoaderArr.end()) return it->second->getText();
  // The insertion succeeds only the first time.
  if (unknownNames_.emplace(fileName).second) {
    Log::logError("TextManager", "getLoadText() @ " + std::string(fileName) + " is not registered");
  }
  return "";
}

void TextManager::clearAllText() {
  for (auto& [name, loader] : textLoaderArr) loader->clearText();
}
