// Where the desktop stand-ins of the native extensions register, by extension id, each with the
// text of its descriptor (an XML document with a <versionNumber>). ExtensionContext builds its
// stand-in from here. Registration is explicit (at start-up, or in a test): nothing registers
// itself behind the caller's back.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/platform/ExtensionStandIn.h"

namespace rt {

class ExtensionRegistry {
 public:
  // Makes a stand-in for a context type ("" when the caller names none).
  using Factory = std::function<std::unique_ptr<ExtensionStandIn>(std::string_view contextType)>;

  // Replaces an earlier registration of the same id.
  static void add(std::string id, Factory factory, std::string descriptorXml);
  static void remove(std::string_view id);
  static void clear();
  static bool has(std::string_view id);

  static std::unique_ptr<ExtensionStandIn> make(std::string_view id, std::string_view contextType);
  static std::optional<std::string> descriptor(std::string_view id);
};

}  // namespace rt
