// Thrown when the art library has no symbol of a name (or none of the kind asked for). Callers
// that compose symbol names catch it and show nothing.
#pragma once

#include <stdexcept>
#include <string>

namespace rt {

class MissingSymbol : public std::runtime_error {
 public:
  explicit MissingSymbol(const std::string& name)
      : std::runtime_error("no art symbol \"" + name + "\""), name_(name) {}
  const std::string& symbolName() const { return name_; }

 private:
  std::string name_;
};

}  // namespace rt
