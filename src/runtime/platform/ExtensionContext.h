// The game's door to one native extension: create a context for the extension's id, call its
// named functions with values, and receive its "status" events (StatusEvent: a code and a level
// text) on the main thread. On the desktop the answers come from the stand-in registered under
// that id (ExtensionRegistry); an id with no stand-in is not supported here.
//
// Status events reach listeners in two ways, both on the main thread: those the stand-in sends
// from inside a call arrive before the call returns (listeners may call again; delivery nests),
// and queued ones arrive in order on a later pump of the frame loop. After dispose() nothing
// arrives any more and call() raises ExtensionError.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Value.h"
#include "runtime/platform/ExtensionStandIn.h"
#include "runtime/platform/NoticeQueue.h"

namespace rt {

class ExtensionContext : public EventDispatcher {
 public:
  // Raises ExtensionError when the extension is not available on this device.
  static std::unique_ptr<ExtensionContext> createExtensionContext(std::string_view extensionId,
                                                                  std::string_view contextType = {});
  static bool isSupported(std::string_view extensionId);

  // The extension's descriptor, an XML document: the file "extensions/<id>/META-INF/extension.xml"
  // of the install directory when there is one, else the text its stand-in registered with.
  // Raises ExtensionError when there is neither.
  static std::string descriptorText(std::string_view extensionId);
  // The descriptor's text once it is known to parse as an XML document; raises ExtensionError
  // otherwise.
  static std::string descriptorDocument(std::string_view extensionId);
  // The text of the descriptor's versionNumber element; raises ExtensionError when the descriptor
  // is missing, is not XML or has no such element.
  static std::string descriptorVersion(std::string_view extensionId);

  ~ExtensionContext() override;

  template <typename... Args>
  Value call(std::string_view name, Args&&... args) {
    const std::vector<Value> list{Value(std::forward<Args>(args))...};
    return callWith(name, list);
  }
  Value callWith(std::string_view name, std::span<const Value> args);
  void dispose();
  bool disposed() const { return !standIn_; }

  const std::string& extensionId() const { return id_; }

  // For stand-ins: a status event now (inside the call that is running), or on a later pump.
  void dispatchStatus(std::string code, std::string level);
  void queueStatus(std::string code, std::string level);

  ExtensionContext(std::string id, std::unique_ptr<ExtensionStandIn> standIn);  // use createExtensionContext

 private:
  std::string id_;
  std::unique_ptr<ExtensionStandIn> standIn_;
  NoticeQueue queued_;
};

}  // namespace rt
