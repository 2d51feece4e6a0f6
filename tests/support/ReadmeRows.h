// The rows of one "### " section of the README's "Where to tap" tables: "| `name` | x, y | ..."
// by name, in design units, for the tests that check the listed positions against the screens.
#pragma once

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "runtime/display/Point.h"

inline std::map<std::string, rt::Point> readmeRows(const std::string& section) {
  std::ifstream readme(std::string(KP_SOURCE_DIR) + "/README.md");
  const std::regex row(R"(^\| `([^`]+)` \| (-?\d+), (-?\d+) \|)");
  std::map<std::string, rt::Point> listed;
  std::string line;
  bool inSection = false;
  while (std::getline(readme, line)) {
    if (line.rfind("### ", 0) == 0) inSection = line == "### " + section;
    std::smatch m;
    if (inSection && std::regex_search(line, m, row)) listed[m[1]] = {std::stod(m[2]), std::stod(m[3])};
  }
  return listed;
}
