/*
 * Reads and writes AMF3 values through one stream member, which the helpers open for each
 * operation. Whether fileUrl_ is set decides everything: a refused name leaves it empty, and each
 * operation checks it first.
 */
#include "savedata/MyFile.h"

#include <stdexcept>
#include <string>

#include "framework/quillkit/Log.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/ReplaceFile.h"

MyFile::MyFile(std::string_view fileName) : name_(fileName) {
  try {
    // An empty name takes the same path as one that appStorage() refuses: it is logged, and
    // construction still succeeds.
    if (fileName.empty()) throw std::invalid_argument("empty file name");
    fileUrl_ = rt::File::appStorage(fileName);
  } catch (const std::invalid_argument&) {
    Log::logError("MyFile", "MyFile() @ refused file name outside the app storage: \"" + name_ + "\"");
  }
}

bool MyFile::usable(std::string_view operation) const {
  if (fileUrl_) return true;
  Log::logError("MyFile", std::string(operation) + "() @ nothing done for the refused file name \"" + name_ + "\"");
  return false;
}

void MyFile::write_new(const rt::Value& obj) {
  if (!usable("write_new")) return;
  rt::replaceFile(stream, *fileUrl_, [&](rt::FileStream& s) { s.writeObject(obj); });
}

void MyFile::write_append(const rt::Value& obj) {
  if (!usable("write_append")) return;
  rt::withOpenStream(stream, *fileUrl_, rt::FileMode::Append, [&](rt::FileStream& s) { s.writeObject(obj); });
}

std::optional<rt::Value> MyFile::read() {
  // Unlike the writes, a read under a refused name logs nothing and looks like a missing file.
  if (!fileUrl_ || !fileUrl_->exists()) return std::nullopt;
  rt::Value v;
  rt::withOpenStream(stream, *fileUrl_, rt::FileMode::Read, [&](rt::FileStream& s) { v = s.readObject(); });
  return v;
}

void MyFile::_delete() {
  if (fileUrl_ && fileUrl_->exists()) fileUrl_->deleteFile();
}

bool MyFile::exists() const { return fileUrl_ && fileUrl_->exists(); }
