// The scene interface. Every screen of the game is a display clip that implements it and whose
// class is registered with the scene controller; the controller calls these operations in a fixed
// order (SceneController.h). A scene adds and removes its own play_loop on the frame event.
#pragma once

#include <string>
#include <vector>

namespace rt {
class Event;
}

class IFScene {
 public:
  virtual ~IFScene() = default;

  // Becomes live: frame handler on, taps, music, adverts, the arrival wipe. Once per scene, in the
  // frame in which the loading cover starts to lift.
  virtual void _start() = 0;
  // One step of the scene per frame; the scene subscribes it itself.
  virtual void play_loop(rt::Event& e) = 0;
  // Frame handler off, taps dropped, adverts closed, effects stopped. Before the cover comes down;
  // may come to a scene that was created but never started.
  virtual void _remove() = 0;
  // Releases children, pop-ups and pictures, in the frame in which the cover is fully down.
  virtual void _delete() = 0;
  // taiki: hold. The live scene is put aside while another is shown.
  virtual void _taiki() = 0;
  // fukki: return. A held scene comes back (in place of _start).
  virtual void _fukki() = 0;
  // chudan: suspension. Scenes with progress save it here.
  virtual void _chudan() = 0;
  // Resumption, only to the scene that got _chudan.
  virtual void _active() = 0;

  // The art symbols, beyond the scene's own, whose pictures it shows once it runs (a finished
  // object's clip, a pop-up's picture). The controller decodes them, with the pictures of the
  // scene's own symbol, while the loading cover is still down.
  virtual std::vector<std::string> artShownLater() const { return {}; }
};
