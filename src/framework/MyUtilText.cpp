// The table splitter of MyUtil: tab-separated stage and part tables into rows and cells.
#include <algorithm>

#include "framework/MyUtil.h"

namespace {

// One code point of UTF-8 text from position i: its length in bytes (1 for a stray byte).
std::size_t codePointLength(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  return std::min(n, s.size() - i);
}

// The cells of one trimmed line, up to the first empty one. An empty delimiter cuts at every
// character, as the runtime's split does.
std::vector<std::string> cellsOf(std::string_view line, std::string_view kugiri, int pos2) {
  std::vector<std::string> row(static_cast<std::size_t>(pos2));
  if (kugiri.empty()) {
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t n = codePointLength(line, i);
      row.emplace_back(line.substr(i, n));
      i += n;
    }
    return row;
  }
  for (std::size_t start = 0;;) {
    const std::size_t end = line.find(kugiri, start);
    const std::string_view cell = line.substr(start, end == std::string_view::npos ? end : end - start);
    if (cell.empty()) break;
    row.emplace_back(cell);
    if (end == std::string_view::npos) break;
    start = end + kugiri.size();
  }
  return row;
}

}  // namespace

std::vector<std::vector<std::string>> MyUtil::textFieldToArrayArray(const rt::TextField& field,
                                                                    std::string_view kugiri, int pos1, int pos2) {
  pos1 = std::max(pos1, 0);
  pos2 = std::max(pos2, 0);
  std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(pos1));
  const std::string text = trim(field.text());
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t brk = rest.find('\r');
    const std::string_view line = rest.substr(0, brk);
    if (line.empty()) break;  // an empty line ends the table
    rows.push_back(cellsOf(trim(line), kugiri, pos2));
    if (brk == std::string_view::npos) break;
    rest.remove_prefix(brk + 1);
  }
  return rows;
}
