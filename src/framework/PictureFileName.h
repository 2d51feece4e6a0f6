// The check every picture and photo file name passes before it reaches the disk: the name must
// stay inside the app-storage directory (no absolute path, no ".." step), so that no caller's
// text can make the game write or delete a file elsewhere.
#pragma once

#include <string_view>

class PictureFileName {
 public:
  PictureFileName() = delete;

  // True for a plain relative name such as "kumipa2_3.png" or "photos/a.png".
  static bool staysInAppStorage(std::string_view name);
};
