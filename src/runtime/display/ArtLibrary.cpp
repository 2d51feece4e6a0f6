#include "runtime/display/ArtLibrary.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/core/Trace.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"

namespace rt {

namespace {

using json = nlohmann::json;

// A malformed library file: the message says where.
struct BadArt : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::uint32_t parseColor(const json& v, const std::string& where) {
  if (v.is_number_unsigned() || v.is_number_integer()) return static_cast<std::uint32_t>(v.get<long long>()) & 0xFFFFFF;
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.rfind('#', 0) == 0) s = s.substr(1);
    else if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) s = s.substr(2);
    if (!s.empty() && s.size() <= 6 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      return static_cast<std::uint32_t>(std::stoul(s, nullptr, 16));
    }
  }
  throw BadArt(where + ": a colour must be \"#RRGGBB\", \"0xRRGGBB\" or a number");
}

double num(const json& obj, const char* key, double def, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_number()) throw BadArt(where + ": \"" + key + "\" must be a number");
  return it->get<double>();
}

bool flag(const json& obj, const char* key, bool def, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_boolean()) throw BadArt(where + ": \"" + key + "\" must be true or false");
  return it->get<bool>();
}

std::string text(const json& obj, const char* key, const std::string& def, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_string()) throw BadArt(where + ": \"" + key + "\" must be a text");
  return it->get<std::string>();
}

std::string joinPath(const std::string& base, const std::string& file) {
  if (file.empty() || file.front() == '/' || base.empty()) return file;
  return base.back() == '/' ? base + file : base + "/" + file;
}

Graphics parseDrawing(const json& ops, const std::string& where) {
  if (!ops.is_array()) throw BadArt(where + ": a drawing is a list of calls");
  Graphics g;
  for (const auto& op : ops) {
    if (!op.is_array() || op.empty() || !op[0].is_string()) throw BadArt(where + ": each drawing call is [\"name\", ...]");
    const std::string name = op[0].get<std::string>();
    auto arg = [&](std::size_t i) {
      if (i >= op.size() || !op[i].is_number()) throw BadArt(where + ": " + name + " needs a number at " + std::to_string(i));
      return op[i].get<double>();
    };
    auto optArg = [&](std::size_t i, double def) { return i < op.size() ? arg(i) : def; };
    if (name == "beginFill") {
      if (op.size() < 2) throw BadArt(where + ": beginFill needs a colour");
      g.beginFill(parseColor(op[1], where), optArg(2, 1));
    } else if (name == "endFill") {
      g.endFill();
    } else if (name == "lineStyle") {
      if (op.size() == 1) {
        g.lineStyle();
      } else {
        g.lineStyle(arg(1), op.size() > 2 ? parseColor(op[2], where) : 0, optArg(3, 1));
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

TextSource parseText(const json& j, const std::string& where) {
  if (!j.is_object()) throw BadArt(where + ": a text is an object");
  TextSource t;
  t.text = text(j, "text", "", where);
  t.format.font = text(j, "font", t.format.font, where);
  t.format.size = num(j, "size", t.format.size, where);
  if (j.contains("color")) t.format.color = parseColor(j["color"], where);
  t.format.bold = flag(j, "bold", false, where);
  const std::string align = text(j, "align", "left", where);
  if (align == "left") t.format.align = TextAlign::Left;
  else if (align == "center") t.format.align = TextAlign::Center;
  else if (align == "right") t.format.align = TextAlign::Right;
  else throw BadArt(where + ": \"align\" is left, center or right");
  t.format.leading = num(j, "leading", 0, where);
  t.format.letterSpacing = num(j, "letterSpacing", 0, where);
  t.format.outlineWidth = num(j, "outlineWidth", 0, where);
  if (j.contains("outlineColor")) t.format.outlineColor = parseColor(j["outlineColor"], where);
  t.width = num(j, "width", 100, where);
  t.height = num(j, "height", 100, where);
  t.multiline = flag(j, "multiline", t.text.find('\n') != std::string::npos, where);
  t.wordWrap = flag(j, "wordWrap", false, where);
  t.input = flag(j, "input", false, where);
  return t;
}

std::shared_ptr<ArtSymbol> parseSymbol(const std::string& name, const json& j, const std::string& baseDir, int depth);

ClipTimeline parseClip(const std::string& name, const json& j, const std::string& baseDir, int depth) {
  const std::string where = "clip \"" + name + "\"";
  ClipTimeline tl;
  tl.frames = static_cast<int>(num(j, "frames", 1, where));
  if (tl.frames < 1 || tl.frames > 100000) throw BadArt(where + ": \"frames\" must be 1 or more");
  if (auto it = j.find("stops"); it != j.end()) {
    if (!it->is_array()) throw BadArt(where + ": \"stops\" is a list of frames");
    for (const auto& f : *it) {
      if (!f.is_number_integer() || f.get<int>() < 1 || f.get<int>() > tl.frames) {
        throw BadArt(where + ": stop frames lie in 1.." + std::to_string(tl.frames));
      }
      tl.stops.push_back(f.get<int>());
    }
  }
  if (flag(j, "stopAtEnd", false, where)) tl.stops.push_back(tl.frames);
  std::sort(tl.stops.begin(), tl.stops.end());
  tl.stops.erase(std::unique(tl.stops.begin(), tl.stops.end()), tl.stops.end());
  if (auto it = j.find("labels"); it != j.end()) {
    if (!it->is_object()) throw BadArt(where + ": \"labels\" maps names to frames");
    for (const auto& [label, f] : it->items()) {
      if (!f.is_number_integer() || f.get<int>() < 1 || f.get<int>() > tl.frames) {
        throw BadArt(where + ": label \"" + label + "\" is not a frame of the clip");
      }
      tl.labels.emplace_back(label, f.get<int>());
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) throw BadArt(where + ": \"children\" is a list");
    int index = 0;
    for (const auto& c : *it) {
      const std::string cw = where + " child " + std::to_string(index++);
      if (!c.is_object()) throw BadArt(cw + ": a child is an object");
      ChildTrack tr;
      tr.name = text(c, "name", "", cw);
      if (c.contains("symbol")) {
        tr.symbol = text(c, "symbol", "", cw);
      } else if (c.contains("shape")) {
        auto s = std::make_shared<ArtSymbol>();
        s->kind = ArtSymbol::Kind::Shape;
        s->shape = parseDrawing(c["shape"], cw);
        tr.inlineSymbol = s;
      } else if (c.contains("text")) {
        auto s = std::make_shared<ArtSymbol>();
        s->kind = ArtSymbol::Kind::Text;
        s->text = parseText(c["text"], cw);
        tr.inlineSymbol = s;
      } else if (c.contains("clip")) {
        json inner = c["clip"];
        if (!inner.is_object()) throw BadArt(cw + ": \"clip\" is a clip description");
        inner["type"] = "clip";
        tr.inlineSymbol = parseSymbol("", inner, baseDir, depth + 1);
      } else {
        throw BadArt(cw + ": a child needs \"symbol\", \"shape\", \"text\" or \"clip\"");
      }
      tr.from = 1;
      tr.to = tl.frames;
      if (auto fr = c.find("frames"); fr != c.end()) {
        if (fr->is_number_integer()) {
          tr.from = tr.to = fr->get<int>();
        } else if (fr->is_array() && fr->size() == 2 && (*fr)[0].is_number_integer() && (*fr)[1].is_number_integer()) {
          tr.from = (*fr)[0].get<int>();
          tr.to = (*fr)[1].get<int>();
        } else {
          throw BadArt(cw + ": \"frames\" is a frame or [first, last]");
        }
      }
      if (tr.from < 1 || tr.to > tl.frames || tr.from > tr.to) {
        throw BadArt(cw + ": frames " + std::to_string(tr.from) + ".." + std::to_string(tr.to) + " are not in the clip");
      }
      tr.maskedBy = text(c, "mask", "", cw);
      // Keys: each key starts from the one before, so a key names only what changes.
      ChildKey prev;
      prev.frame = tr.from;
      auto readKey = [&](const json& k, ChildKey base, const std::string& kw) {
        base.frame = static_cast<int>(num(k, "frame", base.frame, kw));
        base.x = num(k, "x", base.x, kw);
        base.y = num(k, "y", base.y, kw);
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
      prev.frame = tr.from;
      if (auto ks = c.find("keys"); ks != c.end()) {
        if (!ks->is_array() || ks->empty()) throw BadArt(cw + ": \"keys\" is a list of keyframes");
        bool first = true;
        for (const auto& k : *ks) {
          if (!k.is_object()) throw BadArt(cw + ": a key is an object");
          ChildKey key = readKey(k, prev, cw);
          if (first && !k.contains("frame")) key.frame = tr.from;
          if (key.frame < tr.from || key.frame > tr.to) throw BadArt(cw + ": a key lies outside the child's frames");
          if (!tr.keys.empty() && key.frame <= tr.keys.back().frame) throw BadArt(cw + ": keys go in frame order");
          tr.keys.push_back(key);
          prev = key;
          first = false;
        }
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

std::shared_ptr<ArtSymbol> parseSymbol(const std::string& name, const json& j, const std::string& baseDir, int depth) {
  const std::string where = "symbol \"" + name + "\"";
  if (depth > 32) throw BadArt(where + ": clips nested too deeply");
  if (!j.is_object()) throw BadArt(where + ": a symbol is an object");
  auto s = std::make_shared<ArtSymbol>();
  s->name = name;
  const std::string type = text(j, "type", "", where);
  if (type == "clip") {
    s->kind = ArtSymbol::Kind::Clip;
    s->clip = parseClip(name, j, baseDir, depth);
  } else if (type == "picture") {
    s->kind = ArtSymbol::Kind::Picture;
    s->picture.name = name;
    s->picture.path = joinPath(baseDir, text(j, "file", "", where));
    if (s->picture.path.empty()) throw BadArt(where + ": a picture needs \"file\"");
    s->picture.width = static_cast<int>(num(j, "width", 0, where));
    s->picture.height = static_cast<int>(num(j, "height", 0, where));
  } else if (type == "shape") {
    s->kind = ArtSymbol::Kind::Shape;
    s->shape = parseDrawing(j.value("draw", json::array()), where);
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

// The symbols being made right now, outermost first: a symbol met again inside itself would never
// end (and with two such children would grow without bound), so it is refused.
std::vector<const ArtSymbol*>& making() {
  static std::vector<const ArtSymbol*> stack;
  return stack;
}

struct Making {
  explicit Making(const ArtSymbol* s) { making().push_back(s); }
  ~Making() { making().pop_back(); }
  static bool busy(const ArtSymbol* s) {
    return std::find(making().begin(), making().end(), s) != making().end() || making().size() > 64;
  }
};

}  // namespace

ArtLibrary& ArtLibrary::get() {
  static ArtLibrary library;
  return library;
}

bool ArtLibrary::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    trace("[ArtLibrary] <ERROR> load @ cannot read " + path);
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const auto slash = path.rfind('/');
  return loadText(ss.str(), slash == std::string::npos ? std::string(".") : path.substr(0, slash));
}

bool ArtLibrary::loadText(std::string_view text, const std::string& baseDir) {
  std::map<std::string, std::shared_ptr<const ArtSymbol>, std::less<>> parsed;
  try {
    const json doc = json::parse(text);
    if (!doc.is_object() || !doc.contains("symbols") || !doc["symbols"].is_object()) {
      throw BadArt("the file needs an object \"symbols\"");
    }
    for (const auto& [name, body] : doc["symbols"].items()) {
      if (name.empty()) throw BadArt("a symbol needs a name");
      parsed[name] = parseSymbol(name, body, baseDir, 0);
    }
  } catch (const std::exception& e) {
    trace(std::string("[ArtLibrary] <ERROR> load @ ") + e.what());
    return false;
  }
  for (auto& [name, sym] : parsed) symbols_[name] = std::move(sym);
  return true;
}

void ArtLibrary::clear() {
  symbols_.clear();
  classes_.clear();
}

bool ArtLibrary::has(std::string_view name) const { return symbols_.find(name) != symbols_.end(); }

std::shared_ptr<const ArtSymbol> ArtLibrary::find(std::string_view name) const {
  auto it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : it->second;
}

std::vector<std::string> ArtLibrary::symbolNames() const {
  std::vector<std::string> out;
  for (const auto& [name, sym] : symbols_) out.push_back(name);
  return out;
}

void ArtLibrary::bindClass(std::string name, ClassFactory factory) { classes_[std::move(name)] = std::move(factory); }

std::shared_ptr<DisplayObject> ArtLibrary::create(std::string_view name) const {
  auto sym = find(name);
  if (!sym || sym->kind == ArtSymbol::Kind::Sound) throw MissingSymbol(std::string(name));
  if (auto it = classes_.find(name); it != classes_.end() && it->second) {
    if (Making::busy(sym.get())) {
      trace("[ArtLibrary] <ERROR> create @ \"" + sym->name + "\" contains itself");
      throw MissingSymbol(std::string(name));
    }
    Making mark(sym.get());
    auto obj = it->second();
    if (!obj) throw MissingSymbol(std::string(name));
    return obj;
  }
  auto obj = instantiate(sym);
  if (!obj) throw MissingSymbol(std::string(name));
  return obj;
}

std::shared_ptr<DisplayObject> ArtLibrary::tryCreate(std::string_view name) const noexcept {
  try {
    return create(name);
  } catch (const MissingSymbol&) {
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

std::shared_ptr<DisplayObject> ArtLibrary::instantiate(const std::shared_ptr<const ArtSymbol>& sym) const {
  if (!sym) return nullptr;
  if (Making::busy(sym.get())) {
    trace("[ArtLibrary] <ERROR> create @ \"" + sym->name + "\" contains itself");
    return nullptr;
  }
  Making mark(sym.get());

  std::shared_ptr<DisplayObject> obj;
  switch (sym->kind) {
    case ArtSymbol::Kind::Clip:
      obj = std::make_shared<MovieClip>(sym);
      break;
    case ArtSymbol::Kind::Picture:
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

std::shared_ptr<BitmapData> ArtLibrary::picture(std::string_view name) const {
  auto sym = find(name);
  if (!sym || sym->kind != ArtSymbol::Kind::Picture) throw MissingSymbol(std::string(name));
  if (!sym->decodeTried) {
    sym->decodeTried = true;
    if (!decoder_) {
      trace("[ArtLibrary] <ERROR> picture @ no picture decoder for " + sym->picture.path);
    } else {
      try {
        sym->decoded = decoder_(sym->picture);
      } catch (const std::exception& e) {
        trace("[ArtLibrary] <ERROR> picture @ " + sym->picture.path + ": " + e.what());
      }
      if (!sym->decoded) trace("[ArtLibrary] <ERROR> picture @ cannot decode " + sym->picture.path);
    }
  }
  return sym->decoded;
}

std::shared_ptr<BitmapData> ArtLibrary::tryPicture(std::string_view name) const noexcept {
  try {
    return picture(name);
  } catch (...) {
    return nullptr;
  }
}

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
