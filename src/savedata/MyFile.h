// A handle on one file of the app storage that holds AMF3 values (the picture files of the
// display-tree functions): write a value as the whole file, append one, read the first back,
// delete the file, tell whether it exists. It keeps nothing but the file's name.
//
// Errors of the file operations reach the caller as rt::FileError. A name that would leave the
// app storage (an absolute path, "..") is refused at construction with an error line; the handle
// then reads nothing, writes nothing and says the file does not exist.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/core/Value.h"
#include "runtime/platform/File.h"
#include "runtime/platform/FileStream.h"

class MyFile {
 public:
  // fileName: a path relative to the app-storage directory. No file is touched.
  explicit MyFile(std::string_view fileName);

  // Replaces the file by one holding only obj (atomically: a crash leaves the old file or the
  // new one).
  void write_new(const rt::Value& obj);
  // Adds obj after what the file holds; creates the file when it is missing.
  void write_append(const rt::Value& obj);
  // The first value of the file; none when the file does not exist.
  std::optional<rt::Value> read();
  // Deletes the file when it exists.
  void _delete();
  bool exists() const;

  // The file, or none for a refused name.
  const std::optional<rt::File>& fileUrl() const { return fileUrl_; }

 private:
  bool usable(std::string_view operation) const;

  std::optional<rt::File> fileUrl_;
  std::string name_;
  rt::FileStream stream;
};
