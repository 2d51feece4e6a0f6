// The art and sound library: symbols by name (composed names such as "parts_1_2_3" included),
// read from JSON files in the format of assets/README.md. A file loaded from disk is checked at
// once (its JSON and the names of its symbols) and parsed whole the first time one of its symbols
// is asked for, so a start pays only for the files its first screens use; pictures are decoded the
// first time they are needed, through the decoder the renderer installs, and kept in the picture
// cache (PictureCache), which may let one go once nothing shows it: asked for again, it is decoded
// again.
//
// A missing symbol is the caller's failure to catch: create() and picture() throw MissingSymbol,
// tryCreate() and tryPicture() answer null. Nothing here crashes on bad art: a broken file is
// refused whole with a trace line (a file that is not JSON when it is loaded, one with a mistake
// in a symbol when it is parsed: its symbols are then missing, and those of the same names loaded
// before stay), a child that names a missing symbol is left out with a trace line, an undecodable
// picture shows nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/display/ArtSymbol.h"
#include "runtime/display/MissingSymbol.h"

namespace rt {

class BitmapData;
class DisplayObject;

class ArtLibrary {
 public:
  static ArtLibrary& get();

  // Reads a library file; the files named in it are relative to its folder. A symbol of a name
  // already known replaces the old one (the file loaded last wins, whichever is parsed first).
  // Answers false (and traces why) for an unreadable file or one that is not a JSON object with
  // an object "symbols", which then adds nothing. The symbols themselves are parsed when the
  // first of them is asked for.
  bool load(const std::string& path);
  // Parses a library text at once; false (and a trace line) for any mistake, adding nothing.
  bool loadText(std::string_view json, const std::string& baseDir);
  void clear();

  // These parse the file that holds the name first, where it has not been parsed yet; so has()
  // is false for a symbol of a file refused at its parse. symbolNames() parses every file.
  bool has(std::string_view name) const;
  std::shared_ptr<const ArtSymbol> find(std::string_view name) const;
  std::vector<std::string> symbolNames() const;

  // A new object of the symbol: a MovieClip (or the class bound to the name) for a clip, a Bitmap
  // for a picture, a Shape, a TextField. The object's class name is the symbol's name. Sounds
  // make no display object (MissingSymbol).
  std::shared_ptr<DisplayObject> create(std::string_view name) const;
  std::shared_ptr<DisplayObject> tryCreate(std::string_view name) const noexcept;
  template <class T>
  std::shared_ptr<T> createAs(std::string_view name) const {
    auto p = std::dynamic_pointer_cast<T>(create(name));
    if (!p) throw MissingSymbol(std::string(name));
    return p;
  }

  // The picture of a picture symbol, shared by every caller. Throws MissingSymbol when there is no
  // picture symbol of that name; answers null when the file cannot be decoded.
  std::shared_ptr<BitmapData> picture(std::string_view name) const;
  std::shared_ptr<BitmapData> tryPicture(std::string_view name) const noexcept;
  // The names of the picture symbols a symbol shows on any frame, however deep: itself for a
  // picture, for a clip the pictures of its children's symbols, each once, in the order met.
  // Empty for an unknown name. (A scene decodes these while the cover is still up.)
  std::vector<std::string> picturesUnder(std::string_view name) const;

  // The file of a sound symbol (for the sound engine).
  std::string soundPath(std::string_view name) const;
  std::optional<std::string> trySoundPath(std::string_view name) const;

  // Decoding is drawing work: the renderer installs the decoder (SVG and PNG files).
  using PictureDecoder = std::function<std::shared_ptr<BitmapData>(const PictureSource&)>;
  void setPictureDecoder(PictureDecoder decoder) { decoder_ = std::move(decoder); }
  bool hasPictureDecoder() const { return static_cast<bool>(decoder_); }

  // Makes create(name), and timeline children of that symbol, build this class, for symbols with
  // code of their own (a clip whose frame scripts a class installs in its constructor). The class
  // loads the symbol's art itself (MovieClip(name)).
  using ClassFactory = std::function<std::shared_ptr<DisplayObject>()>;
  void bindClass(std::string name, ClassFactory factory);

  // Builds an object from a symbol description (used for timeline children described in place).
  std::shared_ptr<DisplayObject> instantiate(const std::shared_ptr<const ArtSymbol>& symbol) const;

 private:
  ArtLibrary() = default;

  // A loaded file not parsed yet; `order` says which of two files of one name was loaded last.
  struct PendingFile {
    std::string path;
    std::string text;
    std::string baseDir;
    std::vector<std::string> names;
  };
  struct Entry {
    std::shared_ptr<const ArtSymbol> symbol;
    std::uint64_t order = 0;
  };
  // Parses a pending file, adding what it holds under names that nothing loaded later holds.
  void parsePending(std::uint64_t order) const;
  void install(std::map<std::string, std::shared_ptr<const ArtSymbol>, std::less<>>& parsed,
               std::uint64_t order) const;

  // Parsed on demand by the const look-ups, hence mutable.
  mutable std::map<std::string, Entry, std::less<>> symbols_;
  mutable std::map<std::uint64_t, PendingFile> pending_;
  // For each name of a pending file, the orders of the pending files that hold it, ascending.
  mutable std::map<std::string, std::vector<std::uint64_t>, std::less<>> pendingNames_;
  std::uint64_t loads_ = 0;
  std::map<std::string, ClassFactory, std::less<>> classes_;
  PictureDecoder decoder_;
};

}  // namespace rt
