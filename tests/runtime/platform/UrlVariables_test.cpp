/*
 * Checks that UrlVariables turns ordered pairs into form-encoded text and back, and that
 * UrlRequest puts this text into the query of a GET or the body of a POST.
 */
#include "runtime/platform/UrlVariables.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/platform/UrlRequest.h"

namespace rt {
namespace {

TEST(UrlVariablesTest, EncodesUtf8AndReservedCharacters) {
  const UrlVariables vars{{"app_name", "クミパ"}, {"q", "a b&c=d+e/f?"}, {"keep", "AZaz09-._~"}, {"empty", ""}};
  EXPECT_EQ(vars.encode(),
            "app_name=%E3%82%AF%E3%83%9F%E3%83%91&q=a%20b%26c%3Dd%2Be%2Ff%3F&keep=AZaz09-._~&empty=");
  // Comparing the pairs also checks their order and that an empty value survives.
  const UrlVariables back = UrlVariables::decode(vars.encode());
  EXPECT_EQ(back.pairs(), vars.pairs());
}

TEST(UrlVariablesTest, DecodesFormAnswers) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  const std::vector<Case> cases = {
      {"res_stat=ok&savekey=AB12", {{"res_stat", "ok"}, {"savekey", "AB12"}}},
      {"a=1+2&b=%2B", {{"a", "1 2"}, {"b", "+"}}},  // "+" is a blank, "%2B" a plus
      {"a=1&&b=&", {{"a", "1"}, {"b", ""}}},          // empty items carry nothing
      {"x==y", {{"x", "=y"}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlVariables::decode(c.text).pairs(), c.pairs) << c.text;
  // One bad item rejects the whole text: an item without "=", an empty name, or a "%" not followed
  // by two hex digits.
  for (const char* bad : {"no pairs here", "a=1&b", "=1", "a=%zz", "a=%4"}) {
    EXPECT_THROW(UrlVariables::decode(bad), std::invalid_argument) << bad;
  }
}

TEST(UrlVariablesTest, GetRequestsCarryTheirVariablesInTheQuery) {
  UrlRequest r("https://api.example.invalid/api_v1/get_max.php");
  r.data = UrlVariables{{"rnd", "7"}};
  EXPECT_EQ(r.effectiveUrl(), "https://api.example.invalid/api_v1/get_max.php?rnd=7");
  r.url = "https://h.invalid/p?x=1#top";
  // The URL already has a query, so the pair is joined with "&", and it goes before "#top", since
  // a fragment must come last.
  EXPECT_EQ(r.effectiveUrl(), "https://h.invalid/p?x=1&rnd=7#top");
  EXPECT_EQ(r.body(), "");
  r.method = HttpMethod::Post;
  EXPECT_EQ(r.effectiveUrl(), "https://h.invalid/p?x=1#top");
  EXPECT_EQ(r.body(), "rnd=7");
}

}  // namespace
}  // namespace rt
