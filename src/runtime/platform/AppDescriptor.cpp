/*
 * Reads a descriptor through FileStream, parses it with pugixml and copies a few of its texts out
 * beside the raw XML. load() does that work and touches no shared state; application() runs it
 * once for the install directory and keeps the outcome in a process-wide cache, which reload()
 * empties.
 */
#include "runtime/platform/AppDescriptor.h"

#include <pugixml.hpp>

#include "runtime/core/Trace.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/FileStream.h"

namespace rt {

namespace {

struct Cache {
  // Kept apart from the optional so that a failed read is remembered too: application() then
  // answers nothing without trying the disk again until reload().
  bool loaded = false;
  std::optional<AppDescriptor> descriptor;
};

Cache& cache() {
  static Cache c;
  return c;
}

void log(const std::string& text) { trace("[runtime] <ERROR> application descriptor @ " + text); }

}  // namespace

std::optional<AppDescriptor> AppDescriptor::load(const File& file) {
  AppDescriptor d;
  try {
    FileStream s;
    s.open(file, FileMode::Read);
    d.xml = s.readUTFBytes(static_cast<std::size_t>(s.bytesAvailable()));
    s.close();
  } catch (const FileError& e) {
    log(e.what());
    return std::nullopt;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(d.xml.data(), d.xml.size());
  if (!parsed) {
    log(file.nativePath() + " is not XML: " + parsed.description());
    return std::nullopt;
  }
  const pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "application") {
    log(file.nativePath() + " is not an application descriptor");
    return std::nullopt;
  }
  // pugixml gives an empty text for a missing attribute or element, so a sparse document still
  // loads, with those fields empty.
  d.xmlNamespace = root.attribute("xmlns").as_string();
  d.id = root.child("id").text().as_string();
  d.name = root.child("name").text().as_string();
  d.versionNumber = root.child("versionNumber").text().as_string();
  return d;
}

const std::optional<AppDescriptor>& AppDescriptor::application() {
  Cache& c = cache();
  if (!c.loaded) {
    c.descriptor = load(File::install("assets/application.xml"));
    c.loaded = true;
  }
  return c.descriptor;
}

void AppDescriptor::reload() { cache() = Cache{}; }

}  // namespace rt
