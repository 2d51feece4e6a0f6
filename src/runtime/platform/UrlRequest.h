// One HTTP request as the game describes it: an address, GET or POST, and its data. With GET the
// variables are appended to the address as its query; with POST they are the body, sent as
// application/x-www-form-urlencoded (a text body is sent as it stands, with `contentType`).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "runtime/platform/UrlVariables.h"

namespace rt {

enum class HttpMethod { Get, Post };

class UrlRequest {
 public:
  UrlRequest() = default;
  explicit UrlRequest(std::string url) : url(std::move(url)) {}

  std::string url;
  HttpMethod method = HttpMethod::Get;
  std::variant<std::monostate, UrlVariables, std::string> data;
  std::string contentType = "application/x-www-form-urlencoded";
  // An answer longer than this is cut off with an I/O error; 0 keeps HttpSettings' limit (the
  // smaller of the two holds).
  std::uint64_t maxAnswerBytes = 0;

  // The address with the GET variables appended ("?" or "&" as the address needs).
  std::string effectiveUrl() const;
  // The POST body ("" for GET).
  std::string body() const;
};

}  // namespace rt
