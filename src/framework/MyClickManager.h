// The tap registry (`myClickManager` of Main): every control of the game takes its pointer input
// through here. One entry per display object listens to the object's pointer events, tints it
// while pressed and hands each event to the caller's callback 1 ms later (the move callback from
// the frame event while pressed). Callers tell like controls apart by integer tags read back from
// the event.
//
// Entries name their objects without owning them (the display list does): an entry whose object
// has been destroyed is never matched again and is dropped at the next scan.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/MyClick.h"
#include "runtime/core/Tracked.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/PointerEvent.h"

class MyClickManager : public rt::Tracked {
 public:
  // meido: lightness. commonDownMeido is the press lightness that click and down registrations
  // give an entry; 0 in this game.
  explicit MyClickManager(double commonDownMeido = 0);
  ~MyClickManager() override;
  MyClickManager(const MyClickManager&) = delete;
  MyClickManager& operator=(const MyClickManager&) = delete;

  // Registrations: each finds or makes the object's entry; a callback slot once filled stays.
  void addEventListener(rt::DisplayObject* obj, ClickCallback fn);
  void addEventListener2(rt::DisplayObject* obj, ClickCallback fn);
  void addEventListenerDown(rt::DisplayObject* obj, ClickCallback fn);
  void addEventListenerUP(rt::DisplayObject* obj, ClickCallback fn);
  void addEventListenerDownUp(rt::DisplayObject* obj, ClickCallback down, ClickCallback up);
  void addEventListenerMove(rt::DisplayObject* obj, ClickCallback fn);
  void addEventListenerOut(rt::DisplayObject* obj, ClickCallback fn);
  void addEventListenerOver(rt::DisplayObject* obj, ClickCallback fn);

  bool hitCheck(const rt::DisplayObject* obj);
  void setKey(rt::DisplayObject* obj, std::int32_t key);
  void setKeySUB(rt::DisplayObject* obj, std::int32_t key);
  // Tags of the entry of the event's target (the innermost object under the pointer); 0 if none.
  std::int32_t getKey(const rt::PointerEvent& e);
  std::int32_t getKeySUB(const rt::PointerEvent& e);
  // The next three change nothing for an object without an entry.
  void setDefaultMeido(const rt::DisplayObject* obj, double meido);
  void setDownMeido(const rt::DisplayObject* obj, double meido);
  void setClickFlg(const rt::DisplayObject* obj, bool on);
  // None for an object without an entry.
  std::optional<bool> getClickFlg(const rt::DisplayObject* obj);
  bool downCancel(const rt::DisplayObject* obj);
  // Pressed, and the pointer is on the object's shape (not its bounding box).
  bool is_down(const rt::DisplayObject* obj);
  // The first pressed object (in registry order) that the pointer has left; none when none.
  rt::DisplayObject* searchUpErrorMC();
  void searchDownMC() {}
  // Suspension: every move loop stops; presses stay as they are.
  void moveTimerStopAll();
  void removeEventListener(const rt::DisplayObject* obj);
  // Clears the container's own entry (it stays registered) and removes every entry of an object
  // inside the container at any depth.
  void removeEventListenerAll(const rt::DisplayObject* container);

  double commonDownMeido;

  // Live entries (for tests and the debug monitor).
  std::size_t size();

 private:
  MyClick* find(const rt::DisplayObject* obj);
  MyClick& entryFor(rt::DisplayObject* obj);
  void prune();
  static bool pointerOn(const rt::DisplayObject& obj);

  // The registry, in order of creation.
  std::vector<std::unique_ptr<MyClick>> myClickArr;
};
