// Name/value pairs of a query or a form body, in the order they were set. encode() writes them
// as application/x-www-form-urlencoded text: UTF-8 bytes percent-encoded, letters, digits and
// "-._~" left as they are (a blank becomes "%20"). decode() reads such text back ("+" reads as a
// blank; empty items are skipped) and raises std::invalid_argument for text that is not a list of
// name=value pairs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

class UrlVariables {
 public:
  UrlVariables() = default;
  UrlVariables(std::initializer_list<std::pair<std::string, std::string>> pairs);

  // Replaces the value of `name` (the first pair of that name), or adds a pair.
  void set(std::string_view name, std::string value);
  // Adds a pair even when the name is there already.
  void add(std::string name, std::string value);
  std::optional<std::string> get(std::string_view name) const;
  bool has(std::string_view name) const { return get(name).has_value(); }
  const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }
  bool empty() const { return pairs_.empty(); }

  std::string encode() const;
  static UrlVariables decode(std::string_view text);

  static std::string escape(std::string_view text);
  // Raises std::invalid_argument for a bad "%" sequence.
  static std::string unescape(std::string_view text, bool plusIsBlank = true);

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace rt
