// What the art library knows of one symbol, parsed once from the library's JSON (the format is in
// assets/README.md): a timeline clip, a picture, a vector shape, a text field or a sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display/Graphics.h"
#include "runtime/display/TextFormat.h"

namespace rt {

class BitmapData;
struct ArtSymbol;

enum class Ease : std::uint8_t { Linear, In, Out, InOut };

// The state of a timeline child from a keyframe on.
struct ChildKey {
  int frame = 1;
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
  bool visible = true;
  bool tween = false;  // placement and alpha move toward the next key, frame by frame
  Ease ease = Ease::Linear;
};

// One child on a clip's timeline: present on frames from..to (inclusive), instance name kept.
struct ChildTrack {
  std::string name;                              // instance name; empty for an unnamed child
  std::string symbol;                            // the library symbol it shows, or
  std::shared_ptr<const ArtSymbol> inlineSymbol; // one described in place
  int from = 1;
  int to = 1;
  std::vector<ChildKey> keys;  // sorted by frame, the first at `from`
  std::string maskedBy;        // instance name of the track whose object masks this one
};

// A child described in place and held still at (x, y) on frames from..to: how art made in code
// (a stand-in for a symbol the library lacks) lays out its children.
inline ChildTrack stillTrack(std::string name, std::shared_ptr<const ArtSymbol> symbol, int from = 1, int to = 1,
                             double x = 0, double y = 0) {
  ChildTrack t;
  t.name = std::move(name);
  t.inlineSymbol = std::move(symbol);
  t.from = from;
  t.to = to;
  ChildKey key;
  key.frame = from;
  key.x = x;
  key.y = y;
  t.keys.push_back(key);
  return t;
}

struct ClipTimeline {
  int frames = 1;
  std::vector<int> stops;  // frames on which the clip stops by itself, ascending
  std::vector<std::pair<std::string, int>> labels;
  std::vector<ChildTrack> tracks;  // bottom first
};

struct PictureSource {
  std::string name;  // the symbol name
  std::string path;  // absolute path of the .svg or .png file
  int width = 0;     // wanted size in pixels; 0 takes the file's own
  int height = 0;
};

struct TextSource {
  std::string text;
  TextFormat format;
  double width = 100;
  double height = 100;
  bool multiline = false;
  bool wordWrap = false;
  bool input = false;  // the player types into it
};

struct ArtSymbol {
  enum class Kind : std::uint8_t { Clip, Picture, Shape, Text, Sound };
  std::string name;
  Kind kind = Kind::Clip;
  ClipTimeline clip;       // Clip
  PictureSource picture;   // Picture
  Graphics shape;          // Shape
  TextSource text;         // Text
  std::string soundPath;   // Sound: absolute path of the sound file
  // A picture is decoded on first use and kept by the picture cache, which may let it go once
  // nothing shows it; it is decoded again when asked for after that. decodeFailed stops a file
  // that would not decode from being retried every time.
  mutable std::weak_ptr<BitmapData> decoded;
  mutable bool decodeFailed = false;
};

}  // namespace rt
