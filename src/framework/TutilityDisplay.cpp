// Tutility's display-tree, colour, bitmap and picture-file functions.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "framework/ColorTint.h"
#include "framework/Main.h"
#include "framework/PictureFileName.h"
#include "framework/PixelSize.h"
#include "framework/Tutility.h"
#include "framework/quillkit/Log.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/TextField.h"
#include "runtime/platform/FileError.h"
#include "runtime/render/PngCodec.h"
#include "runtime/render/Renderer.h"
#include "savedata/MyFile.h"

namespace {

constexpr const char* kTag = "Tutility";

// Handles the container first, then its children, depth first. A container that is not a movie
// clip gets no play or stop itself but is still entered, so clips nested under plain sprites are
// reached too.
void walkClips(rt::DisplayObjectContainer& container, bool play) {
  if (auto* clip = dynamic_cast<rt::MovieClip*>(&container)) {
    if (play) clip->play();
    else clip->stop();
  }
  container.forEachChild([play](rt::DisplayObject& child) {
    if (auto* inner = dynamic_cast<rt::DisplayObjectContainer*>(&child)) walkClips(*inner, play);
  });
}

}  // namespace

void Tutility::toEnabled(rt::DisplayObjectContainer& clip, bool flg) {
  clip.setMouseEnabled(flg);
  clip.setMouseChildren(flg);
}

void Tutility::mcExceptAllMouseEnaChildFalse(rt::DisplayObjectContainer& clip,
                                             const std::vector<const rt::DisplayObject*>& keep) {
  clip.forEachChild([&keep](rt::DisplayObject& child) {
    if (auto* mc = dynamic_cast<rt::MovieClip*>(&child)) {
      // Entries are matched by address against the direct children, so listing a clip nested
      // deeper keeps nothing.
      const bool kept = std::find(keep.begin(), keep.end(), mc) != keep.end();
      mc->setMouseChildren(false);
      if (!kept) mc->setMouseEnabled(false);
    } else if (auto* field = dynamic_cast<rt::TextField*>(&child)) {
      field->setMouseEnabled(false);
    }
  });
}

void Tutility::_playAllClips(rt::DisplayObjectContainer& container) { walkClips(container, true); }

void Tutility::_stopAllClips(rt::DisplayObjectContainer& container) { walkClips(container, false); }

void Tutility::mcNextFrame(rt::MovieClip& clip) {
  // The test comes before the move, so a clip standing on its last frame wraps, and a clip with a
  // single frame stays on frame 1.
  if (clip.currentFrame() >= clip.totalFrames()) {
    clip.gotoAndStop(1);
  } else {
    clip.nextFrame();
  }
}

void Tutility::checkPlaying(const rt::DisplayObjectContainer* container) {
  // Kept for the debugger: it builds the description a breakpoint would show, and drops it.
  if (container == nullptr) return;
  std::string description;
  container->forEachChild([&description](rt::DisplayObject& child) {
    if (auto* clip = dynamic_cast<rt::MovieClip*>(&child); clip != nullptr && clip->isPlaying()) {
      description += clip->name() + ":" + std::to_string(clip->currentFrame()) + "\n";
    }
    if (auto* inner = dynamic_cast<rt::DisplayObjectContainer*>(&child)) checkPlaying(inner);
  });
}

void Tutility::garbageCollectChecker() {}

void Tutility::changeColor(rt::DisplayObject& clip, std::string_view colorCode, double amount) {
  std::string_view digits = colorCode;
  // The prefix has to go first because from_chars in base 16 does not accept "0x" or "#".
  // "0xA52A2A" is parsed as "A52A2A", which gives 10824234.
  if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
  else if (digits.starts_with("#")) digits.remove_prefix(1);
  std::uint32_t rgb = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), rgb, 16);
  // from_chars stops quietly at the first character it cannot use, so the end check is what
  // rejects "12G". The upper bound rejects values of more than 24 bits, such as "1000000".
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || rgb > 0xFFFFFF) {
    Log::logWarning(kTag, "changeColor() @ not a colour: \"" + std::string(colorCode) + "\"");
    return;
  }
  clip.setColorTransform(colorTint(rgb, amount));
}

std::shared_ptr<rt::BitmapData> Tutility::mcToBitmapData(const rt::DisplayObject& clip, double x, double y,
                                                         double width, double height, double scale) {
  auto bmp = std::make_shared<rt::BitmapData>(pixelSize(width * scale), pixelSize(height * scale), true, 0x00000000);
  // The offset is scaled too because the matrix scales before it shifts. With x = 10, width = 50
  // and scale = 2, the left edge lands at 20 - 20 = 0 and the right edge at 120 - 20 = 100, the
  // picture's full width.
  const rt::Matrix m{scale, 0, 0, scale, -x * scale, -y * scale};
  rt::Renderer::get().draw(*bmp, clip, m, nullptr, nullptr, true);
  return bmp;
}

std::shared_ptr<rt::BitmapData> Tutility::bitmapDataResize(const rt::BitmapData& bmp, double scale) {
  auto out = std::make_shared<rt::BitmapData>(pixelSize(bmp.width() * scale), pixelSize(bmp.height() * scale), true,
                                              0x00000000);
  rt::Renderer::get().draw(*out, bmp, rt::Matrix{scale, 0, 0, scale, 0, 0}, nullptr, nullptr, true);
  return out;
}

std::string Tutility::pictureFileName(const Main& main, std::int32_t no) {
  return main.appPrefix + "_" + std::to_string(no) + ".png";
}

bool Tutility::bitmapDataSave(Main& main, const rt::BitmapData& bmp, std::int32_t no) {
  const std::string fileName = pictureFileName(main, no);
  if (!PictureFileName::staysInAppStorage(fileName)) {
    Log::logError(kTag, "bitmapDataSave() @ refused a file name outside the app storage: " + fileName);
    return false;
  }
  // Must stay ahead of the list update, where a negative number cast to size_t would become a huge
  // index.
  if (no < 0) {
    Log::logError(kTag, "bitmapDataSave() @ no picture number " + std::to_string(no));
    return false;
  }
  auto png = std::make_shared<rt::ByteArray>();
  png->data = rt::PngCodec::encode(bmp);
  try {
    // The file is written before the list is touched, so a failed write returns without adding an
    // entry for a picture that was not stored.
    MyFile(fileName).write_new(rt::Value(png));
  } catch (const rt::FileError& e) {
    // A full disk must not take the game down from a tap handler: the picture is simply not kept,
    // and not listed either.
    Log::logError(kTag, "bitmapDataSave() @ " + fileName + ": " + e.what());
    return false;
  }
  // Without a store only the listing is skipped; the written file still counts as success.
  if (main.so) {
    rt::Value list = main.so->data->get("stageBitmapDataNo");
    if (!list.isArray()) {
      list = rt::Value(rt::Array::make());
      // The new list is put into the store before its entry is set, so the entry reaches the store
      // through the array that both refer to.
      main.so->data->set("stageBitmapDataNo", list);
    }
    // Index and value are the same number: saving picture 5 puts 5 at index 5, whatever was saved
    // before.
    list.array()->set(static_cast<std::size_t>(no), no);
    main.so->flush();
  }
  return true;
}

void Tutility::bitmapDataDelete(Main& main, std::int32_t no) {
  const std::string fileName = pictureFileName(main, no);
  if (!PictureFileName::staysInAppStorage(fileName)) {
    Log::logError(kTag, "bitmapDataDelete() @ refused a file name outside the app storage: " + fileName);
    return;
  }
  MyFile file(fileName);
  // A missing file ends the call here, leaving the save list as it was and the store unflushed.
  if (!file.exists()) return;
  try {
    // Deleted before the list changes, so an entry is not dropped while its file could not be
    // removed.
    file._delete();
  } catch (const rt::FileError& e) {
    Log::logError(kTag, "bitmapDataDelete() @ " + fileName + ": " + e.what());
    return;
  }
  if (!main.so) return;
  const rt::Value list = main.so->data->get("album_maisu");
  if (no >= 0 && list.isArray()) {
    rt::Array& a = *list.array();
    const std::size_t index = static_cast<std::size_t>(no);
    if (index < a.length()) {
      // As a splice: the entries behind the deleted one move down by one, holes included.
      for (std::size_t i = index; i + 1 < a.length(); ++i) {
        if (a.has(i + 1)) a.set(i, a.get(i + 1));
        else a.removeAt(i);
      }
      // Cannot wrap below zero: index < length() means there is at least one entry.
      a.setLength(a.length() - 1);
    }
  }
  // Reached even when the list had no such entry, since the file itself is gone by then.
  main.so->flush();
}
