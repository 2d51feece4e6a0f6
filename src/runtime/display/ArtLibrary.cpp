/*
 * Turns JSON library texts into symbols held by name, and makes display objects, decoded pictures
 * and sound paths from them on request. A file goes through two steps: a quick scan lists its
 * names and keeps the text pending, and the full parse runs when one of those names is looked up
 * or the whole list is wanted. Text handed over directly is parsed at once. Each successful load
 * takes a rising number, and that number, not the moment of parsing, decides which of two symbols
 * of one name counts. Object creation shares one stack of symbols in progress, which stops a
 * symbol from being built inside itself.
 */
#include "runtime/display/ArtLibrary.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#include "runtime/core/Trace.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/PictureCache.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"

namespace rt {

namespace {

using Json = rapidjson::Value;

// A malformed library file: the message says where.
struct BadArt : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A key's value in an object, or null. Of a key given twice the last one counts.
const Json* member(const Json& obj, std::string_view key) {
  // `obj` must already be known to be an object, since rapidjson asserts on member access to
  // anything else. The scan goes on past a match so that a later duplicate replaces an earlier
  // one.
  const Json* found = nullptr;
  for (auto it = obj.MemberBegin(); it != obj.MemberEnd(); ++it) {
    if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == key) found = &it->value;
  }
  return found;
}

std::string str(const Json& v) { return std::string(v.GetString(), v.GetStringLength()); }

// The members of an object by name, each name once (the last of a name counts), in name order.
std::map<std::string, const Json*> membersByName(const Json& obj) {
  // The pointers lead into the parsed document, so the map is usable only while that document
  // lives.
  std::map<std::string, const Json*> out;
  for (auto it = obj.MemberBegin(); it != obj.MemberEnd(); ++it) out[str(it->name)] = &it->value;
  return out;
}

// A whole number written with a point, such as 3.0, is read by rapidjson as a double and does not
// count, so a stop or label at 3.0 is refused.
bool isInteger(const Json& v) { return v.IsInt64() || v.IsUint64(); }

// An integer's value; one above the signed 64-bit range reads as the largest, so range checks
// refuse it.
std::int64_t integer(const Json& v) {
  // Callers test isInteger first, so a value that is not an Int64 here must be an unsigned one
  // above that range.
  return v.IsInt64() ? v.GetInt64() : std::numeric_limits<std::int64_t>::max();
}

// A number as an int, held to the int range (a file cannot make the cast overflow).
int toInt(double d) {
  // The clamp comes before the cast because casting a double outside the int range is undefined.
  // 1e300 gives 2147483647, and 2.9 is cut to 2.
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(d, lo, hi));
}

// Gives a 24-bit colour. A number keeps only its low 24 bits, so 0xFF112233 becomes 0x112233 and
// -1 becomes 0xFFFFFF. A text is read as hexadecimal with or without a prefix, and its digits are
// not expanded: "#F00" is the number 0x000F00.
std::uint32_t parseColor(const Json& v, const std::string& where) {
  if (isInteger(v)) {
    const auto n = v.IsInt64() ? static_cast<std::uint64_t>(v.GetInt64()) : v.GetUint64();
    return static_cast<std::uint32_t>(n & 0xFFFFFF);
  }
  if (v.IsString()) {
    std::string s = str(v);
    if (s.rfind('#', 0) == 0) s = s.substr(1);
    else if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) s = s.substr(2);
    // With one to six hexadecimal digits ensured here, stoul can neither throw nor exceed
    // 0xFFFFFF. A lone "#" leaves an empty text and falls through to the error.
    if (!s.empty() && s.size() <= 6 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      return static_cast<std::uint32_t>(std::stoul(s, nullptr, 16));
    }
  }
  throw BadArt(where + ": a colour must be \"#RRGGBB\", \"0xRRGGBB\" or a number");
}

// The default stands in only for an absent key. A key that is present with another kind of value,
// null included, is an error; flag and text below keep the same rule.
double num(const Json& obj, const char* key, double def, const std::string& where) {
  const Json* v = member(obj, key);
  if (!v) return def;
  if (!v->IsNumber()) throw BadArt(where + ": \"" + key + "\" must be a number");
  return v->GetDouble();
}

bool flag(const Json& obj, const char* key, bool def, const std::string& where) {
  const Json* v = member(obj, key);
  if (!v) return def;
  if (!v->IsBool()) throw BadArt(where + ": \"" + key + "\" must be true or false");
  return v->GetBool();
}

std::string text(const Json& obj, const char* key, const std::string& def, const std::string& where) {
  const Json* v = member(obj, key);
  if (!v) return def;
  if (!v->IsString()) throw BadArt(where + ": \"" + key + "\" must be a text");
  return str(*v);
}

// An empty `file` comes back empty whatever the base, which is how parseSymbol notices a missing
// "file". A path from the root is left alone; "art" and "a.png" give "art/a.png".
std::string joinPath(const std::string& base, const std::string& file) {
  if (file.empty() || file.front() == '/' || base.empty()) return file;
  return base.back() == '/' ? base + file : base + "/" + file;
}

// Replays the listed calls in order onto a fresh Graphics. Element 0 of a call is its name, so its
// arguments count from 1; surplus arguments are ignored.
Graphics parseDrawing(const Json& ops, const std::string& where) {
  if (!ops.IsArray()) throw BadArt(where + ": a drawing is a list of calls");
  Graphics g;
  for (const auto& op : ops.GetArray()) {
    if (!op.IsArray() || op.Empty() || !op[0].IsString()) throw BadArt(where + ": each drawing call is [\"name\", ...]");
    const std::string name = str(op[0]);
    const std::size_t size = op.Size();
    auto arg = [&](std::size_t i) {
      // The bound is tested before indexing, because rapidjson asserts on an index past the end of
      // an array.
      if (i >= size || !op[static_cast<rapidjson::SizeType>(i)].IsNumber()) {
        throw BadArt(where + ": " + name + " needs a number at " + std::to_string(i));
      }
      return op[static_cast<rapidjson::SizeType>(i)].GetDouble();
    };
    // The default applies only when the call is too short. An argument that is there but is not a
    // number still fails in `arg`.
    auto optArg = [&](std::size_t i, double def) { return i < size ? arg(i) : def; };
    if (name == "beginFill") {
      // The colour may be a text, so it cannot go through `arg`, and the length has to be checked
      // here before op[1] is touched.
      if (size < 2) throw BadArt(where + ": beginFill needs a colour");
      g.beginFill(parseColor(op[1], where), optArg(2, 1));
    } else if (name == "endFill") {
      g.endFill();
    } else if (name == "lineStyle") {
      if (size == 1) {
        g.lineStyle();
      } else {
        g.lineStyle(arg(1), size > 2 ? parseColor(op[2], where) : 0, optArg(3, 1));
      }
    } else if (name == "moveTo") {
      g.moveTo(arg(1), arg(2));
    } else if (name == "lineTo") {
      g.lineTo(arg(1), arg(2));
    } else if (name == "curveTo") {
      g.curveTo(arg(1), arg(2), arg(3), arg(4));
    } else if (name == "drawRect") {
      g.drawRect(arg(1), arg(2), arg(3), arg(4));
    } else if (name == "drawRoundRect") {
      // The second corner size falls back to the first: ["drawRoundRect", 0, 0, 50, 20, 8] passes
      // 8 for both.
      g.drawRoundRect(arg(1), arg(2), arg(3), arg(4), arg(5), optArg(6, arg(5)));
    } else if (name == "drawCircle") {
      g.drawCircle(arg(1), arg(2), arg(3));
    } else if (name == "drawEllipse") {
      g.drawEllipse(arg(1), arg(2), arg(3), arg(4));
    } else {
      throw BadArt(where + ": unknown drawing call \"" + name + "\"");
    }
  }
  return g;
}

// Serves both a text symbol, whose own object is passed, and the "text" object of a clip's child.
// Font, size and colours that are not given keep the defaults of the format.
TextSource parseText(const Json& j, const std::string& where) {
  if (!j.IsObject()) throw BadArt(where + ": a text is an object");
  TextSource t;
  t.text = text(j, "text", "", where);
  t.format.font = text(j, "font", t.format.font, where);
  t.format.size = num(j, "size", t.format.size, where);
  if (const Json* c = member(j, "color")) t.format.color = parseColor(*c, where);
  t.format.bold = flag(j, "bold", false, where);
  const std::string align = text(j, "align", "left", where);
  if (align == "left") t.format.align = TextAlign::Left;
  else if (align == "center") t.format.align = TextAlign::Center;
  else if (align == "right") t.format.align = TextAlign::Right;
  else throw BadArt(where + ": \"align\" is left, center or right");
  t.format.leading = num(j, "leading", 0, where);
  t.format.letterSpacing = num(j, "letterSpacing", 0, where);
  t.format.outlineWidth = num(j, "outlineWidth", 0, where);
  if (const Json* c = member(j, "outlineColor")) t.format.outlineColor = parseColor(*c, where);
  t.width = num(j, "width", 100, where);
  t.height = num(j, "height", 100, where);
  // The default depends on the text read above, so "text" has to be read first: "a\nb" becomes
  // multiline unless the key says false.
  t.multiline = flag(j, "multiline", t.text.find('\n') != std::string::npos, where);
  t.wordWrap = flag(j, "wordWrap", false, where);
  t.input = flag(j, "input", false, where);
  return t;
}

// Declared ahead because parseClip and parseClipSymbol call each other for clips described in
// place.
std::shared_ptr<ArtSymbol> parseSymbol(const std::string& name, const Json& j, const std::string& baseDir, int depth);
std::shared_ptr<ArtSymbol> parseClipSymbol(const std::string& name, const Json& j, const std::string& baseDir,
                                           int depth);

// Builds the timeline in the order frames, stops, labels, children, since the later parts are
// checked against the frame count. Frames count from 1. Any mistake throws, so no half-read clip
// gets out.
ClipTimeline parseClip(const std::string& name, const Json& j, const std::string& baseDir, int depth) {
  const std::string where = "clip \"" + name + "\"";
  ClipTimeline tl;
  // The range is checked on the double, before the cast, and a fraction is then cut: 2.5 gives 2
  // frames.
  const double frames = num(j, "frames", 1, where);
  if (frames < 1 || frames > 100000) throw BadArt(where + ": \"frames\" must be 1 or more");
  tl.frames = static_cast<int>(frames);
  if (const Json* stops = member(j, "stops")) {
    if (!stops->IsArray()) throw BadArt(where + ": \"stops\" is a list of frames");
    for (const auto& f : stops->GetArray()) {
      // A number too large for 64 signed bits reads as the largest one and fails the upper bound,
      // so the narrowing to int below cannot lose anything.
      if (!isInteger(f) || integer(f) < 1 || integer(f) > tl.frames) {
        throw BadArt(where + ": stop frames lie in 1.." + std::to_string(tl.frames));
      }
      tl.stops.push_back(static_cast<int>(integer(f)));
    }
  }
  // The last frame may already be among the stops, so this goes before the sort and the removal of
  // repeats: 10 frames with stops [10, 3] and "stopAtEnd" give 3, 10, 10 and then 3, 10.
  if (flag(j, "stopAtEnd", false, where)) tl.stops.push_back(tl.frames);
  std::sort(tl.stops.begin(), tl.stops.end());
  tl.stops.erase(std::unique(tl.stops.begin(), tl.stops.end()), tl.stops.end());
  if (const Json* labels = member(j, "labels")) {
    if (!labels->IsObject()) throw BadArt(where + ": \"labels\" maps names to frames");
    // Labels end up in name order, not in the order of the file or of their frames.
    for (const auto& [label, f] : membersByName(*labels)) {
      if (!isInteger(*f) || integer(*f) < 1 || integer(*f) > tl.frames) {
        throw BadArt(where + ": label \"" + label + "\" is not a frame of the clip");
      }
      tl.labels.emplace_back(label, static_cast<int>(integer(*f)));
    }
  }
  if (const Json* children = member(j, "children")) {
    if (!children->IsArray()) throw BadArt(where + ": \"children\" is a list");
    int index = 0;
    for (const auto& c : children->GetArray()) {
      // Children are counted from 0 in messages, so the third one is reported as "child 2".
      const std::string cw = where + " child " + std::to_string(index++);
      if (!c.IsObject()) throw BadArt(cw + ": a child is an object");
      ChildTrack tr;
      tr.name = text(c, "name", "", cw);
      // The first of "symbol", "shape", "text" and "clip" that is present decides, and the others
      // are ignored. A symbol's name is stored without being looked up, so it may belong to a
      // symbol read later or to another file.
      if (member(c, "symbol")) {
        tr.symbol = text(c, "symbol", "", cw);
      } else if (const Json* shape = member(c, "shape")) {
        auto s = std::make_shared<ArtSymbol>();
        s->kind = ArtSymbol::Kind::Shape;
        s->shape = parseDrawing(*shape, cw);
        tr.inlineSymbol = s;
      } else if (const Json* t = member(c, "text")) {
        auto s = std::make_shared<ArtSymbol>();
        s->kind = ArtSymbol::Kind::Text;
        s->text = parseText(*t, cw);
        tr.inlineSymbol = s;
      } else if (const Json* inner = member(c, "clip")) {
        // Checked here as well as in checkSymbol so that the message names the child's position.
        // The clip gets an empty name, which marks a symbol described in place, and one more level
        // of depth.
        if (!inner->IsObject()) throw BadArt(cw + ": \"clip\" is a clip description");
        // A clip described in place is a clip whatever "type" it names.
        tr.inlineSymbol = parseClipSymbol("", *inner, baseDir, depth + 1);
      } else {
        throw BadArt(cw + ": a child needs \"symbol\", \"shape\", \"text\" or \"clip\"");
      }
      // Without "frames" the child spans the whole clip. The bounds stay 64-bit until they are
      // checked, so an oversized number is refused instead of wrapping.
      std::int64_t from = 1;
      std::int64_t to = tl.frames;
      if (const Json* fr = member(c, "frames")) {
        if (isInteger(*fr)) {
          from = to = integer(*fr);
        } else if (fr->IsArray() && fr->Size() == 2 && isInteger((*fr)[0]) && isInteger((*fr)[1])) {
          from = integer((*fr)[0]);
          to = integer((*fr)[1]);
        } else {
          throw BadArt(cw + ": \"frames\" is a frame or [first, last]");
        }
      }
      if (from < 1 || to > tl.frames || from > to) {
        throw BadArt(cw + ": frames " + std::to_string(from) + ".." + std::to_string(to) + " are not in the clip");
      }
      tr.from = static_cast<int>(from);
      tr.to = static_cast<int>(to);
      // Only the name is kept; whether such a mask exists is not checked at this point.
      tr.maskedBy = text(c, "mask", "", cw);
      // Keys: each key starts from the one before, so a key names only what changes.
      ChildKey prev;
      prev.frame = tr.from;
      // `base` is a copy that gets filled in, so a placement value the key leaves out stays as it
      // was. "tween" and "ease" are not carried over: each key starts again from false and linear.
      auto readKey = [&](const Json& k, ChildKey base, const std::string& kw) {
        base.frame = toInt(num(k, "frame", base.frame, kw));
        base.x = num(k, "x", base.x, kw);
        base.y = num(k, "y", base.y, kw);
        // "scale" is the fallback for both axes and gives way to the single-axis key: {"scale": 2,
        // "scaleY": 1} gives 2 across and 1 down.
        base.scaleX = num(k, "scaleX", num(k, "scale", base.scaleX, kw), kw);
        base.scaleY = num(k, "scaleY", num(k, "scale", base.scaleY, kw), kw);
        base.rotation = num(k, "rotation", base.rotation, kw);
        base.alpha = num(k, "alpha", base.alpha, kw);
        base.visible = flag(k, "visible", base.visible, kw);
        base.tween = flag(k, "tween", false, kw);
        const std::string ease = text(k, "ease", "linear", kw);
        if (ease == "linear") base.ease = Ease::Linear;
        else if (ease == "in") base.ease = Ease::In;
        else if (ease == "out") base.ease = Ease::Out;
        else if (ease == "inOut") base.ease = Ease::InOut;
        else throw BadArt(kw + ": \"ease\" is linear, in, out or inOut");
        return base;
      };
      // Placement given on the child itself is its first key.
      prev = readKey(c, prev, cw);
      // A "frame" written on the child itself would have been read above, so the start is put back
      // to the child's first frame.
      prev.frame = tr.from;
      // With a list of keys, the child's own placement is only the base its first key is filled in
      // from. It is stored as a key itself only when there is no list.
      if (const Json* ks = member(c, "keys")) {
        if (!ks->IsArray() || ks->Empty()) throw BadArt(cw + ": \"keys\" is a list of keyframes");
        bool first = true;
        for (const auto& k : ks->GetArray()) {
          if (!k.IsObject()) throw BadArt(cw + ": a key is an object");
          // Changes add up through `prev`: after a key with x 10, one that gives only y 20 has
          // both x 10 and y 20.
          ChildKey key = readKey(k, prev, cw);
          if (first && !member(k, "frame")) key.frame = tr.from;
          if (key.frame < tr.from || key.frame > tr.to) throw BadArt(cw + ": a key lies outside the child's frames");
          // Frames must rise strictly. A later key without "frame" inherits the frame of the key
          // before it and is refused here.
          if (!tr.keys.empty() && key.frame <= tr.keys.back().frame) throw BadArt(cw + ": keys go in frame order");
          tr.keys.push_back(key);
          prev = key;
          first = false;
        }
        // A list that begins late gets a copy of its first key at the child's first frame, without
        // a tween: for frames 5..20 and a first key at 8, frame 5 has the same placement as frame
        // 8. A finished track thus has at least one key, the first of them at `from`.
        if (tr.keys.front().frame != tr.from) {
          ChildKey start = tr.keys.front();
          start.frame = tr.from;
          start.tween = false;
          tr.keys.insert(tr.keys.begin(), start);
        }
      } else {
        tr.keys.push_back(prev);
      }
      tl.tracks.push_back(std::move(tr));
    }
  }
  return tl;
}

// Bounds the recursion of the parse. The JSON reader accepts any depth, but parseClip calls itself
// through nested clips, and this stops it past depth 32, counting a named symbol as 0.
void checkSymbol(const std::string& name, const Json& j, int depth) {
  const std::string where = "symbol \"" + name + "\"";
  if (depth > 32) throw BadArt(where + ": clips nested too deeply");
  if (!j.IsObject()) throw BadArt(where + ": a symbol is an object");
}

// Does not look at "type", so it can take a child's clip that has none.
std::shared_ptr<ArtSymbol> parseClipSymbol(const std::string& name, const Json& j, const std::string& baseDir,
                                           int depth) {
  checkSymbol(name, j, depth);
  auto s = std::make_shared<ArtSymbol>();
  s->name = name;
  s->kind = ArtSymbol::Kind::Clip;
  s->clip = parseClip(name, j, baseDir, depth);
  return s;
}

// A missing "type" reads as the empty text and ends in the error at the bottom. Clips go to
// parseClipSymbol, which sets the name and kind itself.
std::shared_ptr<ArtSymbol> parseSymbol(const std::string& name, const Json& j, const std::string& baseDir, int depth) {
  checkSymbol(name, j, depth);
  const std::string where = "symbol \"" + name + "\"";
  const std::string type = text(j, "type", "", where);
  if (type == "clip") return parseClipSymbol(name, j, baseDir, depth);
  auto s = std::make_shared<ArtSymbol>();
  s->name = name;
  if (type == "picture") {
    s->kind = ArtSymbol::Kind::Picture;
    s->picture.name = name;
    s->picture.path = joinPath(baseDir, text(j, "file", "", where));
    if (s->picture.path.empty()) throw BadArt(where + ": a picture needs \"file\"");
    // A size that is not given stays 0. ArtLibrary::picture uses these numbers to estimate the
    // memory a decode needs.
    s->picture.width = toInt(num(j, "width", 0, where));
    s->picture.height = toInt(num(j, "height", 0, where));
  } else if (type == "shape") {
    s->kind = ArtSymbol::Kind::Shape;
    const Json* draw = member(j, "draw");
    // A shape without "draw" is allowed and is simply empty.
    s->shape = draw ? parseDrawing(*draw, where) : Graphics();
  } else if (type == "text") {
    s->kind = ArtSymbol::Kind::Text;
    s->text = parseText(j, where);
  } else if (type == "sound") {
    s->kind = ArtSymbol::Kind::Sound;
    s->soundPath = joinPath(baseDir, text(j, "file", "", where));
    if (s->soundPath.empty()) throw BadArt(where + ": a sound needs \"file\"");
  } else {
    throw BadArt(where + ": \"type\" is clip, picture, shape, text or sound");
  }
  return s;
}

// JSON as the library takes it: strict (valid UTF-8, nothing after the value; nesting of any depth
// is read without recursion).
constexpr unsigned kParseFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;

BadArt parseError(std::size_t offset, const std::string& what) {
  return BadArt("parse error at offset " + std::to_string(offset) + ": " + what);
}

// The reader would take a NUL byte for the end of the text.
void checkNoNul(std::string_view text) {
  // Without this check, a complete value followed by a NUL and further bytes would pass as a whole
  // text, the rest unread.
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    throw parseError(static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()), "a NUL byte");
  }
}

void parseDocument(rapidjson::Document& doc, std::string_view text) {
  checkNoNul(text);
  doc.Parse<kParseFlags>(text.data(), text.size());
  if (doc.HasParseError()) {
    throw parseError(doc.GetErrorOffset(), rapidjson::GetParseError_En(doc.GetParseError()));
  }
}

// A whole library text: its symbols by name. Throws BadArt for any mistake.
std::map<std::string, std::shared_ptr<const ArtSymbol>, std::less<>> parseFile(std::string_view text,
                                                                               const std::string& baseDir) {
  // The document has to stay alive until the last symbol is built, because the values used below
  // are pointers into it. One bad symbol throws and drops the whole text, so the caller never
  // installs part of a file.
  rapidjson::Document doc;
  parseDocument(doc, text);
  const Json* symbols = doc.IsObject() ? member(doc, "symbols") : nullptr;
  if (!symbols || !symbols->IsObject()) throw BadArt("the file needs an object \"symbols\"");
  std::map<std::string, std::shared_ptr<const ArtSymbol>, std::less<>> parsed;
  for (const auto& [name, body] : membersByName(*symbols)) {
    // The empty name is kept for symbols described in place, which instantiate tells apart by it.
    if (name.empty()) throw BadArt("a symbol needs a name");
    parsed[name] = parseSymbol(name, *body, baseDir, 0);
  }
  return parsed;
}

// Reads through a library text without building it: the names under its object "symbols" (of two
// "symbols" the last counts, as in a full parse). Throws BadArt where the text is not JSON or has
// no such object. Quick because it builds nothing and leaves the check of the text's UTF-8 to the
// full parse; it reads by recursion, so it stops at a depth no library file comes near (clips
// nest at most 32 deep, about 100 levels of JSON).
class NameScan : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NameScan> {
 public:
  static constexpr int kMaxDepth = 512;

  // The base handler sends null, booleans, numbers and texts here, so any plain value counts as
  // "not an object".
  bool Default() { return value(false); }
  // `value` runs before `enter` because it must see the depth the object sits in, not the depth
  // inside it.
  bool StartObject() { return value(true) && enter(); }
  bool EndObject(rapidjson::SizeType) { return --depth_, true; }
  bool StartArray() { return value(false) && enter(); }
  bool EndArray(rapidjson::SizeType) { return --depth_, true; }
  bool Key(const char* key, rapidjson::SizeType length, bool) {
    // Depth 1 is inside the root object. topKey_ keeps its last key while the scan is deeper, so
    // at depth 2 it still tells whose members are being read. In {"symbols": {"a": {"type":
    // "clip"}}} the name "a" is taken at depth 2, and "type" at depth 3 is passed over.
    if (depth_ == 1) {
      topKey_.assign(key, length);
      if (topKey_ == "symbols") {
        // A second "symbols" starts afresh, so names from the first do not survive it, even if the
        // second is not an object.
        names_.clear();
        symbolsIsObject_ = false;
      }
    } else if (depth_ == 2 && topKey_ == "symbols" && symbolsIsObject_) {
      names_.emplace_back(key, length);
    }
    return true;
  }
  bool tooDeep() const { return depth_ > kMaxDepth; }
  bool hasSymbols() const { return rootIsObject_ && symbolsIsObject_; }
  std::vector<std::string>& names() { return names_; }

 private:
  // A value begins at the current depth.
  bool value(bool object) {
    if (depth_ == 0) rootIsObject_ = object;
    if (depth_ == 1 && topKey_ == "symbols") symbolsIsObject_ = object;
    return true;
  }
  // Returning false makes the reader stop. depth_ is left one past the limit, which is how tooDeep
  // later tells this stop from a syntax error.
  bool enter() { return ++depth_ <= kMaxDepth; }
  int depth_ = 0;
  bool rootIsObject_ = false;
  bool symbolsIsObject_ = false;
  std::string topKey_;
  std::vector<std::string> names_;
};

std::vector<std::string> symbolNamesOf(std::string_view text) {
  checkNoNul(text);
  NameScan scan;
  rapidjson::Reader reader;
  rapidjson::MemoryStream stream(text.data(), text.size());
  // This stream skips a UTF-8 byte order mark at the start of the text.
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(stream);
  const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseDefaultFlags>(in, scan);
  // Asked before the general error, since the reader reports a handler's stop only as a
  // termination and the message would not say why.
  if (scan.tooDeep()) {
    throw parseError(result.Offset(), "nested more than " + std::to_string(NameScan::kMaxDepth) + " deep");
  }
  if (!result) {
    throw parseError(result.Offset(), rapidjson::GetParseError_En(result.Code()));
  }
  if (!scan.hasSymbols()) throw BadArt("the file needs an object \"symbols\"");
  std::vector<std::string> names = std::move(scan.names());
  // A name given twice in the file is listed once, so `load` enters one number for it.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The symbols being made right now, outermost first: a symbol met again inside itself would never
// end (and with two such children would grow without bound), so it is refused.
std::vector<const ArtSymbol*>& making() {
  // There is a single stack for the whole process, not one per thread, so objects must be made on
  // one thread at a time.
  static std::vector<const ArtSymbol*> stack;
  return stack;
}

// Marks a symbol for the length of a scope, and takes the mark off when a constructor or bound
// class throws, too. `busy` has to be asked before the mark is set, or the symbol would find
// itself.
struct Making {
  explicit Making(const ArtSymbol* s) { making().push_back(s); }
  ~Making() { making().pop_back(); }
  static bool busy(const ArtSymbol* s) {
    // More than 64 open marks also count as busy, which bounds chains of distinct symbols.
    return std::find(making().begin(), making().end(), s) != making().end() || making().size() > 64;
  }
};

}  // namespace

ArtLibrary& ArtLibrary::get() {
  static ArtLibrary library;
  return library;
}

// True means only that the text is JSON with an object "symbols". Mistakes inside the symbols show
// up at the full parse, in parsePending. A refused file leaves the library as it was, without
// using up a load number.
bool ArtLibrary::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    trace("[ArtLibrary] <ERROR> load @ cannot read " + path);
    return false;
  }
  // Read whole in one go. A size the stream cannot tell (a folder, a pipe) or far beyond any
  // library file is refused before anything is allocated for it.
  constexpr std::streamoff kLargestFile = std::streamoff{64} << 20;
  PendingFile file;
  file.path = path;
  // The position at the end gives the size; tellg answers -1 when the stream has none.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0);
  if (size > 0 && size <= kLargestFile) {
    file.text.resize(static_cast<std::size_t>(size));
    in.read(file.text.data(), size);
  }
  // The stream's state also catches a read that came back short. An empty file passes this point
  // and is refused by the name scan.
  if (size < 0 || size > kLargestFile || !in) {
    trace("[ArtLibrary] <ERROR> load @ cannot read " + path);
    return false;
  }
  try {
    file.names = symbolNamesOf(file.text);
  } catch (const std::exception& e) {
    trace("[ArtLibrary] <ERROR> load @ " + path + ": " + e.what());
    return false;
  }
  // Paths in the file are relative to its folder: "art/ui.json" gives "art", and "ui.json" gives
  // ".".
  const auto slash = path.rfind('/');
  file.baseDir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  // Numbers only grow and are appended, so in each list of pendingNames_ the last is the newest,
  // as `find` expects. The names are entered before the file is moved into pending_.
  const std::uint64_t order = ++loads_;
  for (const std::string& name : file.names) pendingNames_[name].push_back(order);
  pending_.emplace(order, std::move(file));
  return true;
}

// Parses at once, so any mistake is reported here and nothing is installed. Being the latest load,
// its symbols replace earlier ones of the same name, including those in files still pending.
bool ArtLibrary::loadText(std::string_view text, const std::string& baseDir) {
  std::map<std::string, std::shared_ptr<const ArtSymbol>, std::less<>> parsed;
  try {
    parsed = parseFile(text, baseDir);
  } catch (const std::exception& e) {
    trace(std::string("[ArtLibrary] <ERROR> load @ ") + e.what());
    return false;
  }
  install(parsed, ++loads_);
  return true;
}

// Works from const lookups, so reading a name may change the stored state. A number that is no
// longer pending is ignored.
void ArtLibrary::parsePending(std::uint64_t order) const {
  auto it = pending_.find(order);
  if (it == pending_.end()) return;
  // The file and its names are taken out before the parse. A file that fails is therefore not
  // tried again, and the loops in `find` and `symbolNames` come to an end.
  PendingFile file = std::move(it->second);
  pending_.erase(it);
  for (const std::string& name : file.names) {
    auto n = pendingNames_.find(name);
    if (n == pendingNames_.end()) continue;
    std::erase(n->second, order);
    // An empty list must not stay behind, because `find` reads the last number of whatever list it
    // meets.
    if (n->second.empty()) pendingNames_.erase(n);
  }
  std::map<std::string, std::shared_ptr<const ArtSymbol>, std::less<>> parsed;
  try {
    parsed = parseFile(file.text, file.baseDir);
  } catch (const std::exception& e) {
    trace("[ArtLibrary] <ERROR> load @ " + file.path + ": " + e.what() + " (the file is left out)");
    // Symbols already installed stay as they are, and `find` goes on to an older pending file with
    // the same name.
    return;
  }
  install(parsed, order);
}

// Moves the symbols out of `parsed`, leaving it of no further use. If file 1 and text 2 both hold
// "hero" and file 1 is parsed last, "hero" stays with text 2 while the other names of file 1 are
// added.
void ArtLibrary::install(std::map<std::string, std::shared_ptr<const ArtSymbol>, std::less<>>& parsed,
                         std::uint64_t order) const {
  for (auto& [name, sym] : parsed) {
    Entry& entry = symbols_[name];
    if (entry.symbol && entry.order > order) continue;  // loaded later, parsed earlier
    entry.symbol = std::move(sym);
    entry.order = order;
  }
}

// Drops the class bindings too, so they must be bound again. The load counter runs on, and the
// picture decoder stays.
void ArtLibrary::clear() {
  symbols_.clear();
  pending_.clear();
  pendingNames_.clear();
  classes_.clear();
  PictureCache::get().clear();
}

// Goes through `find`, so the question may set off the full parse of a pending file.
bool ArtLibrary::has(std::string_view name) const { return find(name) != nullptr; }

std::shared_ptr<const ArtSymbol> ArtLibrary::find(std::string_view name) const {
  // A pending file that holds the name and was loaded after what is known of it comes first.
  for (auto p = pendingNames_.find(name); p != pendingNames_.end(); p = pendingNames_.find(name)) {
    // Each round parses the newest pending file for this name or stops. With "a" in files 1 and 3
    // and in text 2, file 3 is parsed and its symbol beats number 1, so file 1 stays pending. The
    // round removes its number from the list, so the loop ends.
    const std::uint64_t newest = p->second.back();
    auto known = symbols_.find(name);
    if (known != symbols_.end() && known->second.order > newest) break;
    parsePending(newest);
  }
  auto it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : it->second.symbol;
}

std::vector<std::string> ArtLibrary::symbolNames() const {
  while (!pending_.empty()) parsePending(pending_.begin()->first);
  // By now each pending file has had its full parse, so the list leaves out names from files that
  // failed it.
  std::vector<std::string> out;
  for (const auto& [name, entry] : symbols_) out.push_back(name);
  return out;
}

// A later binding of the same name replaces the earlier one. An empty factory leaves the symbol to
// be made by `instantiate`.
void ArtLibrary::bindClass(std::string name, ClassFactory factory) { classes_[std::move(name)] = std::move(factory); }

// Answers an object or throws, never null. The symbol must exist even when a class is bound to its
// name, and a sound has no display object.
std::shared_ptr<DisplayObject> ArtLibrary::create(std::string_view name) const {
  auto sym = find(name);
  if (!sym || sym->kind == ArtSymbol::Kind::Sound) throw MissingSymbol(std::string(name));
  if (auto it = classes_.find(name); it != classes_.end() && it->second) {
    if (Making::busy(sym.get())) {
      trace("[ArtLibrary] <ERROR> create @ \"" + sym->name + "\" contains itself");
      throw MissingSymbol(std::string(name));
    }
    // While the factory runs, a further request to make the same symbol is refused, through
    // `create` as well as `instantiate`.
    Making mark(sym.get());
    auto obj = it->second();
    if (!obj) throw MissingSymbol(std::string(name));
    return obj;
  }
  // No mark is set on this path: `instantiate` sets its own and would otherwise find the symbol
  // busy.
  auto obj = instantiate(sym);
  if (!obj) throw MissingSymbol(std::string(name));
  return obj;
}

std::shared_ptr<DisplayObject> ArtLibrary::tryCreate(std::string_view name) const noexcept {
  try {
    return create(name);
  } catch (const MissingSymbol&) {
    // A missing symbol is an ordinary answer here and is not traced; other exceptions are.
    return nullptr;
  } catch (const std::exception& e) {
    trace("[ArtLibrary] <ERROR> create @ " + std::string(name) + ": " + e.what());
    return nullptr;
  } catch (...) {
    // A bound class is game code: whatever it throws must not pass this noexcept.
    trace("[ArtLibrary] <ERROR> create @ " + std::string(name) + ": unknown exception");
    return nullptr;
  }
}

// Builds the plain object for a symbol without looking at bound classes. It also takes unnamed
// symbols described in place. Null means no symbol, a sound, or a symbol that is already being
// made.
std::shared_ptr<DisplayObject> ArtLibrary::instantiate(const std::shared_ptr<const ArtSymbol>& sym) const {
  if (!sym) return nullptr;
  if (Making::busy(sym.get())) {
    trace("[ArtLibrary] <ERROR> create @ \"" + sym->name + "\" contains itself");
    return nullptr;
  }
  // The mark covers the whole switch, so whatever a constructor asks the library to make in turn
  // is checked against this symbol.
  Making mark(sym.get());

  std::shared_ptr<DisplayObject> obj;
  switch (sym->kind) {
    case ArtSymbol::Kind::Clip:
      obj = std::make_shared<MovieClip>(sym);
      break;
    case ArtSymbol::Kind::Picture:
      // The picture is looked up again by name. When it cannot be had, the Bitmap is still made,
      // with no picture in it.
      obj = std::make_shared<Bitmap>(sym->name.empty() ? nullptr : tryPicture(sym->name), true);
      break;
    case ArtSymbol::Kind::Shape: {
      auto shape = std::make_shared<Shape>();
      shape->graphics() = sym->shape;
      obj = shape;
      break;
    }
    case ArtSymbol::Kind::Text: {
      auto t = std::make_shared<TextField>();
      t->setFormat(sym->text.format);
      t->setText(sym->text.text);
      t->setMultiline(sym->text.multiline);
      t->setWordWrap(sym->text.wordWrap);
      t->setInput(sym->text.input);
      t->setWidth(sym->text.width);
      t->setHeight(sym->text.height);
      obj = t;
      break;
    }
    case ArtSymbol::Kind::Sound:
      return nullptr;
  }
  if (!sym->name.empty()) obj->setClassName(sym->name);
  return obj;
}

// Throws when the name is not a picture, but answers null when the picture cannot be decoded. The
// symbol refers to its decoded data only weakly, so once nothing else holds the data, the next
// request decodes it again.
std::shared_ptr<BitmapData> ArtLibrary::picture(std::string_view name) const {
  auto sym = find(name);
  if (!sym || sym->kind != ArtSymbol::Kind::Picture) throw MissingSymbol(std::string(name));
  if (auto kept = sym->decoded.lock()) {
    PictureCache::get().touch(kept.get());
    return kept;
  }
  // One failure is remembered on the symbol, so the decode and its trace are not repeated for each
  // request. Having no decoder counts as a failure as well, so the decoder must be set before a
  // picture is first asked for.
  if (sym->decodeFailed) return nullptr;
  std::shared_ptr<BitmapData> pic;
  if (!decoder_) {
    trace("[ArtLibrary] <ERROR> picture @ no picture decoder for " + sym->picture.path);
  } else {
    const auto& src = sym->picture;
    // Room is made before the decoder allocates, at 4 bytes a pixel: 100 by 50 asks for 20000. A
    // negative size counts as 0, since converting it to an unsigned type would give a huge number.
    PictureCache::get().makeRoom(static_cast<std::size_t>(std::max(src.width, 0)) * static_cast<std::size_t>(std::max(src.height, 0)) * 4);
    try {
      pic = decoder_(sym->picture);
    } catch (const std::exception& e) {
      trace("[ArtLibrary] <ERROR> picture @ " + sym->picture.path + ": " + e.what());
    }
    if (!pic) trace("[ArtLibrary] <ERROR> picture @ cannot decode " + sym->picture.path);
  }
  if (!pic) {
    sym->decodeFailed = true;
    return nullptr;
  }
  // The weak reference is set first, because the next line moves `pic` away.
  sym->decoded = pic;
  return PictureCache::get().keep(std::move(pic));
}

// An unknown name and a failed decode both come out as null here.
std::shared_ptr<BitmapData> ArtLibrary::tryPicture(std::string_view name) const noexcept {
  try {
    return picture(name);
  } catch (...) {
    return nullptr;
  }
}

// Lists the names of the pictures a symbol uses, depth first, without decoding them. Since a
// symbol is visited once, a picture shared by several clips is listed once.
std::vector<std::string> ArtLibrary::picturesUnder(std::string_view name) const {
  std::vector<std::string> out;
  std::vector<const ArtSymbol*> seen;
  // Clips are nested shallowly, so a list of what was seen serves, and stops a clip that names
  // itself.
  std::function<void(const ArtSymbol*)> walk = [&](const ArtSymbol* sym) {
    if (sym == nullptr || std::find(seen.begin(), seen.end(), sym) != seen.end()) return;
    seen.push_back(sym);
    if (sym->kind == ArtSymbol::Kind::Picture) {
      if (!sym->name.empty()) out.push_back(sym->name);
      return;
    }
    if (sym->kind != ArtSymbol::Kind::Clip) return;
    for (const ChildTrack& track : sym->clip.tracks) {
      // The pointer from `find` lives until this call of `walk` returns, so the symbol stays alive
      // while it is read. A name the library does not know gives null and is skipped.
      walk(track.inlineSymbol ? track.inlineSymbol.get() : find(track.symbol).get());
    }
  };
  walk(find(name).get());
  return out;
}

// Answers the path as joined at parse time; whether the file exists is not checked. trySoundPath
// answers nullopt where this throws.
std::string ArtLibrary::soundPath(std::string_view name) const {
  auto sym = find(name);
  if (!sym || sym->kind != ArtSymbol::Kind::Sound) throw MissingSymbol(std::string(name));
  return sym->soundPath;
}

std::optional<std::string> ArtLibrary::trySoundPath(std::string_view name) const {
  auto sym = find(name);
  if (!sym || sym->kind != ArtSymbol::Kind::Sound) return std::nullopt;
  return sym->soundPath;
}

}  // namespace rt
