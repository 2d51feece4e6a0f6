/*
 * Runs one HTTP transfer at a time and turns its outcome into stored data and events. load() first
 * closes whatever ran before, then gives HttpClient a callback that remembers the current
 * generation; the callback leads to finish(), which stores the body and status before it tells the
 * listeners. The generation counter and the life token together decide whether an outcome still
 * belongs to this loader.
 */
#include "runtime/platform/UrlLoader.h"

#include "runtime/core/Trace.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/platform/HttpStatusEvent.h"
#include "runtime/platform/Utf8Text.h"

namespace rt {

UrlLoader::~UrlLoader() { close(); }

void UrlLoader::load(const UrlRequest& request) {
  close();
  const std::uint64_t generation = generation_;
  std::weak_ptr<void> life = lifeToken();
  transfer_ = HttpClient::get().start(request, [this, life, generation](HttpOutcome outcome) {
    // The life token is tested first, because generation_ must not be read through a destroyed
    // loader.
    if (life.expired() || generation != generation_) return;
    finish(std::move(outcome));
  });
}

void UrlLoader::close() {
  // Moves on even with no transfer running: finish() has zeroed transfer_ by the time it
  // dispatches, and this is how it notices a close() made by a listener.
  ++generation_;
  if (transfer_ != 0) {
    HttpClient::get().cancel(transfer_);
    transfer_ = 0;
  }
}

void UrlLoader::finish(HttpOutcome outcome) {
  transfer_ = 0;
  const std::uint64_t generation = generation_;
  const std::weak_ptr<void> life = lifeToken();
  // A listener may close, reload or destroy this loader: then the rest of this outcome is dropped.
  auto stillOurs = [&] { return !life.expired() && generation == generation_; };

  // Only an answer replaces the text or bytes, and each format empties the other's store; a failed
  // transfer leaves the previous data in place.
  if (outcome.kind == HttpOutcome::Kind::Answered) {
    if (dataFormat == DataFormat::Binary) {
      bytes_ = std::make_shared<ByteArray>();
      bytes_->data = std::move(outcome.body);
      text_.clear();
    } else {
      bool repaired = false;
      text_ = Utf8Text::decode(
          std::string_view(reinterpret_cast<const char*>(outcome.body.data()), outcome.body.size()), &repaired);
      if (repaired) trace("[runtime] <WARNING> http @ invalid UTF-8 in an answer was replaced");
      bytes_.reset();
    }
  }
  if (outcome.status > 0) {
    status_ = outcome.status;
    url_ = std::move(outcome.effectiveUrl);
    dispatchEvent(HttpStatusEvent(outcome.status));
    if (!stillOurs()) return;
  }
  switch (outcome.kind) {
    case HttpOutcome::Kind::Answered: dispatchEvent(Event(std::string(events::COMPLETE))); break;
    case HttpOutcome::Kind::IoError: dispatchEvent(ErrorEvent(events::IO_ERROR, outcome.errorText)); break;
    case HttpOutcome::Kind::SecurityError:
      dispatchEvent(ErrorEvent(events::SECURITY_ERROR, outcome.errorText));
      break;
  }
}

}  // namespace rt
