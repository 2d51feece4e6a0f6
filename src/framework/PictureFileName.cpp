#include "framework/PictureFileName.h"

bool PictureFileName::staysInAppStorage(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.find('\0') != std::string_view::npos) return false;
  // Each step between separators ("/" and, for names made on Windows, "\").
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  // "C:..." is absolute on Windows.
  if (name.size() >= 2 && name[1] == ':') return false;
  return true;
}
