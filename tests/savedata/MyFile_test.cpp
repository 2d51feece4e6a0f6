// Object files in the app storage: whole writes, appends, reading the first value, deletion, and
// names that would leave the folder.
#include "savedata/MyFile.h"

#include <gtest/gtest.h>

#include "FileStoreFixture.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/FileError.h"

namespace {

TEST(MyFile, ReadAnswersTheFirstValueWritten) {
  StoreFolder f;
  // The name holds a subfolder that does not exist yet, so the checks below cover a missing folder
  // as well as a missing file.
  MyFile file("album/pic_1.dat");
  EXPECT_FALSE(file.exists()) << "the constructor touches nothing";
  EXPECT_FALSE(file.read().has_value()) << "a missing file reads as none";
  file._delete();  // nothing to delete: nothing happens

  fs::create_directories(f.path() / "album");
  file.write_new(rt::Value(rt::Array::make({1, "二", 3.5})));
  // Both appends put values behind the array, and read() must still answer the array: it decodes
  // one value from the start and ignores what follows.
  file.write_append(rt::Value("later"));
  file.write_append(rt::Value(7));
  auto first = file.read();
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(deepEquals(*first, rt::Value(rt::Array::make({1, "二", 3.5}))));

  // The replaced file held three values. Its bytes are compared because read() would answer the
  // same even if the old ones remained behind the new one.
  file.write_new(rt::Value(rt::Object::make({{"only", true}})));
  EXPECT_EQ(StoreFolder::bytes(f.path() / "album/pic_1.dat"), rt::amf3Encode(rt::Value(rt::Object::make({{"only", true}}))))
      << "write_new leaves exactly one value";
  file._delete();
  EXPECT_FALSE(file.exists());
}

TEST(MyFile, AppendingToAMissingFileCreatesItWithOneValue) {
  StoreFolder f;
  MyFile file("kumipa2_log.dat");
  file.write_append(rt::Value(5));
  EXPECT_EQ(StoreFolder::bytes(f.path() / "kumipa2_log.dat"), rt::amf3Encode(rt::Value(5)));
}

TEST(MyFile, PictureBytesAreStoredAsAByteArrayValue) {
  StoreFolder f;
  auto png = std::make_shared<rt::ByteArray>();
  // Zero bytes and a CR LF pair are included, so any handling as text would change the length or
  // the content.
  png->data = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  MyFile file("kumipa2_1.png");
  file.write_new(rt::Value(png));
  const auto bytes = StoreFolder::bytes(f.path() / "kumipa2_1.png");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], 0x0C) << "the AMF3 byte-array marker, not the PNG signature";
  auto back = file.read();
  ASSERT_TRUE(back && back->isBytes());
  EXPECT_EQ(back->bytes()->data, png->data);
}

TEST(MyFile, AReplacementCutShortLeavesTheOldFile) {
  StoreFolder f;
  MyFile file("kumipa2_2.png");
  file.write_new(rt::Value("old picture"));
  auto loop = rt::Object::make();
  // An object that contains itself makes write_new throw, which stops the replacement while the
  // old picture is still stored.
  loop->set("self", rt::Value(loop));
  EXPECT_THROW(file.write_new(rt::Value(loop)), rt::FileError) << "errors reach the caller";
  EXPECT_EQ(file.read()->text(), "old picture");
  EXPECT_EQ(f.files(), std::set<std::string>{"kumipa2_2.png"}) << "no temporary file left behind";
  // Undoes the self-reference, so that the object does not keep itself alive after the test.
  loop->remove("self");
}

TEST(MyFile, ANameOutsideTheAppStorageIsRefused) {
  StoreFolder f;
  // The third name enters a folder and then climbs two levels, so looking for a leading ".." is
  // not enough to refuse it.
  for (const char* name : {"../escape.dat", "/etc/passwd", "album/../../escape.dat", ""}) {
    SCOPED_TRACE(name);
    // Must exist before the MyFile, because the refusal is traced by the constructor.
    rt::TraceCapture trace;
    MyFile file(name);
    EXPECT_TRUE(trace.contains("[MyFile] <ERROR> "));
    file.write_new(rt::Value(1));
    file.write_append(rt::Value(2));
    file._delete();
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(file.read().has_value());
    // One trace for each of the two writes is the minimum; the deletion may add another.
    EXPECT_GE(trace.count("nothing done"), 2u) << "a dropped write is never silent";
  }
  EXPECT_TRUE(f.files().empty());
  // Both climbing names resolve to this path, directly beside the storage folder.
  EXPECT_FALSE(fs::exists(f.path().parent_path() / "escape.dat"));
}

}  // namespace
