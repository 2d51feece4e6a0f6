/*
 * Keeps a process-wide map from extension id to a factory and a descriptor text. add() fills it,
 * and the lookups answer null or nothing for an unknown id instead of raising.
 */
#include "runtime/platform/ExtensionRegistry.h"

#include <map>

namespace rt {

namespace {

struct Entry {
  ExtensionRegistry::Factory factory;
  std::string descriptor;
};

// The transparent std::less<> lets find() take a string_view without building a std::string for
// each lookup.
std::map<std::string, Entry, std::less<>>& entries() {
  static std::map<std::string, Entry, std::less<>> e;
  return e;
}

}  // namespace

void ExtensionRegistry::add(std::string id, Factory factory, std::string descriptorXml) {
  entries()[std::move(id)] = Entry{std::move(factory), std::move(descriptorXml)};
}

void ExtensionRegistry::remove(std::string_view id) {
  if (auto it = entries().find(id); it != entries().end()) entries().erase(it);
}

void ExtensionRegistry::clear() { entries().clear(); }

bool ExtensionRegistry::has(std::string_view id) { return entries().find(id) != entries().end(); }

std::unique_ptr<ExtensionStandIn> ExtensionRegistry::make(std::string_view id, std::string_view contextType) {
  auto it = entries().find(id);
  // An entry with an empty factory answers null like an unknown id, since calling an empty
  // std::function would throw.
  if (it == entries().end() || !it->second.factory) return nullptr;
  return it->second.factory(contextType);
}

std::optional<std::string> ExtensionRegistry::descriptor(std::string_view id) {
  auto it = entries().find(id);
  if (it == entries().end()) return std::nullopt;
  return it->second.descriptor;
}

}  // namespace rt
