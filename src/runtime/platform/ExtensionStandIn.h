// The desktop side of a native extension: what answers the calls of an ExtensionContext where the
// phone would run native code. A stand-in may send status events through its context, either at
// once from inside a call (as the desktop ad simulator does) or queued for the next pump (as a
// phone's native side does).
#pragma once

#include <span>
#include <string_view>

#include "runtime/core/Value.h"

namespace rt {

class ExtensionContext;

class ExtensionStandIn {
 public:
  virtual ~ExtensionStandIn() = default;
  // Answers the native function `name`; undefined when it has no answer. May raise
  // ExtensionError for a function it does not know.
  virtual Value call(std::string_view name, std::span<const Value> args, ExtensionContext& context) = 0;
  // The context is being released.
  virtual void dispose() {}
};

}  // namespace rt
