// Raised by the native-extension facility: no extension of that id on this device, a call on a
// context that was disposed, or a descriptor that cannot be read.
#pragma once

#include <stdexcept>

namespace rt {

class ExtensionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace rt
