#include "runtime/platform/ExtensionContext.h"

#include <pugixml.hpp>

#include "runtime/platform/ExtensionError.h"
#include "runtime/platform/ExtensionRegistry.h"
#include "runtime/platform/File.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/FileStream.h"
#include "runtime/platform/StatusEvent.h"

namespace rt {

std::unique_ptr<ExtensionContext> ExtensionContext::createExtensionContext(std::string_view extensionId,
                                                                         std::string_view contextType) {
  auto standIn = ExtensionRegistry::make(extensionId, contextType);
  if (!standIn) throw ExtensionError("extension not available on this device: " + std::string(extensionId));
  return std::make_unique<ExtensionContext>(std::string(extensionId), std::move(standIn));
}

bool ExtensionContext::isSupported(std::string_view extensionId) { return ExtensionRegistry::has(extensionId); }

std::string ExtensionContext::descriptorText(std::string_view extensionId) {
  const std::string id(extensionId);
  // The id becomes a folder name in the path below, so a separator or ".." would lead outside
  // "extensions/".
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) {
    throw ExtensionError("bad extension id: " + id);
  }
  const File file = File::installDirectory().resolvePath("extensions/" + id + "/META-INF/extension.xml");
  // A file on disk wins over the registered text. If it exists but cannot be read, that raises
  // instead of falling back, so a broken install is not hidden by the registered copy.
  if (file.exists()) {
    try {
      FileStream s;
      s.open(file, FileMode::Read);
      std::string text = s.readUTFBytes(static_cast<std::size_t>(s.bytesAvailable()));
      s.close();
      return text;
    } catch (const FileError& e) {
      throw ExtensionError(std::string("descriptor unreadable: ") + e.what());
    }
  }
  // An empty registered text counts as no descriptor.
  if (auto registered = ExtensionRegistry::descriptor(extensionId); registered && !registered->empty()) {
    return *registered;
  }
  throw ExtensionError("no descriptor for extension " + id);
}

std::string ExtensionContext::descriptorDocument(std::string_view extensionId) {
  std::string text = descriptorText(extensionId);
  pugi::xml_document doc;
  // load_buffer parses a copy of its own, so the text returned below is unchanged; the document
  // serves only as a check.
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) throw ExtensionError(std::string("descriptor is not XML: ") + parsed.description());
  return text;
}

std::string ExtensionContext::descriptorVersion(std::string_view extensionId) {
  const std::string text = descriptorText(extensionId);
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) throw ExtensionError(std::string("descriptor is not XML: ") + parsed.description());
  const pugi::xml_node version = doc.document_element().child("versionNumber");
  if (!version) throw ExtensionError("descriptor has no versionNumber: " + std::string(extensionId));
  // get() points into the document, which ends with this function; the conversion to std::string
  // copies the text out first. An element without text gives an empty string.
  return version.text().get();
}

ExtensionContext::ExtensionContext(std::string id, std::unique_ptr<ExtensionStandIn> standIn)
    : id_(std::move(id)),
      standIn_(std::move(standIn)),
      queued_(*this, [this](std::string code, std::string level) {
        dispatchEvent(StatusEvent(std::move(code), std::move(level)));
      }) {}

ExtensionContext::~ExtensionContext() { dispose(); }

Value ExtensionContext::callWith(std::string_view name, std::span<const Value> args) {
  if (!standIn_) throw ExtensionError("call of " + std::string(name) + " on a disposed context of " + id_);
  return standIn_->call(name, args, *this);
}

void ExtensionContext::dispose() {
  // Notices still waiting are dropped first, so that none is delivered after disposal.
  queued_.clear();
  if (auto standIn = std::move(standIn_)) standIn->dispose();
}

void ExtensionContext::dispatchStatus(std::string code, std::string level) {
  if (!standIn_) return;
  dispatchEvent(StatusEvent(std::move(code), std::move(level)));
}

void ExtensionContext::queueStatus(std::string code, std::string level) {
  if (!standIn_) return;
  queued_.push(std::move(code), std::move(level));
}

}  // namespace rt
