// Sutility's display-tree, colour, bitmap and photo functions.
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "framework/ColorTint.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/PictureFileName.h"
#include "framework/PixelSize.h"
#include "framework/Sutility.h"
#include "framework/quillkit/Log.h"
#include "runtime/platform/FileError.h"
#include "runtime/render/PngCodec.h"
#include "runtime/render/Renderer.h"
#include "savedata/MyFile.h"
#include "services/MyShare.h"

namespace {

constexpr const char* kTag = "Sutility";

// Visits the clips below clip, depth first, a clip before its own children; anything that is not
// a clip ends the walk there.
template <class Fn>
void eachClipBelow(rt::DisplayObjectContainer& clip, Fn&& fn) {
  // The callable runs before the descent, so the walk goes through the children mc has once fn has
  // returned. fn is handed down by reference, which lets one callable serve the whole tree.
  clip.forEachChild([&fn](rt::DisplayObject& child) {
    if (auto* mc = dynamic_cast<rt::MovieClip*>(&child)) {
      fn(*mc);
      eachClipBelow(*mc, fn);
    }
  });
}

}  // namespace

void Sutility::childStop(rt::DisplayObjectContainer& clip) {
  eachClipBelow(clip, [](rt::MovieClip& mc) { mc.stop(); });
}

void Sutility::childStart(rt::DisplayObjectContainer& clip) {
  // Not a resume: a clip that childStop halted on frame 10 jumps back to frame 2 and plays from
  // there.
  eachClipBelow(clip, [](rt::MovieClip& mc) { mc.gotoAndPlay(2); });
}

void Sutility::getNokoriObj(const rt::DisplayObjectContainer* clip) {
  // Kept for the debugger: visits the children from the top down and looks at nothing.
  if (clip == nullptr) return;
  for (int i = clip->numChildren() - 1; i >= 0; --i) (void)clip->getChildAt(i);
}

bool Sutility::changeColor(rt::DisplayObject& clip, std::string_view colorName, double amount) {
  // The keys are views of string literals, so they stay valid for the whole run. A name must match
  // its key byte for byte.
  static const std::array<std::pair<std::string_view, std::uint32_t>, 7> kColors{{
      {"黒", 0x000000},
      {"赤", 0xFF0000},
      {"青", 0x0000FF},
      {"黄", 0xFFFF00},
      {"緑", 0x008000},
      {"紫", 0x800080},
      {"茶", 0xA52A2A},
  }};
  for (const auto& [name, rgb] : kColors) {
    if (name != colorName) continue;
    // amount goes to colorTint as given; no range is checked here.
    clip.setColorTransform(colorTint(rgb, amount));
    return true;
  }
  return false;
}

std::shared_ptr<rt::BitmapData> Sutility::grayscale_filter(const rt::BitmapData* bmp) {
  if (bmp == nullptr) throw std::invalid_argument("grayscale_filter() @ no picture");
  return std::shared_ptr<rt::BitmapData>(bmp->greyCopy());
}

std::shared_ptr<rt::BitmapData> Sutility::threshold_filter(const rt::BitmapData& bmp) {
  // Starting from opaque black means the loop only has to write the white pixels.
  auto out = std::make_shared<rt::BitmapData>(bmp.width(), bmp.height(), true, 0xFF000000);
  for (int y = 0; y < bmp.height(); ++y) {
    for (int x = 0; x < bmp.width(); ++x) {
      // The mask keeps the lowest byte, blue. Red, green and alpha play no part: 0xFFFF0000 (pure
      // red) turns white, while 0xFF000001 stays black.
      if ((bmp.getPixel32(x, y) & 0xFF) == 0) out->setPixel32(x, y, 0xFFFFFFFF);
    }
  }
  return out;
}

std::vector<std::shared_ptr<rt::Bitmap>> Sutility::getSliceBmpList(const rt::BitmapData& bmp, std::int32_t columns,
                                                                   std::int32_t rows) {
  std::vector<std::shared_ptr<rt::Bitmap>> tiles;
  // Returning early also keeps zero out of the divisions and negative counts out of the size_t
  // casts below.
  if (columns <= 0 || rows <= 0) return tiles;
  // Integer division gives every tile the same size, and a remainder belongs to no tile: a width
  // of 100 in 3 columns gives tiles 33 wide, covering 99 pixels.
  const int w = bmp.width() / columns;
  const int h = bmp.height() / rows;
  tiles.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  // The tile at row r and column c lands at index r * columns + c: with 4 columns, row 1, column 2
  // is index 6.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      auto piece = std::make_shared<rt::BitmapData>(w, h, true, 0x00000000);
      piece->copyPixels(bmp, rt::PixelRect{c * w, r * h, w, h}, 0, 0);
      auto tile = std::make_shared<rt::Bitmap>(std::move(piece), true);
      tile->setX(c * w);
      tile->setY(r * h);
      tiles.push_back(std::move(tile));
    }
  }
  return tiles;
}

bool Sutility::toru_camera(const rt::DisplayObject& clip, double x, double y, double width, double height,
                           std::string_view fileName) {
  // Checked before anything is drawn or opened, so a refused name leaves the storage untouched.
  if (!PictureFileName::staysInAppStorage(fileName)) {
    Log::logError(kTag, "toru_camera() @ refused a file name outside the app storage: " + std::string(fileName));
    return false;
  }
  auto photo = std::make_unique<rt::BitmapData>(pixelSize(width), pixelSize(height), false, 0xFF000000);
  // The shift brings (x, y) to the middle of the photo, cut toward zero to whole pixels: width 101
  // and x 20 give 30.5, so 30.
  const double dx = std::trunc(width / 2 - x);
  const double dy = std::trunc(height / 2 - y);
  rt::Renderer::get().draw(*photo, clip, rt::Matrix::translation(dx, dy));
  auto png = std::make_shared<rt::ByteArray>();
  png->data = rt::PngCodec::encode(*photo);
  // The raw pixels are freed once the PNG exists, so they aren't held in memory during the write.
  photo.reset();
  MyFile file{fileName};
  try {
    file.write_new(rt::Value(png));
  } catch (const rt::FileError& e) {
    Log::logError(kTag, "toru_camera() @ " + std::string(fileName) + ": " + e.what());
  }
  return file.exists();
}

std::shared_ptr<rt::BitmapData> Sutility::sharePicture(const rt::DisplayObject& clip, double width, double height) {
  auto photo = std::make_shared<rt::BitmapData>(pixelSize(width), pixelSize(height), false, 0xFFFFFFFF);
  // Measured from the finished bitmap, so the clip rectangle matches the size pixelSize produced
  // even where that differs from width and height.
  const rt::Rectangle clipRect{0, 0, static_cast<double>(photo->width()), static_cast<double>(photo->height())};
  // Unlike in toru_camera the shift keeps its fraction: a width of 101 moves the clip by 50.5.
  rt::Renderer::get().draw(*photo, clip, rt::Matrix::translation(width / 2, height / 2), nullptr, &clipRect, true);
  return photo;
}

void Sutility::tw_photo(const rt::DisplayObject& clip, const std::string& message, double width, double height) {
  Main* main = Main::getInstance();
  // Borrowed pointer, null when the application object, its mainShori or the share service is
  // absent.
  MyShare* share = main && main->mainShori ? main->mainShori->share.get() : nullptr;
  if (!share) {
    Log::logWarning(kTag, "tw_photo() @ 共有サービスがありません。");
    return;
  }
  // The picture is rendered only here, once a service is known to exist to receive it.
  share->_send_for_image(message + " \r#" + main->appName, sharePicture(clip, width, height));
}
