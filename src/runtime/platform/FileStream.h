// A file opened for reading, writing (created or emptied), appending (created when missing) or
// update. Reads and writes one AMF3 value, a 4-byte big-endian integer, raw bytes or UTF-8 text.
//
// Every failure raises FileError, with the kind that names it:
//  - open for reading of a missing or unreadable file: Io (errno ENOENT, EACCES, ...);
//  - open for writing, appending or update that fails, any failed write, and a value that cannot
//    be written (one that contains itself): Write;
//  - a read that finds fewer bytes than one whole value or integer: EndOfFile;
//  - a read that the system refuses: Io; bytes that are not one AMF3 value: Other;
//  - readObject over more than kMaxValueBytes (a device, a link to one, a runaway file): Other,
//    after reading no more than that;
//  - close() of a written file whose data could not be made durable (fsync) or closed: Close.
// A stream that is destroyed while open closes itself and swallows a failure; call close() to
// learn of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Value.h"
#include "runtime/platform/File.h"

namespace rt {

enum class FileMode { Read, Write, Append, Update };

class FileStream {
 public:
  FileStream() = default;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  ~FileStream();

  // Opens `file`; a stream still open is closed first (quietly).
  void open(const File& file, FileMode mode);
  void close();
  bool isOpen() const { return fd_ >= 0; }

  std::uint64_t position() const;
  void setPosition(std::uint64_t pos);
  std::uint64_t bytesAvailable() const;

  Value readObject();
  // A save map is about 8 KB; no value the game keeps comes near this.
  static constexpr std::size_t kMaxValueBytes = 16u << 20;
  void writeObject(const Value& v);
  std::int32_t readInt();
  void writeInt(std::int32_t v);
  std::vector<std::uint8_t> readBytes(std::size_t length);
  void writeBytes(std::span<const std::uint8_t> bytes);
  std::string readUTFBytes(std::size_t length);
  void writeUTFBytes(std::string_view text);

 private:
  void requireOpen(bool forWriting) const;
  std::vector<std::uint8_t> readUpTo(std::size_t length);
  void writeAll(const void* data, std::size_t size);

  int fd_ = -1;
  FileMode mode_ = FileMode::Read;
  std::string name_;
};

}  // namespace rt
