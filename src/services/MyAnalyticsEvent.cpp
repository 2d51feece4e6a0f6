/*
 * Builds the three kinds of event and converts them to and from the token that the stored queue
 * keeps. The factories set the names and one flag; token() turns the flag into a leading mark and
 * fromToken() turns the mark back into the flag, so the two must change together. Stage names are
 * shortened and expanded by a matching pair of text replacements.
 */
#include "services/MyAnalyticsEvent.h"

#include <utility>

namespace {

// Text without the search string comes back unchanged, so the conversions below can try each piece
// in turn on any name.
std::string replaceFirst(std::string text, std::string_view search, std::string_view replacement) {
  const std::size_t at = text.find(search);
  if (at != std::string::npos) text.replace(at, search.size(), replacement);
  return text;
}

}  // namespace

MyAnalyticsEvent MyAnalyticsEvent::plain(std::string name) {
  MyAnalyticsEvent e;
  // The copy must come first, because the next line moves the name away.
  e.shortName = name;
  e.eventName = std::move(name);
  return e;
}

MyAnalyticsEvent MyAnalyticsEvent::unique(std::string name) {
  MyAnalyticsEvent e = plain(std::move(name));
  e.isUnique = true;
  return e;
}

MyAnalyticsEvent MyAnalyticsEvent::stage(std::string name) {
  MyAnalyticsEvent e;
  e.shortName = shortNameOf(name);
  e.eventName = std::move(name);
  e.isStageEvent = true;
  return e;
}

MyAnalyticsEvent MyAnalyticsEvent::fromToken(std::string_view token) {
  if (const std::size_t star = token.find('*'); star != std::string_view::npos) {
    std::string name(token);
    name.erase(star, 1);
    return unique(std::move(name));
  }
  if (const std::size_t hash = token.find('#'); hash != std::string_view::npos) {
    std::string stored(token);
    stored.erase(hash, 1);
    MyAnalyticsEvent e;
    // A token may hold the short or the full name: "F007C" passes through unchanged and
    // "Stage-First-007-Clear" becomes "F007C". Either way the next line rebuilds the full name.
    e.shortName = shortNameOf(stored);
    e.eventName = nameOfShortName(e.shortName);
    e.isStageEvent = true;
    return e;
  }
  return plain(std::string(token));
}

std::string MyAnalyticsEvent::token() const {
  if (isUnique) return "*" + eventName;
  if (isStageEvent) return "#" + shortName;
  return eventName;
}

std::string MyAnalyticsEvent::logName() const {
  if (isUnique) return eventName + "(Unique)";
  if (isStageEvent) return eventName + "(Stage)";
  return eventName;
}

std::string MyAnalyticsEvent::shortNameOf(std::string_view name) {
  std::string s(name);
  s = replaceFirst(std::move(s), "Stage-First-", "F");
  s = replaceFirst(std::move(s), "Stage-Total-", "T");
  s = replaceFirst(std::move(s), "-Begin", "B");
  return replaceFirst(std::move(s), "-Clear", "C");
}

std::string MyAnalyticsEvent::nameOfShortName(std::string_view shortName) {
  std::string s(shortName);
  // Without this return, a full name would be damaged by the single-letter steps below, which
  // would expand the "F" inside "Stage-First-".
  if (s.find("Stage-") != std::string::npos) return s;
  // "T012B" becomes "Stage-Total-012B", then "Stage-Total-012-Begin". No inserted piece contains a
  // letter that a later step searches for.
  s = replaceFirst(std::move(s), "F", "Stage-First-");
  s = replaceFirst(std::move(s), "T", "Stage-Total-");
  s = replaceFirst(std::move(s), "B", "-Begin");
  return replaceFirst(std::move(s), "C", "-Clear");
}
