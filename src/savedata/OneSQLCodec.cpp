// The value codec of the SQLite store: one row per key, its value as a text of lines (one per
// element, the cells of an inner array each ended by a tab) under a tag that says how to read it
// back. Values the lines cannot hold go under the AMF3 tag as Base64.
#include <cmath>
#include <string>

#include "framework/quillkit/Log.h"
#include "runtime/core/Amf3.h"
#include "runtime/core/Base64.h"
#include "runtime/core/NumberText.h"
#include "savedata/OneSQL.h"

namespace {

// A lone carriage return counts too: at the end of an element it would meet the closing line feed,
// and `splitLines` would drop it as half of a CR LF pair.
bool holdsLineBreakOrTab(const rt::Value& v) {
  return v.isText() && v.text().find_first_of("\n\r\t") != std::string::npos;
}

bool isOpaque(const rt::Value& v) { return v.isObject() || v.isDate() || v.isBytes(); }

// Whether the line format keeps this array: at most two levels, scalars only, no line breaks.
bool linesHold(const rt::Array& array) {
  for (const rt::Value& e : array.slots()) {
    if (e.isArray()) {
      for (const rt::Value& cell : e.array()->slots()) {
        // An array inside an inner array would be a third level, and only two separators exist,
        // line feed and tab.
        if (cell.isArray() || isOpaque(cell) || holdsLineBreakOrTab(cell)) return false;
      }
    } else if (isOpaque(e) || holdsLineBreakOrTab(e)) {
      return false;
    }
  }
  // An empty array passes as well: it is stored as an empty text under "A" and reads back as an
  // empty array.
  return true;
}

// The text of one element; an element without a value is replaced by the empty text in its array.
std::string elementText(rt::Array& array, std::size_t i) {
  const rt::Value v = array.get(i);
  const bool empty = v.isUndefined() || (v.isNumber() && std::isnan(v.toNumber())) || (v.isText() && v.text() == "undefined");
  if (empty) {
    // This changes the caller's own array, not a copy, so the array in memory then agrees with the
    // text of its row.
    array.set(i, rt::Value(""));
    return "";
  }
  if (v.isNull()) return "null";
  if (v.isBoolean()) return v.toBoolean() ? "true" : "false";
  if (v.isNumeric()) return rt::numberToText(v.toNumber());
  return v.toText();
}

// Only the two Boolean words get their type back. A stored 5 returns as the text "5", and a null
// array element as the text "null".
rt::Value booleanOrText(std::string piece) {
  if (piece == "true") return rt::Value(true);
  if (piece == "false") return rt::Value(false);
  return rt::Value(std::move(piece));
}

// The pieces of a stored text: CR LF read as LF, split at LF, the last piece dropped.
std::vector<std::string> splitLines(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Only a carriage return directly before a line feed is skipped, and only when splitting
    // lines; any other stays in its piece.
    if (separator == '\n' && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == separator) {
      // A piece counts only once its separator is met: "a\nb\n" gives "a" and "b", while "a\nb"
      // gives just "a".
      pieces.push_back(std::move(current));
      // A moved-from string has no specified content, so it is emptied before the next piece is
      // gathered.
      current.clear();
    } else {
      current += c;
    }
  }
  // What follows the last separator is dropped (normally nothing).
  return pieces;
}

enum class ElementKind { Int, Text, Boolean, Number, Uint };

// The second member of the pair says whether there are two levels: "VI" gives Int with false,
// "VVI" gives Int with true.
std::optional<std::pair<ElementKind, bool>> vectorKind(std::string_view tag) {
  const bool twoLevels = tag.starts_with("VV");
  const std::string_view kind = tag.substr(twoLevels ? 2 : 1);
  if (!tag.starts_with("V")) return std::nullopt;
  if (kind == "I") return std::pair{ElementKind::Int, twoLevels};
  if (kind == "S") return std::pair{ElementKind::Text, twoLevels};
  if (kind == "B") return std::pair{ElementKind::Boolean, twoLevels};
  if (kind == "N") return std::pair{ElementKind::Number, twoLevels};
  if (kind == "UI") return std::pair{ElementKind::Uint, twoLevels};
  return std::nullopt;
}

rt::Value vectorCell(const std::string& cell, ElementKind kind) {
  switch (kind) {
    case ElementKind::Text:
      return cell == "null" || cell == "undefined" ? rt::Value::null() : rt::Value(cell);
    case ElementKind::Boolean:
      // Any other text is true, "0" included.
      return rt::Value(!(cell == "false" || cell == "null" || cell == "undefined" || cell.empty()));
    case ElementKind::Int:
    case ElementKind::Uint: {
      const double d = rt::textToNumber(cell);
      // A cell that does not read as a number becomes 0 before the integer conversion.
      const rt::Value n(std::isnan(d) ? 0.0 : d);
      // The unsigned result is held as a double, since values above 2147483647 do not fit a signed
      // int.
      return kind == ElementKind::Int ? rt::Value(n.toInt()) : rt::Value(static_cast<double>(n.toUint()));
    }
    case ElementKind::Number:
      return rt::Value(rt::textToNumber(cell));
  }
  return rt::Value();
}

}  // namespace

OneSQL::Encoded OneSQL::encode(const rt::Value& value) {
  if (value.isArray()) {
    // The check must come before `arrayTOcsv`, which tests nothing itself and would write
    // separators inside a text as if they were its own.
    if (!linesHold(*value.array())) return {std::string(kAmf3Tag), rt::Value(rt::base64Encode(rt::amf3Encode(value)))};
    std::string tag;
    std::string text = arrayTOcsv(value.array(), tag);
    return {tag, rt::Value(std::move(text))};
  }
  if (isOpaque(value)) return {std::string(kAmf3Tag), rt::Value(rt::base64Encode(rt::amf3Encode(value)))};
  if (value.isBoolean()) return {"P", rt::Value(value.toBoolean() ? "true" : "false")};
  // Numbers go in as their shortest text, the form arrays use, so a real reads back exactly.
  if (value.isNumeric()) return {"P", rt::Value(rt::numberToText(value.toNumber()))};
  // Texts, null and undefined pass through unchanged; `decode` later reads a null or undefined one
  // as the empty text.
  return {"P", value};
}

// One inner array is enough to tag the whole text "AA". For example [1, true] gives "1\ntrue\n"
// under "A", and [[1, 2], [3]] gives "1\t2\t\n3\t\n" under "AA".
std::string OneSQL::arrayTOcsv(const rt::ArrayPtr& array, std::string& tag) {
  tag = "A";
  std::string out;
  for (std::size_t i = 0; i < array->length(); ++i) {
    const rt::Value e = array->get(i);
    if (e.isArray()) {
      tag = "AA";
      out += arrayTOcsv2(e.array());
    } else {
      out += elementText(*array, i);
    }
    // The last element is ended too, because `splitLines` drops an unended piece. It also keeps
    // [""], stored as "\n", apart from [], stored as "".
    out += '\n';
  }
  return out;
}

std::string OneSQL::arrayTOcsv2(const rt::ArrayPtr& inner) {
  std::string out;
  for (std::size_t i = 0; i < inner->length(); ++i) {
    out += elementText(*inner, i);
    out += '\t';
  }
  return out;
}

rt::Value OneSQL::decode(const rt::Value& stored, std::string_view type) {
  const std::string text = stored.isNullish() ? "" : stored.toText();
  if (type == "P") return booleanOrText(text);
  if (type == "A" || type == "AA") return csvToArray(text, type);
  // `encode` produces no such tag, but rows that carry one are still read, as ordinary arrays with
  // typed elements.
  if (vectorKind(type)) return csvToVector(text, type);
  if (type == kAmf3Tag) {
    if (auto bytes = rt::base64Decode(text)) {
      try {
        return rt::amf3Decode(*bytes);
      } catch (const rt::Amf3Error& e) {
        // The exception stops here, so one damaged row does not break off the caller's work.
        Log::logError("OneSQL", "a stored value does not read back (" + std::string(e.what()) + "); kept as its text");
      }
    } else {
      Log::logError("OneSQL", "a stored value is not Base64; kept as its text");
    }
    return rt::Value(text);
  }
  // A tag the store never writes: the text as it stands.
  return rt::Value(text);
}

rt::Value OneSQL::csvToArray(std::string_view text, std::string_view type) {
  rt::ArrayPtr out = rt::Array::make();
  if (text.empty()) return rt::Value(out);
  for (std::string& line : splitLines(text, '\n')) {
    if (type == "AA") {
      rt::ArrayPtr inner = rt::Array::make();
      // An empty line has no tab and so yields an empty inner array, which is how [[]] survives
      // the round trip.
      for (std::string& cell : splitLines(line, '\t')) inner->push(booleanOrText(std::move(cell)));
      out->push(rt::Value(inner));
    } else {
      out->push(booleanOrText(std::move(line)));
    }
  }
  return rt::Value(out);
}

// With "VVI", the text "1\t2\t\n" becomes [[1, 2]], its cells being integers rather than texts. An
// unknown tag gives an empty array.
rt::Value OneSQL::csvToVector(std::string_view text, std::string_view type) {
  const auto kind = vectorKind(type);
  rt::ArrayPtr out = rt::Array::make();
  if (!kind || text.empty()) return rt::Value(out);
  for (const std::string& line : splitLines(text, '\n')) {
    if (kind->second) {
      rt::ArrayPtr inner = rt::Array::make();
      for (const std::string& cell : splitLines(line, '\t')) inner->push(vectorCell(cell, kind->first));
      out->push(rt::Value(inner));
    } else {
      out->push(vectorCell(line, kind->first));
    }
  }
  return rt::Value(out);
}

// The trip through AMF3 bytes makes a deep copy that shares no inner array with the source. Other
// values, dates included, are returned as passed.
rt::Value OneSQL::clone(const rt::Value& value) {
  if (!value.isArray() && !value.isObject() && !value.isBytes()) return value;
  return rt::amf3Decode(rt::amf3Encode(value));
}

// The result is raw bytes, not readable text, and may contain zero bytes, so rely on its length.
std::string OneSQL::arrToStr(const rt::Value& value) {
  const std::vector<std::uint8_t> bytes = rt::amf3Encode(value);
  return std::string(bytes.begin(), bytes.end());
}

// Doubles each single quote for use inside an SQL text literal: it's becomes it''s. The enclosing
// quotes are left to the caller.
std::string OneSQL::escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

// Cuts only at the end, and tabs stay: " a \r\n" becomes " a".
std::string OneSQL::trim(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  return std::string(text.substr(0, end));
}

bool OneSQL::scalarsEqual(const rt::Value& a, const rt::Value& b) {
  // Booleans compare as 1 and 0, so true equals both 1 and the text "1".
  auto asComparable = [](const rt::Value& v) { return v.isBoolean() ? rt::Value(v.toBoolean() ? 1 : 0) : v; };
  const rt::Value x = asComparable(a);
  const rt::Value y = asComparable(b);
  // Two texts are compared as written, so "1" and "1.0" differ, although the number 1 equals
  // either of them.
  if (x.isText() && y.isText()) return x.text() == y.text();
  auto numberOf = [](const rt::Value& v) { return v.isNumeric() ? v.toNumber() : rt::textToNumber(v.text()); };
  if (x.isNumeric() && y.isNumeric()) return x.toNumber() == y.toNumber();
  if ((x.isNumeric() && y.isText()) || (x.isText() && y.isNumeric())) return numberOf(x) == numberOf(y);
  return x.strictEquals(y);
}
