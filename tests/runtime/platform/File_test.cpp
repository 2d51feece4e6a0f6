/*
 * Exercises files and streams on a real temporary folder: path rules of the storage roots, copying
 * and deleting, typed reads and writes, and the error each failure raises. Most failures go
 * through one helper that runs an operation and hands back the kind and error number of the
 * FileError it raised. Streams are read in the order they were written, and one stream object is
 * opened again after each close. Some cases lean on the system itself, with device files,
 * permission bits and a child process that gives up root.
 */
#include "runtime/platform/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "runtime/core/Amf3.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/FileStream.h"

namespace rt {
namespace {

class FileTest : public PlatformTest {
 protected:
  // The kind of FileError that `op` raises; fails the test when it raises none.
  static FileErrorKind kindOf(const std::function<void()>& op, int* err = nullptr) {
    // Only FileError is caught; an exception of another type passes through and fails the test by
    // itself.
    try {
      op();
    } catch (const FileError& e) {
      // Written only when an error was caught, so after a call that raised nothing the caller's
      // variable still holds its earlier value.
      if (err) *err = e.errorNumber();
      return e.kind();
    }
    // ADD_FAILURE does not leave the function, so a kind must still be returned; the test fails
    // even if the caller expected Other.
    ADD_FAILURE() << "no FileError raised";
    return FileErrorKind::Other;
  }

  // Builds a new map at each call, so a value read back is compared with an equal map and not with
  // the same object. It mixes whole and fractional numbers, non-ASCII text, a nested list and a
  // flag.
  static ObjectPtr sampleMap() {
    auto arr = Array::make({1, 2.5, "三"});
    return Object::make({{"savelastIterator", 7}, {"name", "クミパ"}, {"list", arr}, {"flag", true}});
  }
};

TEST_F(FileTest, QueriesCopyAndDeleteInTheThreeRoots) {
  const File saved = File::appStorage("kumipa2_prim");
  EXPECT_EQ(saved.parent().path(), tmp.path() / "storage");
  // The fixture sets the storage folder without creating it, so this also asks about a file whose
  // folder is missing.
  EXPECT_FALSE(saved.exists());

  writeFile(saved.path(), "12345");
  ASSERT_TRUE(saved.exists());
  EXPECT_EQ(saved.size(), 5u);
  // Both sides are in milliseconds, which allows the clock and the file date to differ by a
  // minute.
  EXPECT_NEAR(saved.modificationDate().ms, wallTime(), 60'000);
  EXPECT_GT(saved.spaceAvailable(), 0);
  EXPECT_GT(File::appStorage("not/yet/there").spaceAvailable(), 0);  // measured on the nearest folder

  const File copy = File::user("copy.bin");
  saved.copyTo(copy);
  EXPECT_EQ(readFile(copy.path()), "12345");
  EXPECT_EQ(kindOf([&] { saved.copyTo(copy); }), FileErrorKind::Write);  // no silent overwrite
  writeFile(saved.path(), "abc");
  saved.copyTo(copy, true);
  EXPECT_EQ(readFile(copy.path()), "abc");

  copy.deleteFile();
  EXPECT_FALSE(copy.exists());
  int err = 0;
  // The same missing file gives two kinds: deleting it counts as a failed write, asking for its
  // size as a failed read. The error number is ENOENT both times.
  EXPECT_EQ(kindOf([&] { copy.deleteFile(); }, &err), FileErrorKind::Write);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(kindOf([&] { (void)copy.size(); }, &err), FileErrorKind::Io);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(kindOf([&] { (void)copy.modificationDate(); }), FileErrorKind::Io);

  EXPECT_EQ(File::install("textfile/stage.txt").path(), tmp.path() / "install" / "textfile" / "stage.txt");
}

TEST_F(FileTest, NamesThatClimbOutOfTheirRootAreRefused) {
  // "a/../../b" enters one folder and leaves two, so it ends one level above the root although it
  // does not begin with dots.
  for (const char* name : {"../x", "/etc/passwd", "a/../../b", ".."}) {
    EXPECT_THROW(File::appStorage(name), std::invalid_argument) << name;
  }
  // Two dots inside a longer name are no step upwards.
  EXPECT_NO_THROW(File::appStorage("a/b..c"));
}

TEST_F(FileTest, StreamRoundTripsValuesIntegersBytesAndText) {
  const File f = File::appStorage("mixed");
  {
    FileStream s;
    s.open(f, FileMode::Write);
    s.writeObject(Value(sampleMap()));
    s.writeInt(-2);
    s.writeInt(1);
    s.writeBytes(std::vector<std::uint8_t>{0, 255, 7});
    s.writeUTFBytes("クミパ");
    s.close();
  }
  FileStream s;
  s.open(f, FileMode::Read);
  EXPECT_TRUE(deepEquals(s.readObject(), Value(sampleMap())));
  EXPECT_EQ(s.readInt(), -2);
  EXPECT_EQ(s.readInt(), 1);
  EXPECT_EQ(s.readBytes(3), (std::vector<std::uint8_t>{0, 255, 7}));
  // The count is in bytes, not characters: three kana of three UTF-8 bytes each leave 9.
  EXPECT_EQ(s.bytesAvailable(), std::string("クミパ").size());
  EXPECT_EQ(s.readUTFBytes(s.bytesAvailable()), "クミパ");
  EXPECT_EQ(s.bytesAvailable(), 0u);
  s.close();

  // The marker file of the save store: exactly the four bytes 00 00 00 01.
  const File marker = File::appStorage("kumipa2_master");
  FileStream m;
  m.open(marker, FileMode::Write);
  m.writeInt(1);
  m.close();
  // The length is spelled out because the literal starts with a zero byte, at which a plain C
  // string would end.
  EXPECT_EQ(readFile(marker.path()), std::string("\0\0\0\1", 4));
}

TEST_F(FileTest, AppendAddsValuesAfterWhatTheFileHolds) {
  const File f = File::appStorage("pictures/obj1");
  f.parent().createDirectory();
  FileStream s;
  s.open(f, FileMode::Append);  // created when missing
  s.writeObject("first");
  s.close();
  s.open(f, FileMode::Append);
  s.writeObject(2);
  s.close();
  s.open(f, FileMode::Append);
  s.writeObject(Value(Object::make({{"k", 3}})));
  s.close();

  s.open(f, FileMode::Read);
  EXPECT_EQ(s.readObject().toText(), "first");
  EXPECT_EQ(s.readObject().toInt(), 2);
  EXPECT_EQ(s.readObject()["k"].toInt(), 3);
  // Reading on past the third value gives EndOfFile, which tells a reader that the file holds no
  // more values.
  EXPECT_EQ(kindOf([&] { s.readObject(); }), FileErrorKind::EndOfFile);
  s.close();

  s.open(f, FileMode::Write);  // emptied
  s.writeObject("only");
  s.close();
  s.open(f, FileMode::Read);
  EXPECT_EQ(s.readObject().toText(), "only");
  EXPECT_EQ(s.bytesAvailable(), 0u);
}

TEST_F(FileTest, ReadErrorsNameTheirKind) {
  const std::vector<std::uint8_t> whole = amf3Encode(Value(sampleMap()));
  // Guards the table below: cutting in half and dropping the last byte must leave something that
  // is still part of a map.
  ASSERT_GT(whole.size(), 10u);
  auto bytesOf = [](const std::vector<std::uint8_t>& b, std::size_t n) { return std::string(b.begin(), b.begin() + n); };
  struct Case {
    const char* what;
    std::string content;
    FileErrorKind kind;
  };
  // Content that merely stops too early is EndOfFile, at whatever point it was cut; bytes that are
  // there but make no sense are Other.
  const std::vector<Case> cases = {
      {"empty file", "", FileErrorKind::EndOfFile},
      {"only the marker of a map", bytesOf(whole, 1), FileErrorKind::EndOfFile},
      {"cut in half", bytesOf(whole, whole.size() / 2), FileErrorKind::EndOfFile},
      {"last byte missing", bytesOf(whole, whole.size() - 1), FileErrorKind::EndOfFile},
      {"unknown type marker", std::string("\x7F\x01\x02", 3), FileErrorKind::Other},
      {"reference to nothing", std::string("\x0A\x08", 2), FileErrorKind::Other},
  };
  for (const auto& c : cases) {
    const File f = File::appStorage("case");
    writeFile(f.path(), c.content);
    FileStream s;
    s.open(f, FileMode::Read);
    EXPECT_EQ(kindOf([&] { s.readObject(); }), c.kind) << c.what;
  }

  const File shortInt = File::appStorage("short");
  writeFile(shortInt.path(), "ab");
  FileStream s;
  s.open(shortInt, FileMode::Read);
  // An integer takes four bytes and the file has two.
  EXPECT_EQ(kindOf([&] { s.readInt(); }), FileErrorKind::EndOfFile);
  s.close();

  // A value without end (a link to a device): refused after the cap, at once, saying why; the
  // reader, who knows what the file is for, writes the line.
  const File endless = File::appStorage("endless");
  std::filesystem::create_symlink("/dev/zero", endless.path());
  {
    TraceCapture capture;
    const auto start = std::chrono::steady_clock::now();
    s.open(endless, FileMode::Read);
    std::string why;
    // Caught by hand because kindOf() passes on only the kind and the number, and the message is
    // checked here too.
    try {
      s.readObject();
      ADD_FAILURE() << "an endless file was read as a value";
    } catch (const FileError& e) {
      EXPECT_EQ(e.kind(), FileErrorKind::Other);
      why = e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(why.find("endless holds more than 16 MB"), std::string::npos) << why;
    EXPECT_TRUE(capture.lines().empty());
    s.close();
  }

  int err = 0;
  EXPECT_EQ(kindOf([&] { s.open(File::appStorage("missing"), FileMode::Read); }, &err), FileErrorKind::Io);
  EXPECT_EQ(err, ENOENT);
  // Linux lets a folder be opened for reading and fails only the first read with EISDIR, yet the
  // error must already come out of open().
  EXPECT_EQ(kindOf([&] { s.open(File(tmp.path()), FileMode::Read); }, &err), FileErrorKind::Io);  // a folder
  EXPECT_EQ(err, EISDIR);
}

TEST_F(FileTest, WritesWhereNothingCanBeWrittenAreWriteErrors) {
  int err = 0;
  FileStream s;
  // A path below a regular file: no folder can ever be made there, not even by root.
  writeFile(tmp.path() / "plain", "x");
  EXPECT_EQ(kindOf([&] { s.open(File(tmp.path() / "plain" / "kumipa2_prim"), FileMode::Write); }, &err),
            FileErrorKind::Write);
  EXPECT_EQ(err, ENOTDIR);
  EXPECT_EQ(kindOf([&] { s.open(File(tmp.path() / "plain" / "obj"), FileMode::Append); }), FileErrorKind::Write);

  // A full disk answers the write itself.
  s.open(File("/dev/full"), FileMode::Write);
  // The device accepts the open and refuses the data, so the error has to come from writeObject()
  // itself and not wait in a buffer until close().
  EXPECT_EQ(kindOf([&] { s.writeObject(Value(sampleMap())); }, &err), FileErrorKind::Write);
  EXPECT_EQ(err, ENOSPC);
  // Outside kindOf(), so closing after a failed write must not raise an error of its own.
  s.close();

  // A map that holds itself has no stored form.
  auto cyclic = Object::make();
  cyclic->set("self", Value(cyclic));
  s.open(File::appStorage("cyclic"), FileMode::Write);
  EXPECT_EQ(kindOf([&] { s.writeObject(Value(cyclic)); }), FileErrorKind::Write);
  s.close();
  cyclic->clear();  // break the cycle, or the map would never be freed
}

TEST_F(FileTest, ReadOnlyFolderRefusesNewFiles) {
  const auto dir = tmp.path() / "locked";
  std::filesystem::create_directories(dir);
  // Lies outside the locked folder, so only the target of the copy can be refused.
  writeFile(tmp.path() / "source", "x");
  ::chmod(dir.c_str(), 0555);
  // The checks; answers 0 when each failed as a write error for want of permission.
  auto check = [&]() -> int {
    int err = 0;
    FileStream s;
    // Each check has its own number because the child can hand back nothing but an exit status; a
    // failure recorded by kindOf() there stays in the child's memory.
    if (kindOf([&] { s.open(File(dir / "kumipa2_prim"), FileMode::Write); }, &err) != FileErrorKind::Write) return 1;
    if (err != EACCES) return 2;
    if (kindOf([&] { File(tmp.path() / "source").copyTo(File(dir / "copy")); }) != FileErrorKind::Write) return 3;
    return 0;
  };
  if (!runningAsRoot()) {
    EXPECT_EQ(check(), 0);
    return;
  }
  // Permission bits do not stop root: run the checks in a child that has given up root.
  ::chmod(tmp.path().c_str(), 0755);
  // The temporary folder was opened to other users just before, since the child must pass through
  // it after the change of user.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group goes first, as a process that has given up root may no longer change it. Code 100
    // stands apart from the check numbers 1 to 3, and _exit() keeps the child from running the
    // parent's cleanup.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status to read.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "root cannot drop to an unprivileged user here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "check number that failed";
}

}  // namespace
}  // namespace rt
