/*
 * Gives pop-ups helpers for child clips, pictures, texts, sounds and taps that tolerate missing
 * parts. Both constructors borrow Main through takeMain, taps are registered with Main's click
 * manager, and _remove undoes both by dropping the entries and then the pointer.
 */
#include "framework/BasePop.h"

#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/SoundMaster.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/TextField.h"

BasePop::BasePop() { takeMain(); }

BasePop::BasePop(std::string_view symbolName) : rt::MovieClip(symbolName) { takeMain(); }

BasePop::~BasePop() = default;

void BasePop::takeMain() {
  main = Main::getInstance();
  // Without a Main the frame counts stay 0 and onTapAt registers nothing.
  if (main == nullptr) return;
  main_fps = main->fps;
  main_fps_h_h = main->fps_h_h;
  main_fps_h = main->fps_h;
  main_fps_2 = main->fps_2;
}

void BasePop::_remove() {
  if (main != nullptr && main->myClickManager) main->myClickManager->removeEventListenerAll(this);
  // With main gone, a second _remove does nothing and later taps are refused.
  main = nullptr;
}

void BasePop::holdPicture(rt::DisplayObjectContainer& holder, std::shared_ptr<rt::BitmapData> picture, double anchorY) {
  holder.removeChildren();
  if (!picture) return;
  auto bitmap = std::make_shared<rt::Bitmap>(picture, true);
  bitmap->setX(-picture->width() / 2.0);
  // A 100 x 60 picture goes to x -50, and to y -30 with anchor 0.5 or -60 with anchor 1.
  bitmap->setY(-picture->height() * anchorY);
  holder.addChild(bitmap);
}

std::shared_ptr<rt::MovieClip> BasePop::childClip(const rt::DisplayObjectContainer& parent, std::string_view name) {
  rt::DisplayObject* child = parent.getChildByName(name);
  // A child of that name that is not a MovieClip also gives none, through the failed cast.
  return child ? std::dynamic_pointer_cast<rt::MovieClip>(child->self()) : nullptr;
}

void BasePop::show(rt::DisplayObject* obj, bool on) {
  if (obj) obj->setVisible(on);
}

rt::DisplayObjectContainer* BasePop::onTap(rt::DisplayObjectContainer* button, std::function<void()> action) {
  if (button == nullptr) return nullptr;
  return onTapAt(button->child<rt::DisplayObjectContainer>("_btn"), std::move(action));
}

rt::DisplayObjectContainer* BasePop::onTapAt(rt::DisplayObjectContainer* target, std::function<void()> action) {
  if (target == nullptr || main == nullptr || !main->myClickManager) return nullptr;
  target->setMouseChildren(false);
  // The action usually reaches into the pop-up, so life is captured by value and asked before each
  // run.
  const rt::OwnerRef life(this);
  main->myClickManager->addEventListener(target, [life, action = std::move(action)](rt::PointerEvent&) {
    if (life.alive()) action();
  });
  return target;
}

void BasePop::playEffect(std::string_view name) {
  if (auto* sound = SoundMaster::current()) sound->playSE(std::string(name));
}

void BasePop::setText(rt::DisplayObjectContainer* parent, std::string_view name, const std::string& text) {
  if (parent == nullptr) return;
  if (auto* field = parent->child<rt::TextField>(name)) field->setText(text);
}

void BasePop::runClips(rt::DisplayObjectContainer* parent, std::initializer_list<std::string_view> names, bool on) {
  if (parent == nullptr) return;
  for (std::string_view name : names) {
    if (auto clip = childClip(*parent, name)) {
      if (on) {
        clip->gotoAndPlay(1);
      } else {
        clip->stop();
      }
    }
  }
}
