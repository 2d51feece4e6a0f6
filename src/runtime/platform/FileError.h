// The one exception of the file layer. Its kind tells the failures apart the way the save store
// needs them: data that ended before one whole value, an input/output error, any other read
// error, an error while writing, and a close that failed (the data may not be on the disk).
// `errorNumber` keeps the system's errno where there was one (ENOENT for a missing file, ...).
#pragma once

#include <stdexcept>
#include <string>

namespace rt {

enum class FileErrorKind { EndOfFile, Io, Other, Write, Close };

class FileError : public std::runtime_error {
 public:
  FileError(FileErrorKind kind, std::string message, int errorNumber = 0)
      : std::runtime_error(std::move(message)), kind_(kind), errno_(errorNumber) {}

  FileErrorKind kind() const { return kind_; }
  int errorNumber() const { return errno_; }

  static const char* kindName(FileErrorKind kind);

 private:
  FileErrorKind kind_;
  int errno_;
};

}  // namespace rt
