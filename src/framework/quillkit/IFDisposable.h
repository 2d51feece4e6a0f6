// Objects that release their listeners and resources explicitly. After dispose() the object is
// not used again. One declaration serves both the utility library and the game's own framework.
#pragma once

class IFDisposable {
 public:
  virtual ~IFDisposable() = default;
  virtual void dispose() = 0;
};
