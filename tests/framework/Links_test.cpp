// Pages and apps opened through the runtime's opener (recording, as in every headless run), the
// share text and the clipboard.
#include <gtest/gtest.h>

#include "framework/Main.h"
#include "framework/MyUtil.h"
#include "runtime/core/Trace.h"
#include "runtime/display/TextField.h"
#include "runtime/platform/Browser.h"
#include "runtime/platform/Clipboard.h"

namespace {

// Undoes percent encoding byte by byte, so the three escapes of a UTF-8 arrow become its three
// bytes again. A plus sign stays a plus sign, and a percent sign without two characters after it
// is copied as it is.
std::string decoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      // Together with the loop's own increment this passes the three characters of one escape.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The query keys and their decoded values of an address, in order.
std::vector<std::pair<std::string, std::string>> query(const std::string& url) {
  std::vector<std::pair<std::string, std::string>> keys;
  const std::size_t q = url.find('?');
  if (q == std::string::npos) return keys;
  std::string_view rest = std::string_view(url).substr(q + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const std::size_t eq = pair.find('=');
    // The pair is split before it is decoded, so an encoded & or = inside a value cannot split it.
    // A part without an equals sign becomes a key with an empty value, as 126-banner would.
    keys.emplace_back(decoded(pair.substr(0, eq)), eq == std::string_view::npos ? "" : decoded(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return keys;
}

class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.domain = "127.0.0.1:8443";
    // The recorder is shared by the whole program, so each test sets the mode and the schemes and
    // empties the list before it opens anything.
    rt::Browser::setMode(rt::Browser::Mode::Record);
    rt::Browser::setAppSchemes(MyUtil::appSchemes());
    rt::Browser::clearRecorded();
  }
  // The empty string for an empty list makes a comparison fail cleanly, where back() on an empty
  // vector would be undefined.
  std::string last() const { return rt::Browser::recorded().empty() ? "" : rt::Browser::recorded().back(); }
  Main app;
  const std::string link = "https://127.0.0.1:8443/qm-kumipa2";
};

TEST_F(LinksTest, ServerPagesOnTheConfiguredHost) {
  MyUtil::_review();
  EXPECT_EQ(last(), "https://127.0.0.1:8443/api_v1/review.php?app_id=126");
  MyUtil::_line_friend();
  EXPECT_EQ(last(), "https://127.0.0.1:8443/qm-friend?126-banner");
  MyUtil::_fb("いいね & more");
  EXPECT_EQ(last().rfind("https://127.0.0.1:8443/api_v1/fb.php?", 0), 0u);
  using Keys = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(query(last()), (Keys{{"app_id", "126"}, {"fb_ins", "1"}, {"in_msg", "いいね & more"}}));
}

TEST_F(LinksTest, LineCarriesTheWholeMessageInOneKey) {
  MyUtil::_line("abc");
  EXPECT_EQ(last().rfind("https://127.0.0.1:8443/api_v1/line_ver2.php?in_msg=", 0), 0u);
  using Keys = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(query(last()), (Keys{{"in_msg", app.appName + "\nabc\nアプリ→" + link}}));
}

TEST_F(LinksTest, PlayerTextCannotAddQueryKeys) {
  // The text mixes query separators, a fragment sign, a space, slashes and line ends. Its %41 must
  // come back as those three characters and not as the letter A, which shows that the percent sign
  // is encoded too.
  const std::string hostile = "x&app_id=999#frag?y=1+2%41 /\\\r\n";
  MyUtil::_line(hostile);
  ASSERT_EQ(query(last()).size(), 1u);
  EXPECT_EQ(query(last())[0].second, app.appName + "\n" + hostile + "\nアプリ→" + link);
  MyUtil::_fb(hostile);
  ASSERT_EQ(query(last()).size(), 3u);
  EXPECT_EQ(query(last())[0], (std::pair<std::string, std::string>{"app_id", "126"}));
  EXPECT_EQ(query(last())[2].second, hostile);
  // Decoding alone would not notice characters left raw in an address, so the recorded strings of
  // both calls are searched as well.
  for (const auto& url : rt::Browser::recorded()) {
    EXPECT_EQ(url.find_first_of(" #\r\n\\"), std::string::npos) << url;
  }
}

TEST_F(LinksTest, AppLinksOpenThroughTheirSchemes) {
  MyUtil::_line_kidou();
  MyUtil::_tw_kidou();
  MyUtil::_fb_kidou();
  MyUtil::_insta_kidou();
  EXPECT_EQ(rt::Browser::recorded(), (std::vector<std::string>{"line://nv/chat", "twitter://post?message=",
                                                                "fb://messaging", "instagram://app"}));
}

TEST_F(LinksTest, FailuresAreSwallowed) {
  rt::TraceCapture trace;
  MyUtil::webOpen("javascript:alert(1)");  // refused by the opener
  MyUtil::webOpen("");
  EXPECT_TRUE(rt::Browser::recorded().empty());

  // From here on the cause is the missing host, not the address. The trace was opened before, so
  // it holds the warnings of both calls.
  app.domain.clear();  // no host configured: nothing opens, the log says why
  MyUtil::_review();
  MyUtil::_line("abc");
  EXPECT_TRUE(rt::Browser::recorded().empty());
  EXPECT_TRUE(trace.contains("[MyUtil] <WARNING> _review() @ "));
  EXPECT_TRUE(trace.contains("[MyUtil] <WARNING> _line() @ "));
}

TEST_F(LinksTest, ShareTextIntoTheFieldAndOntoTheClipboard) {
  rt::TextField field;
  MyUtil::setShare(field, "");
  // An empty message leaves out its line altogether instead of leaving a blank one. The field
  // separates lines with a carriage return, which copyShare() turns into a line feed for the
  // clipboard.
  EXPECT_EQ(field.text(), app.appName + "\rアプリ→" + link + "\r");
  MyUtil::setShare(field, "完成!");
  EXPECT_EQ(field.text(), app.appName + "\r完成!\rアプリ→" + link + "\r");
  MyUtil::copyShare(field);
  EXPECT_EQ(rt::Clipboard::text(), app.appName + "\n完成!\nアプリ→" + link + "\n");
}

TEST(Escape, EverythingButUnreservedIsEncoded) {
  EXPECT_EQ(MyUtil::escape("aZ09-_.~"), "aZ09-_.~");
  EXPECT_EQ(MyUtil::escape("a b&c=d?e#f+g/h%"), "a%20b%26c%3Dd%3Fe%23f%2Bg%2Fh%25");
  // Text outside ASCII is encoded per UTF-8 byte, and a small byte keeps its leading zero: the
  // line feed becomes %0A.
  EXPECT_EQ(MyUtil::escape("→\n"), "%E2%86%92%0A");
}

}  // namespace
