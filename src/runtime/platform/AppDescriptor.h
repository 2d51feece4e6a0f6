// The application descriptor, "assets/application.xml" of the install directory: the app's id,
// its name, its version number and the XML namespace of the document (whose last "/" piece is
// the runtime version the game reports). The raw XML is kept as well, for readers that look for
// entries of their own in it.
#pragma once

#include <optional>
#include <string>

#include "runtime/platform/File.h"

namespace rt {

class AppDescriptor {
 public:
  std::string id;
  std::string name;
  std::string versionNumber;
  std::string xmlNamespace;
  std::string xml;

  // Reads and parses a descriptor; nothing (with a log line) when the file is missing or is not
  // an <application> document.
  static std::optional<AppDescriptor> load(const File& file);
  // The descriptor of the install directory, read once; nothing when it cannot be read.
  static const std::optional<AppDescriptor>& application();
  // Forgets the one read (tests that move the install directory).
  static void reload();
};

}  // namespace rt
