// Local notifications (`notification` of MainShori). This game never enables them: nothing is
// scheduled, the cancel at every resumption does nothing, and dispose only ends the service. It
// exists so that the lifecycle can address it.
#pragma once

#include <string_view>

#include "framework/SystemBaseClass.h"
#include "framework/quillkit/IFDisposable.h"

class MyNotifications : public SystemBaseClass, public IFDisposable {
 public:
  static constexpr std::string_view EXTENSION_ID = "jp.quillmoss.Notifications";

  explicit MyNotifications(bool enableDebugLog = false);

  void cancelReservedNotifications();
  void dispose() override;

 private:
  bool _useNotification = false;
};
