/*
 * Reads each table file once, decodes and normalises it and keeps the text for the whole run; the
 * single Tables takes its text from the same cache.
 */
#include "ShippedTables.h"

#include <fstream>
#include <map>
#include <sstream>

#include "runtime/platform/Utf8Text.h"
#include "savedata/TextLoader.h"

std::string shippedText(const std::string& fileName) {
  static std::map<std::string, std::string> texts;
  auto it = texts.find(fileName);
  if (it == texts.end()) {
    std::ifstream in(std::string(KP_SOURCE_DIR) + "/textfile/" + fileName, std::ios::binary);
    std::stringstream s;
    // A file that cannot be opened is kept too, as empty input.
    if (in) s << in.rdbuf();
    it = texts.emplace(fileName, TextLoader::normalize(rt::Utf8Text::decode(s.str()))).first;
  }
  return it->second;
}

Tables& shippedTables() {
  static Tables tables([](std::string_view name) { return shippedText(std::string(name)); });
  return tables;
}
