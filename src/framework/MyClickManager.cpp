/*
 * Keeps the list of tap entries and passes requests on to the right one. Lookups go through find,
 * which first drops entries whose object is gone, so even a plain query can shorten the list.
 * Registrations and tag setters go through entryFor and create a missing entry, while the
 * lightness and switch setters act only on an existing one. Erasing an entry runs its destructor,
 * which detaches its handlers.
 */
#include "framework/MyClickManager.h"

#include <algorithm>

#include "framework/IFScene.h"
#include "framework/Main.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Stage.h"

MyClickManager::MyClickManager(double downMeido) : commonDownMeido(downMeido) {}

MyClickManager::~MyClickManager() = default;

// Erasing shifts the elements behind it, so no loop over myClickArr may call prune or find.
// Pointers to surviving entries stay valid, because the vector moves only the unique_ptrs.
void MyClickManager::prune() {
  std::erase_if(myClickArr, [](const std::unique_ptr<MyClick>& c) { return c->object() == nullptr; });
}

MyClick* MyClickManager::find(const rt::DisplayObject* obj) {
  if (!obj) return nullptr;
  // Dead entries go first, so a new object created at a reused address does not pick up the old
  // one's tags or callbacks.
  prune();
  for (auto& c : myClickArr) {
    if (c->isFor(obj)) return c.get();
  }
  return nullptr;
}

// Needs a non-null obj, which the callers check: find returns null for a null object, and an entry
// would then be made for it.
MyClick& MyClickManager::entryFor(rt::DisplayObject* obj) {
  if (MyClick* c = find(obj)) return *c;
  auto entry = std::make_unique<MyClick>(obj, this);
  // The application object and the scenes are drag surfaces and backgrounds: never tinted.
  if (dynamic_cast<Main*>(obj) || dynamic_cast<IFScene*>(obj)) entry->meido_change_ng = true;
  myClickArr.push_back(std::move(entry));
  return *myClickArr.back();
}

// --- registrations ---

void MyClickManager::addEventListener(rt::DisplayObject* obj, ClickCallback fn) {
  if (!obj) return;
  MyClick& c = entryFor(obj);
  c.myAddEventListenerCliCK(std::move(fn));
  // Runs even if the registration was ignored, so registering again resets the press lightness. A
  // setDownMeido value of 0.3 must therefore be set after this call, or it is replaced.
  c.meido = commonDownMeido;
}

void MyClickManager::addEventListener2(rt::DisplayObject* obj, ClickCallback fn) {
  if (!obj) return;
  MyClick& c = entryFor(obj);
  c.myAddEventListenerCliCK2(std::move(fn));
  c.meido = commonDownMeido;
}

void MyClickManager::addEventListenerDown(rt::DisplayObject* obj, ClickCallback fn) {
  if (!obj) return;
  MyClick& c = entryFor(obj);
  c.myAddEventListenerDown(std::move(fn));
  c.meido = commonDownMeido;
}

void MyClickManager::addEventListenerUP(rt::DisplayObject* obj, ClickCallback fn) {
  if (!obj) return;
  // Press lightness is left alone here, since the release handler this installs does not tint.
  entryFor(obj).myAddEventListenerUP(std::move(fn));
}

void MyClickManager::addEventListenerDownUp(rt::DisplayObject* obj, ClickCallback down, ClickCallback up) {
  if (!obj) return;
  MyClick& c = entryFor(obj);
  c.myAddEventListenerDownUp(std::move(down), std::move(up));
  c.meido = commonDownMeido;
}

void MyClickManager::addEventListenerMove(rt::DisplayObject* obj, ClickCallback fn) {
  if (!obj) return;
  entryFor(obj).myAddEventListenerMove(std::move(fn));
}

void MyClickManager::addEventListenerOut(rt::DisplayObject* obj, ClickCallback fn) {
  if (!obj) return;
  entryFor(obj).myAddEventListenerOut(std::move(fn));
}

void MyClickManager::addEventListenerOver(rt::DisplayObject* obj, ClickCallback fn) {
  if (!obj) return;
  entryFor(obj).myAddEventListenerOver(std::move(fn));
}

// --- tags, lightness, switches ---

bool MyClickManager::hitCheck(const rt::DisplayObject* obj) { return find(obj) != nullptr; }

void MyClickManager::setKey(rt::DisplayObject* obj, std::int32_t key) {
  // Makes the entry if needed, so an object can be tagged before it has a callback; hitCheck is
  // true for it from then on.
  if (obj) entryFor(obj).key = key;
}

void MyClickManager::setKeySUB(rt::DisplayObject* obj, std::int32_t key) {
  if (obj) entryFor(obj).key_sub = key;
}

std::int32_t MyClickManager::getKey(const rt::PointerEvent& e) {
  // Only the exact target is looked up, not its parents: with tag 7 on a button, an event whose
  // target is an untagged child of it reads 0. A stored tag of 0 looks the same as no entry.
  MyClick* c = find(e.targetObject());
  return c ? c->key : 0;
}

std::int32_t MyClickManager::getKeySUB(const rt::PointerEvent& e) {
  MyClick* c = find(e.targetObject());
  return c ? c->key_sub : 0;
}

void MyClickManager::setDefaultMeido(const rt::DisplayObject* obj, double meido) {
  if (MyClick* c = find(obj)) {
    c->defMeido = meido;
    // Shown at once, even during a press; the release then applies the same value again.
    c->meidoChange(meido);
  }
}

void MyClickManager::setDownMeido(const rt::DisplayObject* obj, double meido) {
  // Takes effect at the next press, as the tint is applied only in the press handler.
  if (MyClick* c = find(obj)) c->meido = meido;
}

void MyClickManager::setClickFlg(const rt::DisplayObject* obj, bool on) {
  if (MyClick* c = find(obj)) c->clickFlg = on;
}

std::optional<bool> MyClickManager::getClickFlg(const rt::DisplayObject* obj) {
  if (MyClick* c = find(obj)) return c->clickFlg;
  return std::nullopt;
}

// --- presses ---

bool MyClickManager::downCancel(const rt::DisplayObject* obj) {
  MyClick* c = find(obj);
  return c && c->downCancel();
}

bool MyClickManager::pointerOn(const rt::DisplayObject& obj) {
  // An object off the stage counts as not under the pointer: is_down is then false, and
  // searchUpErrorMC reports the object if it is still pressed.
  if (!obj.stage()) return false;
  const rt::Point p = obj.stage()->pointer();
  return obj.hitTestPoint(p.x, p.y, true);
}

bool MyClickManager::is_down(const rt::DisplayObject* obj) {
  MyClick* c = find(obj);
  return c && c->down_flg == 1 && pointerOn(*obj);
}

rt::DisplayObject* MyClickManager::searchUpErrorMC() {
  // The loop dereferences the raw obj pointers, so entries of destroyed objects must be gone
  // first.
  prune();
  for (auto& c : myClickArr) {
    if (c->down_flg == 1 && !pointerOn(*c->obj)) return c->obj;
  }
  return nullptr;
}

void MyClickManager::moveTimerStopAll() {
  // Dead entries need no pruning here, because moveLoopStop touches only the entry's own frame
  // source. A stopped loop starts again only with a new press.
  for (auto& c : myClickArr) c->moveLoopStop();
}

// --- removal ---

void MyClickManager::removeEventListener(const rt::DisplayObject* obj) {
  MyClick* c = find(obj);
  if (!c) return;
  c->myRemoveEventListener();
  // The destructor clears the entry a second time, which finds the listener ids already 0.
  std::erase_if(myClickArr, [c](const std::unique_ptr<MyClick>& e) { return e.get() == c; });
}

void MyClickManager::removeEventListenerAll(const rt::DisplayObject* container) {
  if (!container) return;
  if (MyClick* own = find(container)) own->myRemoveEventListener();
  prune();  // every object left below is alive
  // Walks up from each object's parent: for a button in a panel in the container, the chain is
  // panel, container, and the entry goes. The container itself cannot match, as the walk starts
  // above it. Objects already detached from the container are not found, so call this before
  // taking children out.
  std::erase_if(myClickArr, [container](const std::unique_ptr<MyClick>& c) {
    for (const rt::DisplayObject* p = c->obj->parent(); p; p = p->parent()) {
      if (p == container) {
        c->myRemoveEventListener();
        return true;
      }
    }
    return false;
  });
}

std::size_t MyClickManager::size() {
  prune();
  return myClickArr.size();
}
