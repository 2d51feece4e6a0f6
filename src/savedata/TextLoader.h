// The load of one table file from "textfile/" of the install directory. The text arrives on a
// later frame; until then, and for good when the file cannot be read, getText() answers "".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/Tracked.h"

namespace rt {
class LocalFileLoader;
}

class TextLoader : public rt::Tracked {
 public:
  // Starts loading "textfile/" + fileName at once.
  explicit TextLoader(std::string fileName);
  ~TextLoader() override;
  TextLoader(const TextLoader&) = delete;
  TextLoader& operator=(const TextLoader&) = delete;

  // "" while loading, else the normalised text.
  std::string getText() const;
  // Empties the text; the loader stays loaded, so getText() answers "" from then on.
  void clearText();

  // Line breaks made CR (CR LF and LF alike), then blanks, CRs and LFs cut from both ends.
  static std::string normalize(std::string_view text);
  // Every CR LF pair made CR, then every remaining LF made CR.
  static std::string normalizeLineBreaks(std::string_view text);

  std::string loadText;
  std::string fileName;
  int loadFlg = 0;

 private:
  // The runtime's request, held while the load runs.
  std::unique_ptr<rt::LocalFileLoader> request_;
};
