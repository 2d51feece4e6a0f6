// MyUtil's screen positions, lightness and plain captures.
#include "framework/MyUtil.h"
#include "framework/PixelSize.h"
#include "runtime/render/Renderer.h"

rt::Point MyUtil::getGlobalPoint(const rt::DisplayObject& obj) { return obj.localToGlobal({0, 0}); }

// Each colour channel v becomes v * multiplier + offset, moving toward black for a negative meido
// and toward white for a positive one. With 0.5 a channel of 100 becomes 50 + 127.5 = 177.5; with
// -0.5 it becomes 50.
rt::ColorTransform MyUtil::lightness(double meido, double alpha) {
  rt::ColorTransform ct;
  if (meido < 0) {
    ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 + meido;
  } else {
    ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 - meido;
    ct.redOffset = ct.greenOffset = ct.blueOffset = 255 * meido;
  }
  ct.alphaMultiplier = alpha;
  return ct;
}

// lightness fills in the alpha multiplier too, so the clip's current alpha is handed in to carry
// its transparency over.
void MyUtil::meidoChange(rt::DisplayObject& clip, double meido) { clip.setColorTransform(lightness(meido, clip.alpha())); }

std::shared_ptr<rt::BitmapData> MyUtil::clipToBitmapData(const rt::DisplayObject& clip, double x, double y,
                                                         double width, double height, double scale) {
  auto bmp = std::make_shared<rt::BitmapData>(pixelSize(width * scale), pixelSize(height * scale), false, 0xFF000000);
  // The translation applies after the scaling, so it is scaled as well: with x 10 and scale 2, the
  // point at 10 lands on 20 - 20 = 0.
  rt::Renderer::get().draw(*bmp, clip, rt::Matrix{scale, 0, 0, scale, -x * scale, -y * scale});
  return bmp;
}

std::shared_ptr<rt::BitmapData> MyUtil::createReSizeBitmapData(const rt::BitmapData& bmp, double scale) {
  auto out = std::make_shared<rt::BitmapData>(pixelSize(bmp.width() * scale), pixelSize(bmp.height() * scale), true,
                                              0x00000000);
  rt::Renderer::get().draw(*out, bmp, rt::Matrix{scale, 0, 0, scale, 0, 0});
  return out;
}
