#include "adverts/MaxStubText.h"

#include <string>

#include "runtime/display/TextField.h"
#include "runtime/platform/DeviceInfo.h"

namespace MaxStubText {

std::shared_ptr<rt::TextField> label(std::string_view text, double size, std::uint32_t color, double x,
                                     double width) {
  auto t = std::make_shared<rt::TextField>();
  rt::TextFormat f;
  // The fonts the advert SDK's own test views use; where they are missing the renderer falls back
  // to the game's Japanese font.
  f.font = rt::DeviceInfo::manufacturer().find("Windows") != std::string::npos ? "游ゴシック" : "游ゴシック体";
  f.size = size;
  f.color = color;
  f.align = rt::TextAlign::Center;
  t->setFormat(f);
  t->setText(text);
  t->setSelectable(false);
  t->setMouseEnabled(false);
  t->setX(x);
  t->setWidth(width);
  t->setHeight(size * 1.4 + 4);
  return t;
}

}  // namespace MaxStubText
