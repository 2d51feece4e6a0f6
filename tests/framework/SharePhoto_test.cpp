// Sharing a picture of a finished object: the picture tw_photo makes, and what reaches the share
// sheet (a stand-in on this desktop, which records what it was asked to share).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/LifecycleFixture.h"
#include "framework/Sutility.h"
#include "runtime/display/Shape.h"
#include "runtime/platform/ExtensionContext.h"
#include "runtime/platform/ExtensionRegistry.h"
#include "services/MyShare.h"

namespace {

struct Sheet : rt::ExtensionStandIn {
  static inline std::vector<std::string> texts;
  static inline std::vector<bool> withPicture;
  rt::Value call(std::string_view name, std::span<const rt::Value> args, rt::ExtensionContext&) override {
    if (name == "share") {
      texts.push_back(args[0].toText());
      withPicture.push_back(args.size() > 1 && args[1].toBoolean());
    }
    return {};
  }
};

// A 20 x 20 red square around the clip's origin.
std::shared_ptr<rt::Shape> redSquare() {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(0xFF0000);
  s->graphics().drawRect(-10, -10, 20, 20);
  s->graphics().endFill();
  return s;
}

TEST(SharePhoto, ThePictureIsWhiteWithTheClipsOriginAtItsCentre) {
  rt::Harness harness;
  auto square = redSquare();
  square->setX(500);  // the clip's own placement plays no part
  const auto picture = Sutility::sharePicture(*square, 100, 60);
  ASSERT_EQ(picture->width(), 100);
  ASSERT_EQ(picture->height(), 60);
  EXPECT_EQ(picture->getPixel32(50, 30), 0xFFFF0000u) << "the origin at the centre";
  EXPECT_EQ(picture->getPixel32(41, 21), 0xFFFF0000u);
  EXPECT_EQ(picture->getPixel32(2, 2), 0xFFFFFFFFu) << "opaque white around it";
  EXPECT_EQ(picture->getPixel32(99, 59), 0xFFFFFFFFu);
}

TEST(SharePhoto, TheMessageAndThePictureReachTheShareSheet) {
  Sheet::texts.clear();
  Sheet::withPicture.clear();
  rt::ExtensionRegistry::add(std::string(MyShare::EXTENSION_ID), [](std::string_view) { return std::make_unique<Sheet>(); },
                             "<extension><versionNumber>2.0.0</versionNumber></extension>");
  {
    spine::AppFolder folder;
    life::Game game;
    game.toSelect();
    auto square = redSquare();
    Sutility::tw_photo(*square, "できた！", 480, 420);
    ASSERT_EQ(Sheet::texts.size(), 1u);
    EXPECT_NE(Sheet::texts[0].find("できた！ \r#クミパ.ラグーン"), std::string::npos) << Sheet::texts[0];
    EXPECT_TRUE(Sheet::withPicture[0]);
  }
  rt::ExtensionRegistry::remove(MyShare::EXTENSION_ID);
}

}  // namespace
