// What a web view can tell of a page without running any of it: the text of its first <title>
// element and its first link to an absolute http or https address. The scan reads at most the
// first kScanBytes of the page and never more than once over any byte; comments and the insides
// of <script> and <style> are skipped. The title has its character references decoded (the
// numeric ones and the common named ones), its blanks and control characters folded into single
// spaces, and is cut to kTitleChars characters (with "…" when cut). A link must name a host and
// hold no blank or control character, and is at most kLinkBytes long; links of any other kind
// are passed over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

struct PageFacts {
  std::string title;  // "" when the page has no complete <title> element, or an empty one
  std::string link;   // "" when the page has no usable link
};

class PageScan {
 public:
  static constexpr std::size_t kScanBytes = 256 * 1024;
  static constexpr std::size_t kTitleChars = 120;
  static constexpr std::size_t kLinkBytes = 2048;

  static PageFacts scan(std::string_view page);
  // Character references of HTML text: "&amp;", "&#x3042;", "&#12354;", ... A reference that is
  // unknown or unfinished stays as it stands; one that names no character gives U+FFFD.
  static std::string decodeEntities(std::string_view text);
  // Whether `address` is an absolute http or https address that may be followed: a host after
  // "//", no blank or control character, at most kLinkBytes long.
  static bool isWebAddress(std::string_view address);
};

}  // namespace rt
