/*
 * Defers a whole-file read to a later pump. load() cancels any pending load, records the request
 * and starts the poller; deliver() runs once, reads the file in one go and dispatches the result.
 */
#include "runtime/platform/LocalFileLoader.h"

#include <vector>

#include "runtime/core/Trace.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/FileStream.h"
#include "runtime/platform/Utf8Text.h"

namespace rt {

void LocalFileLoader::load(const File& file, Format format) {
  close();
  file_ = file;
  format_ = format;
  loading_ = true;
  // A poller added now first runs on the next pump, so the answer never comes inside load().
  poller_.start([this] { deliver(); }, this);
}

void LocalFileLoader::close() {
  loading_ = false;
  poller_.stop();
}

void LocalFileLoader::deliver() {
  poller_.stop();
  if (!loading_) return;
  // Cleared before any event goes out, so a listener may call load() again from its handler.
  loading_ = false;
  std::vector<std::uint8_t> data;
  try {
    FileStream s;
    s.open(file_, FileMode::Read);
    // An empty file gives 0 bytes and still completes; one that shrinks after being measured ends
    // in "ioError".
    data = s.readBytes(static_cast<std::size_t>(s.bytesAvailable()));
    s.close();
  } catch (const FileError& e) {
    // text() and bytes() keep what an earlier load left there.
    dispatchEvent(ErrorEvent(events::IO_ERROR, e.what()));
    return;
  }
  if (format_ == Format::Text) {
    bool repaired = false;
    text_ = Utf8Text::decode(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), &repaired);
    if (repaired) trace("[runtime] <WARNING> file load @ invalid UTF-8 replaced in " + file_.nativePath());
    bytes_.reset();
  } else {
    bytes_ = std::make_shared<ByteArray>();
    bytes_->data = std::move(data);
    text_.clear();
  }
  dispatchEvent(Event(std::string(events::COMPLETE)));
}

}  // namespace rt
