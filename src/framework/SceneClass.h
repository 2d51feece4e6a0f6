// A scene class as the scene controller sees it: what it registers, compares and constructs. There
// is one SceneClass per scene type, reached as SceneClass::of<TitleScene>(), so two pointers to it
// compare equal exactly when they name the same type.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <type_traits>

#include "framework/IFScene.h"
#include "runtime/display/DisplayObject.h"

class SceneClass {
 public:
  using Factory = std::shared_ptr<IFScene> (*)();

  template <class T>
  static const SceneClass* of() {
    static_assert(std::is_base_of_v<IFScene, T> && std::is_base_of_v<rt::DisplayObject, T>,
                  "a scene is a display object that implements IFScene");
    static const SceneClass c(std::type_index(typeid(T)), [] { return std::shared_ptr<IFScene>(std::make_shared<T>()); });
    return &c;
  }

  // The class name without namespaces ("TitleScene").
  const std::string& name() const { return name_; }
  // As the runtime prints a class: "[class TitleScene]"; "null" for none.
  static std::string printedName(const SceneClass* c);
  // Whether the object is an instance of exactly this class.
  bool isClassOf(const rt::DisplayObject& obj) const { return std::type_index(typeid(obj)) == type_; }
  // A new scene (its constructor only).
  std::shared_ptr<IFScene> create() const { return factory_(); }

  // The display object of a scene (every scene is one).
  static std::shared_ptr<rt::DisplayObject> displayOf(const std::shared_ptr<IFScene>& scene);

  SceneClass(const SceneClass&) = delete;
  SceneClass& operator=(const SceneClass&) = delete;

 private:
  SceneClass(std::type_index type, Factory factory);
  std::type_index type_;
  std::string name_;
  Factory factory_;
};
