// Loads a local file asynchronously, as the runtime's loaders do: load() returns at once, and on
// a later pump of the frame loop the whole file arrives with "complete" (text() or bytes() then
// hold it), or "ioError" when it is missing or unreadable. Text is taken as UTF-8 (Utf8Text).
// close() cancels a load: nothing arrives for it afterwards; the loader can load again.
// Install-directory text files ("textfile/stage.txt") are the common case: loadText(File::install(..)).
#pragma once

#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Value.h"
#include "runtime/platform/File.h"
#include "runtime/platform/PollerRegistration.h"

namespace rt {

class LocalFileLoader : public EventDispatcher {
 public:
  enum class Format { Text, Bytes };

  void load(const File& file, Format format);
  void loadText(const File& file) { load(file, Format::Text); }
  void loadBytes(const File& file) { load(file, Format::Bytes); }
  void close();
  bool loading() const { return loading_; }

  const std::string& text() const { return text_; }
  const BytesPtr& bytes() const { return bytes_; }
  const File& file() const { return file_; }

 private:
  void deliver();

  File file_;
  Format format_ = Format::Text;
  bool loading_ = false;
  std::string text_;
  BytesPtr bytes_;
  PollerRegistration poller_;
};

}  // namespace rt
