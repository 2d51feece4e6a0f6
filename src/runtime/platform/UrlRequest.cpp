/*
 * Turns a request's data into either the query of a GET address or the body of a POST, so that the
 * same data does not go out both ways.
 */
#include "runtime/platform/UrlRequest.h"

namespace rt {

std::string UrlRequest::effectiveUrl() const {
  if (method != HttpMethod::Get) return url;
  std::string query;
  if (const auto* vars = std::get_if<UrlVariables>(&data)) query = vars->encode();
  if (const auto* text = std::get_if<std::string>(&data)) query = *text;
  if (query.empty()) return url;
  // A fragment stays at the end, after the query.
  const std::size_t hash = url.find('#');
  // Splitting off the fragment first keeps a '?' inside it from counting as a query:
  // "/list?a=1#top" with b=2 gives "/list?a=1&b=2#top".
  std::string base = url.substr(0, hash);
  const std::string fragment = hash == std::string::npos ? "" : url.substr(hash);
  base += base.find('?') == std::string::npos ? '?' : '&';
  return base + query + fragment;
}

std::string UrlRequest::body() const {
  if (method != HttpMethod::Post) return {};
  if (const auto* vars = std::get_if<UrlVariables>(&data)) return vars->encode();
  if (const auto* text = std::get_if<std::string>(&data)) return *text;
  return {};
}

}  // namespace rt
