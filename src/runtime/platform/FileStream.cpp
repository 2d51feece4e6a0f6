/*
 * Wraps one POSIX file descriptor and turns failed system calls into FileError through fail().
 * Reads go through readUpTo(), which returns less than asked only at the end of the file, so
 * readInt(), readBytes() and readObject() detect missing data by size alone. Writes go through
 * writeAll(). The descriptor, its mode and the name used in messages are shared by the methods;
 * open() must succeed before any read, write or seek.
 */
#include "runtime/platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/core/Amf3.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/Amf3Truncation.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/ReplaceFile.h"

namespace rt {

namespace {

// A nonzero `err` adds the system's text to the message and is kept as errorNumber(); with 0 the
// message ends after the name.
[[noreturn]] void fail(FileErrorKind kind, const std::string& what, const std::string& name, int err = 0) {
  std::string message = what + " " + name;
  if (err) message += std::string(": ") + std::strerror(err);
  throw FileError(kind, message, err);
}

}  // namespace

// An exception leaving a destructor would end the process, so a FileError from close() becomes a
// trace line here.
FileStream::~FileStream() {
  if (!isOpen()) return;
  try {
    close();
  } catch (const FileError& e) {
    trace(std::string("[runtime] <ERROR> file stream @ ") + e.what());
  }
}

void FileStream::open(const File& file, FileMode mode) {
  if (isOpen()) {
    try {
      close();
    } catch (const FileError&) {
    }
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileMode::Read: flags |= O_RDONLY; break;
    case FileMode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    // With O_APPEND the system puts each write at the end of the file, wherever setPosition()
    // moved to.
    case FileMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    // No O_TRUNC: existing content stays, and writing starts at offset 0, over the old bytes.
    case FileMode::Update: flags |= O_RDWR | O_CREAT; break;
  }
  name_ = file.nativePath();
  const int fd = ::open(name_.c_str(), flags, 0644);
  if (fd < 0) fail(mode == FileMode::Read ? FileErrorKind::Io : FileErrorKind::Write, "cannot open", name_, errno);
  struct stat st {};
  // The system lets a folder be opened read-only, so without this check the mistake would show
  // only at the first read.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail(mode == FileMode::Read ? FileErrorKind::Io : FileErrorKind::Write, "cannot open", name_, EISDIR);
  }
  // Set only after every check has passed, so a failed open() leaves the stream closed.
  fd_ = fd;
  mode_ = mode;
}

void FileStream::close() {
  if (!isOpen()) return;
  const int fd = fd_;
  // Cleared before anything can throw: after a failed close() the stream counts as closed, and the
  // destructor does not close the same descriptor twice.
  fd_ = -1;
  int err = 0;
  // A written file is made durable before it counts as closed: a full or failing disk often
  // reports only here.
  if (mode_ != FileMode::Read) err = syncDescriptor(fd);
  // A sync error is kept over a later close error. EINTR is not counted as a failure, and close is
  // not retried: Linux has released the descriptor by then, and its number may already belong to
  // another file.
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err) fail(FileErrorKind::Close, "cannot close", name_, err);
}

void FileStream::requireOpen(bool forWriting) const {
  if (!isOpen()) fail(forWriting ? FileErrorKind::Write : FileErrorKind::Io, "stream not open:", name_);
}

std::uint64_t FileStream::position() const {
  if (!isOpen()) return 0;
  const off_t p = ::lseek(fd_, 0, SEEK_CUR);
  return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

void FileStream::setPosition(std::uint64_t pos) {
  requireOpen(false);
  if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) fail(FileErrorKind::Io, "cannot seek in", name_, errno);
}

std::uint64_t FileStream::bytesAvailable() const {
  if (!isOpen()) return 0;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return 0;
  const std::uint64_t pos = position();
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // The position may lie past the end; with size 10 and position 12 the unsigned subtraction would
  // wrap, so the result is 0.
  return size > pos ? size - pos : 0;
}

std::vector<std::uint8_t> FileStream::readUpTo(std::size_t length) {
  requireOpen(false);
  std::vector<std::uint8_t> out(length);
  std::size_t got = 0;
  // One read may return fewer bytes than asked, so it repeats until `length` is reached or a read
  // returns 0, the end of the file. An interrupted read is simply tried again.
  while (got < length) {
    const ssize_t n = ::read(fd_, out.data() + got, length - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(FileErrorKind::Io, "cannot read", name_, errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

void FileStream::writeAll(const void* data, std::size_t size) {
  requireOpen(true);
  const auto* p = static_cast<const std::uint8_t*>(data);
  // A write may take only part of the data: if 6 of 10 bytes go out, the next round offers the
  // last 4. An error midway leaves the earlier bytes in the file.
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(FileErrorKind::Write, "cannot write", name_, errno);
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

Value FileStream::readObject() {
  requireOpen(false);
  const std::uint64_t start = position();
  // Read what is there, then hand the rest back: a file may hold several values one after another.
  std::vector<std::uint8_t> rest;
  for (;;) {
    auto chunk = readUpTo(64 * 1024);
    if (chunk.empty()) break;
    rest.insert(rest.end(), chunk.begin(), chunk.end());
    // Checked after each 64 KB chunk: 256 full chunks are exactly 16 MB and still pass, the next
    // one raises the error.
    if (rest.size() > kMaxValueBytes) {
      // Said by the reader's own line (it knows what the file was for), so not traced here.
      throw FileError(FileErrorKind::Other,
                      name_ + " holds more than " + std::to_string(kMaxValueBytes >> 20) + " MB; not read as a value");
    }
  }
  if (rest.empty()) fail(FileErrorKind::EndOfFile, "no value left in", name_);
  std::size_t consumed = 0;
  Value v;
  try {
    v = amf3Decode(rest, &consumed);
  } catch (const Amf3Error& e) {
    // After a failed decode the position stands behind everything read, so the next readObject()
    // does not meet the same bytes again.
    setPosition(start + rest.size());
    if (amf3NeedsMoreBytes(rest)) fail(FileErrorKind::EndOfFile, std::string("value cut short (") + e.what() + ") in", name_);
    fail(FileErrorKind::Other, std::string("not a value (") + e.what() + ") in", name_);
  }
  // With values of 10 and 20 bytes from offset 0, all 30 are read, `consumed` is 10, and the next
  // call starts at offset 10.
  setPosition(start + consumed);
  return v;
}

void FileStream::writeObject(const Value& v) {
  requireOpen(true);
  std::vector<std::uint8_t> bytes;
  try {
    // Encoded in full before the first byte is written, so a value that cannot be encoded leaves
    // the file as it was.
    bytes = amf3Encode(v);
  } catch (const Amf3Error& e) {
    fail(FileErrorKind::Write, std::string("value cannot be written (") + e.what() + ") to", name_);
  }
  writeAll(bytes.data(), bytes.size());
}

std::int32_t FileStream::readInt() {
  const auto b = readUpTo(4);
  if (b.size() < 4) fail(FileErrorKind::EndOfFile, "integer cut short in", name_);
  // Highest byte first: 00 00 01 02 gives 258, and FF FF FF FE gives -2 after the cast.
  const std::uint32_t u = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
  return static_cast<std::int32_t>(u);
}

void FileStream::writeInt(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const std::uint8_t b[4] = {std::uint8_t(u >> 24), std::uint8_t(u >> 16), std::uint8_t(u >> 8), std::uint8_t(u)};
  writeAll(b, 4);
}

std::vector<std::uint8_t> FileStream::readBytes(std::size_t length) {
  auto b = readUpTo(length);
  if (b.size() < length) fail(FileErrorKind::EndOfFile, "bytes cut short in", name_);
  return b;
}

void FileStream::writeBytes(std::span<const std::uint8_t> bytes) { writeAll(bytes.data(), bytes.size()); }

std::string FileStream::readUTFBytes(std::size_t length) {
  const auto b = readBytes(length);
  return std::string(b.begin(), b.end());
}

void FileStream::writeUTFBytes(std::string_view text) { writeAll(text.data(), text.size()); }

}  // namespace rt
