/*
 * Turns a compiler's type name into the bare class name used in messages, and gives a scene as its
 * display object.
 */
#include "framework/SceneClass.h"

#include <cxxabi.h>

#include <cstdlib>

namespace {

std::string demangledName(const std::type_index& type) {
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : type.name();
  std::free(raw);
  // "(anonymous namespace)::ProbeScene" and "ns::Scene" print as the runtime would: the bare name.
  const auto args = name.find('<');
  // Searching backwards from the first "<" keeps template arguments whole: "ns::Scene<a::B>" gives
  // "Scene<a::B>".
  if (auto at = name.rfind("::", args); at != std::string::npos) name = name.substr(at + 2);
  return name;
}

}  // namespace

SceneClass::SceneClass(std::type_index type, Factory factory)
    : type_(type), name_(demangledName(type)), factory_(factory) {}

std::string SceneClass::printedName(const SceneClass* c) { return c ? "[class " + c->name() + "]" : "null"; }

std::shared_ptr<rt::DisplayObject> SceneClass::displayOf(const std::shared_ptr<IFScene>& scene) {
  if (!scene) return nullptr;
  // Shares ownership with scene, so either pointer keeps the object alive.
  return std::shared_ptr<rt::DisplayObject>(scene, dynamic_cast<rt::DisplayObject*>(scene.get()));
}
