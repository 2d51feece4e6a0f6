// The database manager's error pop-up: an opaque page over the whole display with the message and,
// when there is something the player can do, one button. It keeps itself above everything the
// game shows (the loading cover included) except while the app is suspended.
#include <algorithm>
#include <string>

#include "framework/Main.h"
#include "runtime/display/Graphics.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/TextField.h"
#include "savedata/OneSQL.h"

namespace {

// The game's palette.
constexpr std::uint32_t kInk = 0x3A3A4A;
constexpr std::uint32_t kPage = 0xFFFFFF;
constexpr std::uint32_t kCoral = 0xFF7A6B;
constexpr std::uint32_t kCoralShade = 0xD9584A;
constexpr double kFontSize = 24;
constexpr double kButtonMinHeight = 88;  // a finger's size

// The message's only markup is "<br>", a line break; everything else shows as it stands.
std::string lineBreaks(std::string_view message) {
  std::string out;
  for (std::size_t i = 0; i < message.size();) {
    if (message.compare(i, 4, "<br>") == 0) {
      out += '\r';
      i += 4;
    } else {
      out += message[i++];
    }
  }
  return out;
}

rt::TextFormat format(std::uint32_t color, bool bold) {
  rt::TextFormat f;
  f.size = kFontSize;
  f.color = color;
  f.bold = bold;
  f.leading = 4;
  return f;
}

}  // namespace

OneSQL::~OneSQL() {
  if (mc && mc->parent()) mc->parent()->removeChild(mc.get());
}

void OneSQL::buildPopup() {
  mc = std::make_shared<rt::Sprite>();
  mc->setName("OneSQL_errorPopup");
  bitmap = std::make_shared<rt::Shape>();
  mc->addChild(bitmap);
  textF = std::make_shared<rt::TextField>();
  textF->setName("textF");
  textF->setMultiline(true);
  textF->setWordWrap(true);
  textF->setSelectable(false);
  textF->setFormat(format(kInk, false));
  mc->addChild(textF);
  errBtn = std::make_shared<rt::Sprite>();
  errBtn->setName("errBtn");
  errBtn->setButtonMode(true);
  errBtnBitMap = std::make_shared<rt::Shape>();
  errBtn->addChild(errBtnBitMap);
  errBtnText = std::make_shared<rt::TextField>();
  errBtnText->setSelectable(false);
  rt::TextFormat label = format(0xFFFFFF, true);
  label.outlineWidth = 3;
  label.outlineColor = kInk;
  errBtnText->setFormat(label);
  errBtnText->setMouseEnabled(false);
  errBtn->addChild(errBtnText);
  errBtn->addEventListener(rt::events::CLICK, [this](rt::Event&) {
    if (errLastFunc) errLastFunc();
  }, 0, this);
  mc->addChild(errBtn);
  mc->addEventListener(rt::events::EXIT_FRAME, [this](rt::Event&) { onFrame(); }, 0, this);
  mc->setVisible(false);
}

void OneSQL::disp_err_pop(std::string_view message, std::string_view label, std::function<void()> action, bool fatal) {
  errLastFunc = nullptr;
  if (fatal) openErrFlg = ERR_POPUP;
  errMessage_ = std::string(message);

  Main* main = Main::getInstance();
  const double displayWidth = main ? main->displayWidth : Main::stageWidth;
  const double displayHeight = main ? main->displayHeight : Main::stageHeight;

  textF->setText(lineBreaks(message));
  textF->setX(50);
  textF->setY(50);
  textF->setWidth(540);
  textF->setHeight(textF->textHeight() + 20);

  rt::Graphics& g = bitmap->graphics();
  g.clear();
  g.beginFill(kPage);
  g.drawRect(0, 0, displayWidth, displayHeight);
  g.endFill();
  // The page takes every tap, so nothing beneath it can be reached.
  mc->graphics()->clear();
  mc->graphics()->beginFill(kPage);
  mc->graphics()->drawRect(0, 0, displayWidth, displayHeight);
  mc->graphics()->endFill();
  mc->setX((Main::stageWidth - displayWidth) / 2);
  mc->setY((Main::stageHeight - displayHeight) / 2);

  if (!label.empty()) {
    errBtnText->setText(std::string(label));
    errBtnText->setWidth(errBtnText->textWidth() + 20);
    const double w = errBtnText->textWidth() + 20;
    const double h = std::max(errBtnText->textHeight() + 20, kButtonMinHeight);
    errBtnText->setHeight(errBtnText->textHeight() + 20);
    errBtnText->setX(0);
    errBtnText->setY((h - errBtnText->height()) / 2 - 3);
    rt::Graphics& face = errBtnBitMap->graphics();
    face.clear();
    // The darker lower edge, then the face over all but its bottom.
    face.lineStyle(4, kInk);
    face.beginFill(kCoralShade);
    face.drawRoundRect(0, 0, w, h, 32);
    face.endFill();
    face.lineStyle();
    face.beginFill(kCoral);
    face.drawRoundRect(2, 2, w - 4, h - 10, 28);
    face.endFill();
    errBtn->setX(100);
    errBtn->setY(textF->y() + textF->height());
    errBtn->setVisible(true);
    errLastFunc = std::move(action);
  } else {
    errBtn->setVisible(false);
  }

  mc->setVisible(true);
  if (main) main->addChild(mc);
}

void OneSQL::hidePopup() {
  errLastFunc = nullptr;
  errMessage_.clear();
  mc->setVisible(false);
  if (mc->parent()) mc->parent()->removeChild(mc.get());
}

void OneSQL::onFrame() {
  Main* main = Main::getInstance();
  if (!main || !mc->visible() || main->chudanFlg == 1) return;
  if (mc->parent() != main) main->addChild(mc);
  if (main->getChildAt(main->numChildren() - 1) != mc.get()) main->raiseToTop(mc.get());
}
