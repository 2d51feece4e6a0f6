// Loads one HTTP answer at a time, as text or as bytes. Notices, all on a later pump of the frame
// loop (also at frame rate 0):
//  - an answer arrived, whatever its status: "httpStatus" (HttpStatusEvent), then "complete";
//    the owners decide what a status means;
//  - the transfer failed (refused, reset, closed without an answer, time-out of the connection,
//    an answer cut short): "ioError" (ErrorEvent), after "httpStatus" when a status line came;
//  - the peer's certificate could not be verified, or the address is neither http nor https:
//    "securityError" (ErrorEvent).
// close() ends the transfer under way: no notice of it arrives afterwards, even when its answer
// was already on its way. load() closes first, so the loader is reused freely; closing,
// reloading or destroying the loader from inside one of its own listeners is safe.
#pragma once

#include <string>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Value.h"
#include "runtime/platform/HttpClient.h"
#include "runtime/platform/UrlRequest.h"

namespace rt {

class UrlLoader : public EventDispatcher {
 public:
  enum class DataFormat { Text, Binary };

  UrlLoader() = default;
  ~UrlLoader() override;

  DataFormat dataFormat = DataFormat::Text;

  void load(const UrlRequest& request);
  void close();
  bool loading() const { return transfer_ != 0; }

  // The last answer: its text (valid UTF-8, Utf8Text) with DataFormat::Text, its bytes with
  // DataFormat::Binary, and its status (0 before any).
  const std::string& data() const { return text_; }
  const BytesPtr& bytes() const { return bytes_; }
  int status() const { return status_; }
  // The address of the last answer, after any redirects ("" before any).
  const std::string& url() const { return url_; }

 private:
  void finish(HttpOutcome outcome);

  TransferId transfer_ = 0;
  std::uint64_t generation_ = 0;  // moves on with every load and close: late outcomes compare it
  std::string text_;
  BytesPtr bytes_;
  int status_ = 0;
  std::string url_;
};

}  // namespace rt
