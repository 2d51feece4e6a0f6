/*
 * Runs HTTP transfers on one curl multi handle without blocking the caller. start() builds a
 * Transfer, adds its easy handle to the multi handle and files it in `transfers_`; poll() then
 * moves data, with onBody() collecting the answer, and hands each finished transfer's outcome to
 * its callback. A transfer leaves `transfers_` before its callback runs and is listed in
 * `undelivered_` until then, so cancel() has to look in both places.
 */
#include "runtime/platform/HttpClient.h"

#include <curl/curl.h>

#include <exception>

#include "runtime/core/Trace.h"
#include "runtime/platform/HttpSettings.h"

namespace rt {

// Owns everything curl points at during a transfer: the error buffer, the post body and the header
// list. It must keep its address while the easy handle lives, which the unique_ptr ensures even
// when ownership moves from the map to poll()'s list.
struct HttpClient::Transfer {
  TransferId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string url;
  std::string body;
  std::vector<std::uint8_t> answer;
  std::uint64_t limit = 0;
  bool tooLarge = false;
  char error[CURL_ERROR_SIZE] = {};
  std::function<void(HttpOutcome)> done;

  ~Transfer() {
    // The easy handle goes first, because it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

namespace {

CURLM* asMulti(void* m) { return static_cast<CURLM*>(m); }

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<HttpClient::Transfer*>(user);
  const std::size_t n = size * count;
  // Tested before the bytes are stored: with a limit of 100 and 90 held, a chunk of 20 is refused
  // whole. `tooLarge` lets poll() name the real cause instead of curl's general write error.
  if (t->answer.size() + n > t->limit) {
    t->tooLarge = true;
    return 0;  // curl stops with a write error
  }
  t->answer.insert(t->answer.end(), data, data + n);
  return n;
}

bool isSecurityFailure(CURLcode code) {
  switch (code) {
    // Counted here because the protocol lists set in start() make curl refuse other schemes with
    // this code, including a redirect from https to http.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

// The address without its query, for messages: queries may carry the player's values.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

// The host (and port) of an address, for the log: no path, no query, no user or password.
std::string hostOf(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t from = scheme == std::string::npos ? 0 : scheme + 3;
  std::string authority = url.substr(from, url.find_first_of("/?#", from) - from);
  // Drops user and password: "u:p@host:81" has its last '@' at index 3, so four characters go and
  // "host:81" remains.
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  return authority;
}

}  // namespace

std::vector<TransferId> HttpClient::activeTransferIds() const {
  std::vector<TransferId> out;
  out.reserve(transfers_.size());
  // Ids only rise and the map is sorted by id, so this order is oldest first. Finished transfers
  // awaiting their callback are not included.
  for (const auto& [id, t] : transfers_) out.push_back(id);
  return out;
}

HttpClient& HttpClient::get() {
  static HttpClient client;
  return client;
}

HttpClient::HttpClient() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  // Each easy handle must leave the multi handle before it is cleaned up, and the multi handle
  // goes last. Callbacks of transfers still under way do not run.
  for (auto& [id, t] : transfers_) curl_multi_remove_handle(asMulti(multi_), t->easy);
  transfers_.clear();
  curl_multi_cleanup(asMulti(multi_));
}

void HttpClient::ensurePoller() {
  poller_.start([this] { poll(); });
}

TransferId HttpClient::start(const UrlRequest& request, std::function<void(HttpOutcome)> done) {
  const HttpSettings& settings = HttpSettings::get();
  auto t = std::make_unique<Transfer>();
  t->id = ++nextId_;
  t->easy = curl_easy_init();
  t->url = request.effectiveUrl();
  t->limit = settings.maxAnswerBytes;
  // A request can only lower the limit: 1 MB replaces the default 32 MB, 64 MB does not, and 0
  // means it sets none of its own.
  if (request.maxAnswerBytes > 0 && request.maxAnswerBytes < t->limit) t->limit = request.maxAnswerBytes;
  t->done = std::move(done);
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
  // Lets poll() get from a finished easy handle back to its Transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  // Keeps curl from using signals for its time-outs, which would affect the whole process.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Once on TLS, a redirect may not drop to plain HTTP.
  const bool secure = t->url.rfind("https:", 0) == 0 || t->url.rfind("HTTPS:", 0) == 0;
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate names the host; the peer check above covers only the chain of
  // trust.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!settings.extraCaFile.empty()) {
    // The extra file and the system's folder of roots are both trusted.
    curl_easy_setopt(e, CURLOPT_CAINFO, settings.extraCaFile.c_str());
    curl_easy_setopt(e, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  if (request.method == HttpMethod::Post) {
    // Kept in the Transfer because curl does not copy CURLOPT_POSTFIELDS. The explicit size below
    // lets the body contain zero bytes.
    t->body = request.body();
    t->headers = curl_slist_append(t->headers, ("Content-Type: " + request.contentType).c_str());
    t->headers = curl_slist_append(t->headers, "Expect:");  // no 100-continue round trip
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  }
  // This only registers the handle; data moves in poll(), so `done` cannot run before start() has
  // returned the id.
  curl_multi_add_handle(asMulti(multi_), e);
  const TransferId id = t->id;
  transfers_.emplace(id, std::move(t));
  ensurePoller();
  return id;
}

void HttpClient::cancel(TransferId id) {
  // Covers a transfer that has finished but whose callback is still waiting in the running poll();
  // the map below covers those under way. An unknown id does nothing.
  std::erase(undelivered_, id);
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(asMulti(multi_), it->second->easy);
  transfers_.erase(it);
}

void HttpClient::poll() {
  if (transfers_.empty()) {
    poller_.stop();
    return;
  }
  int running = 0;
  curl_multi_perform(asMulti(multi_), &running);

  // Take the finished transfers out first: a callback may start, cancel or destroy others.
  std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> finished;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(asMulti(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* raw = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
    // Copied before the handle is removed, since curl's message does not outlive that call.
    const CURLcode code = msg->data.result;
    curl_multi_remove_handle(asMulti(multi_), msg->easy_handle);
    if (!raw) continue;
    auto it = transfers_.find(raw->id);
    if (it == transfers_.end()) continue;
    undelivered_.push_back(raw->id);
    finished.emplace_back(std::move(it->second), code);
    transfers_.erase(it);
  }

  for (auto& [t, code] : finished) {
    // An earlier callback of this poll may have cancelled this one.
    if (std::erase(undelivered_, t->id) == 0) continue;
    HttpOutcome out;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    out.status = static_cast<int>(status);
    char* effective = nullptr;
    // curl reports the requested address even when nothing answered, so it is passed on only once
    // a status has arrived.
    if (curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective && status > 0) {
      out.effectiveUrl = effective;
    }
    // This means the exchange completed, not that the server agreed: a 404 also counts as
    // Answered, with its code in `status`.
    if (code == CURLE_OK) {
      out.kind = HttpOutcome::Kind::Answered;
      out.body = std::move(t->answer);
    } else {
      out.kind = isSecurityFailure(code) ? HttpOutcome::Kind::SecurityError : HttpOutcome::Kind::IoError;
      std::string detail = t->tooLarge ? "answer larger than the limit" : (t->error[0] ? t->error : curl_easy_strerror(code));
      out.errorText = detail + " (" + std::to_string(static_cast<int>(code)) + ") URL: " + withoutQuery(t->url);
      // One line per failed transfer, whoever asked for it: the cause and the host, never the query.
      trace("[runtime] <WARNING> http @ " + hostOf(t->url) + ": " + detail + " (" +
            std::to_string(static_cast<int>(code)) + ")");
    }
    // The callback is moved out and the transfer freed before the call, so curl's resources are
    // released even if the callback throws, and cancelling its own id there finds nothing.
    auto done = std::move(t->done);
    t.reset();
    // Caught here so that one failing callback does not keep the remaining finished transfers from
    // being delivered.
    try {
      if (done) done(std::move(out));
    } catch (const std::exception& e) {
      trace(std::string("[runtime] <ERROR> http @ uncaught exception in a transfer callback: ") + e.what());
    } catch (...) {
      trace("[runtime] <ERROR> http @ uncaught exception in a transfer callback");
    }
  }
  // Checked again because a callback may have started a new transfer, which still needs the
  // poller.
  if (transfers_.empty()) poller_.stop();
}

}  // namespace rt
