// Picture and photo files in a real app-storage folder (a temporary one): what is written, the
// save lists, the flushes, and names that try to leave the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/MemoryStore.h"
#include "framework/Main.h"
#include "framework/Sutility.h"
#include "framework/Tutility.h"
#include "runtime/core/Trace.h"
#include "runtime/display/Sprite.h"
#include "runtime/platform/Directories.h"
#include "runtime/render/PngCodec.h"
#include "runtime/render/Renderer.h"
#include "runtime/testing/TempDir.h"
#include "savedata/MyFile.h"

namespace {

class SavedPicturesTest : public ::testing::Test {
 protected:
  SavedPicturesTest() {
    rt::Renderer::get();
    rt::Directories::setAppStorage(storage.path());
    app.so = store;
  }
  ~SavedPicturesTest() override { rt::Directories::resetToDefaults(); }

  // The picture a file holds: one AMF3 byte array of PNG data.
  std::unique_ptr<rt::BitmapData> pictureIn(const std::string& name) {
    auto value = MyFile(name).read();
    if (!value || !value->isBytes()) return nullptr;
    return rt::PngCodec::decode(value->bytes()->data);
  }
  std::size_t filesInStorage() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(storage.path()),
                                                  std::filesystem::directory_iterator()));
  }

  rt::testkit::TempDir storage;
  rt::testkit::TempDir elsewhere;
  Main app;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
};

TEST_F(SavedPicturesTest, SavingWritesThePngAsAnObjectFileAndRecordsTheNumber) {
  rt::BitmapData picture(6, 4, true, 0xFF2EA8D8);
  picture.setPixel32(5, 3, 0xFFFF7A6B);
  EXPECT_TRUE(Tutility::bitmapDataSave(app, picture, 3));

  const std::filesystem::path file = storage / "kumipa2_3.png";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_NE(std::filesystem::file_size(file), 0u);
  const auto back = pictureIn("kumipa2_3.png");
  ASSERT_TRUE(back) << "the file holds one byte array of PNG data";
  EXPECT_EQ(back->width(), 6);
  EXPECT_EQ(back->getPixel32(0, 0), 0xFF2EA8D8u);
  EXPECT_EQ(back->getPixel32(5, 3), 0xFFFF7A6Bu);

  const rt::Value list = store->saved->get("stageBitmapDataNo");
  ASSERT_TRUE(list.isArray()) << "made when missing, and flushed";
  EXPECT_EQ(list[3].toInt(), 3);
  EXPECT_FALSE(list.array()->has(0));
  EXPECT_EQ(store->flushCount, 1);

  // A second save of the same number replaces the file.
  rt::BitmapData other(2, 2, true, 0xFF4CB05A);
  EXPECT_TRUE(Tutility::bitmapDataSave(app, other, 3));
  EXPECT_EQ(pictureIn("kumipa2_3.png")->width(), 2);
}

TEST_F(SavedPicturesTest, DeletingRemovesTheFileAndClosesTheGapInTheAlbum) {
  rt::BitmapData picture(2, 2);
  ASSERT_TRUE(Tutility::bitmapDataSave(app, picture, 1));
  store->data->set("album_maisu", rt::Array::make({"a", "b", "c", "d"}));
  const int flushes = store->flushCount;

  Tutility::bitmapDataDelete(app, 1);
  EXPECT_FALSE(std::filesystem::exists(storage / "kumipa2_1.png"));
  const rt::Value album = store->saved->get("album_maisu");
  ASSERT_EQ(album.array()->length(), 3u);
  EXPECT_EQ(album[0].text(), "a");
  EXPECT_EQ(album[1].text(), "c");
  EXPECT_EQ(album[2].text(), "d");
  EXPECT_EQ(store->flushCount, flushes + 1);

  // A number without a file: nothing is deleted and the save map stays as it is.
  Tutility::bitmapDataDelete(app, 2);
  EXPECT_EQ(store->data->get("album_maisu").array()->length(), 3u);
  EXPECT_EQ(store->flushCount, flushes + 1);
}

TEST_F(SavedPicturesTest, APhotoCentresTheRegionOnBlack) {
  // A 20 x 20 coral square at (100, 100); the photo is 40 x 40 around (110, 110).
  auto clip = std::make_shared<rt::Sprite>();
  clip->graphics()->beginFill(0xFF7A6B);
  clip->graphics()->drawRect(100, 100, 20, 20);
  clip->graphics()->endFill();
  ASSERT_TRUE(Sutility::toru_camera(*clip, 110, 110, 40, 40, "photo_1.png"));
  const auto photo = pictureIn("photo_1.png");
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width(), 40);
  EXPECT_EQ(photo->getPixel32(20, 20), 0xFFFF7A6Bu);
  EXPECT_EQ(photo->getPixel32(10, 10), 0xFFFF7A6Bu);
  EXPECT_EQ(photo->getPixel32(9, 9), 0xFF000000u);
  EXPECT_EQ(photo->getPixel32(30, 30), 0xFF000000u);
}

TEST_F(SavedPicturesTest, NamesThatWouldLeaveTheAppStorageAreRefused) {
  auto clip = std::make_shared<rt::Sprite>();
  const std::string outside = (elsewhere / "stolen.png").string();
  const std::string names[] = {outside, "../stolen.png", "photos/../../stolen.png", "..", "..\\stolen.png", ""};
  for (const auto& name : names) {
    rt::TraceCapture trace;
    EXPECT_FALSE(Sutility::toru_camera(*clip, 0, 0, 4, 4, name)) << name;
    EXPECT_TRUE(trace.contains("[Sutility] <ERROR> toru_camera()")) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_FALSE(std::filesystem::exists(storage.path().parent_path() / "stolen.png"));
  EXPECT_EQ(filesInStorage(), 0u);

  // The picture files' names come from the store's prefix: a prefix with a path in it is refused too.
  app.appPrefix = "../" + elsewhere.path().filename().string() + "/x";
  rt::TraceCapture trace;
  rt::BitmapData picture(2, 2);
  EXPECT_FALSE(Tutility::bitmapDataSave(app, picture, 1));
  EXPECT_TRUE(trace.contains("[Tutility] <ERROR> bitmapDataSave()"));
  Tutility::bitmapDataDelete(app, 1);
  EXPECT_TRUE(trace.contains("[Tutility] <ERROR> bitmapDataDelete()"));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  EXPECT_FALSE(store->data->has("stageBitmapDataNo")) << "nothing recorded for a refused file";
  EXPECT_EQ(store->flushCount, 0);
}

TEST_F(SavedPicturesTest, AFailedWriteAnswersFalseInsteadOfThrowing) {
  // A folder where the picture file should go: the write cannot replace it.
  std::filesystem::create_directories(storage / "kumipa2_4.png" / "inside");
  rt::TraceCapture trace;
  rt::BitmapData picture(2, 2);
  EXPECT_FALSE(Tutility::bitmapDataSave(app, picture, 4));
  EXPECT_TRUE(trace.contains("[Tutility] <ERROR> bitmapDataSave() @ kumipa2_4.png"));
  EXPECT_FALSE(store->data->has("stageBitmapDataNo")) << "a picture that was not kept is not listed";
  EXPECT_EQ(store->flushCount, 0);
}

}  // namespace
