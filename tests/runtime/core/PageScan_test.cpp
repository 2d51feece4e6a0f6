/*
 * Feeds small HTML strings to PageScan::scan and checks the title and the link it hands back. Two
 * tables pair a page with the expected text, each row carrying an intent that is printed when it
 * fails. Separate tests build oversized input from the scanner's own constants, so they follow
 * those limits when they change. The scan keeps no state between the calls made here, so rows can
 * be added or reordered freely.
 */
#include "runtime/core/PageScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt {
namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(PageScan, TitleIsTheFirstCompleteTitleElementDecodedAndFolded) {
  struct Case {
    const char* intent;
    std::string page;
    std::string title;
  };
  // Decoding comes with folding: a no-break space or a control character given as a reference ends
  // up as a plain blank, so "a&#1;&#127;b" gives "a b", two blanks folded into one. References to
  // zero, to a surrogate or past U+10FFFF turn into U+FFFD, the bytes EF BF BD. The literals are
  // split after those bytes because a hex escape would otherwise swallow the following "b" or "c".
  const std::vector<Case> cases = {
      {"plain", "<html><head><title>おすすめ</title></head></html>", "おすすめ"},
      {"named and numeric references", "<title>A &amp; B &lt;&#x3042;&#12354;&gt; &quot;x&quot;&nbsp;&copy;</title>",
       "A & B <ああ> \"x\" ©"},
      {"blanks and line breaks fold to one space", "<title>\n  おすすめ \t\r アプリ\n</title>", "おすすめ アプリ"},
      {"case and attributes of the tag", "<TITLE lang=\"ja\">Top</TiTlE>", "Top"},
      {"only the first", "<title>one</title><title>two</title>", "one"},
      {"a title in a comment or a script does not count",
       "<!-- <title>no</title> --><script>var t='<title>no</title>';</script><title>yes</title>", "yes"},
      {"none", "<html><body>hello</body></html>", ""},
      {"unfinished", "<title>cut off", ""},
      {"empty", "<title>  </title>", ""},
      {"unknown and unfinished references stay", "<title>&foo; &amp &#;</title>", "&foo; &amp &#;"},
      {"references that name no character", "<title>a&#0;b&#x110000;c&#xD800;</title>", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD"},
      {"control characters become spaces", "<title>a&#1;&#127;b</title>", "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageScan::scan(c.page).title, c.title) << c.intent;
}

TEST(PageScan, LongTitlesAreCutOnACharacterWithAnEllipsis) {
  // Each "あ" takes three bytes in UTF-8, so this title is 900 bytes long but 300 characters. The
  // expected text holds kTitleChars whole characters, which shows that the cut counts characters
  // and not bytes.
  const std::string title = PageScan::scan("<title>" + repeat("あ", 300) + "</title>").title;
  EXPECT_EQ(title, repeat("あ", static_cast<int>(PageScan::kTitleChars)) + "…");
  // A title of 120 characters comes back without an ellipsis, so kTitleChars cannot drop below
  // 120.
  EXPECT_EQ(PageScan::scan("<title>" + repeat("x", 120) + "</title>").title, repeat("x", 120));
}

TEST(PageScan, LinkIsTheFirstAbsoluteWebAddressOfAnAnchor) {
  struct Case {
    const char* intent;
    std::string page;
    std::string link;
  };
  // An unusable address does not end the search: the scan goes on to the next anchor. Within one
  // tag, though, the first href decides, so a relative one hides an absolute one after it.
  const std::vector<Case> cases = {
      {"double quotes", "<a href=\"https://apps.example/a\">a</a>", "https://apps.example/a"},
      {"single quotes, upper case", "<A HREF='HTTP://apps.example/b'>b</A>", "HTTP://apps.example/b"},
      {"unquoted", "<a class=x href=http://apps.example/c>c</a>", "http://apps.example/c"},
      {"references decoded, blanks trimmed", "<a href=\" https://a.example/?x=1&amp;y=2 \">", "https://a.example/?x=1&y=2"},
      {"relative, script and data links are passed over",
       "<a href=\"/local\"><a href=\"javascript:go()\"><a href=\"data:text/html,x\"><a href=\"line://nv\">"
       "<a href=\"https://ok.example/\">",
       "https://ok.example/"},
      {"an address without a host is passed over", "<a href=\"https:///x\"><a href=\"http://?q\"><a href=\"https://h.example\">",
       "https://h.example"},
      {"an address with a blank inside is passed over", "<a href=\"https://a.example/x y\"><a href=\"https://b.example\">",
       "https://b.example"},
      {"an image map's area counts", "<area shape=rect href=\"https://map.example/\">", "https://map.example/"},
      {"stylesheets and scripts are not links",
       "<link href=\"https://css.example/\"><script>x='<a href=\"https://no.example\">'</script><a href=\"https://yes.example\">",
       "https://yes.example"},
      {"only a tag's first href", "<a href=\"/rel\" href=\"https://second.example\"><a href=\"https://third.example\">",
       "https://third.example"},
      {"none", "<p>no links</p>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PageScan::scan(c.page).link, c.link) << c.intent;
}

TEST(PageScan, ReadsNoFurtherThanItsLimit) {
  // The filler is exactly as long as the scan limit, so a title placed after it starts at the
  // first byte that is not read.
  const std::string filler(PageScan::kScanBytes, ' ');
  EXPECT_EQ(PageScan::scan(filler + "<title>late</title>").title, "");
  EXPECT_EQ(PageScan::scan("<title>early</title>" + filler).title, "early");
  // The 18 bytes of scheme and host come on top of kLinkBytes, so the address is over the limit.
  // It is dropped entirely, since a shortened address would lead somewhere else.
  const std::string longLink = "https://a.example/" + std::string(PageScan::kLinkBytes, 'x');
  EXPECT_EQ(PageScan::scan("<a href=\"" + longLink + "\">").link, "");
}

}  // namespace
}  // namespace rt
