// The system clipboard, plain text only. Without a backend (headless runs, tests) it keeps the
// text itself; the window backend installs functions that reach the real clipboard.
#pragma once

#include <functional>
#include <string>

namespace rt {

class Clipboard {
 public:
  static void setText(const std::string& text);
  static std::string text();

  using Setter = std::function<void(const std::string&)>;
  using Getter = std::function<std::string()>;
  // Empty functions go back to the kept text.
  static void setBackend(Setter setter, Getter getter);
};

}  // namespace rt
