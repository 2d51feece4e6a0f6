/*
 * Draws the save-error dialog entirely in code and switches between its pages. The helpers at the
 * top make shapes, texts and clips, and dialogSymbol() nests them into one symbol tree, which the
 * constructor hands to the movie clip base. After that the methods find the parts by instance name
 * and change only their position, visibility and frame. Showing one panel hides the other, so the
 * show methods are the way to move between error and outcome.
 */
#include "savedata/MfoAlertDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/ArtSymbol.h"
#include "runtime/display/Graphics.h"

namespace {

// The game's palette.
constexpr std::uint32_t kInk = 0x3A3A4A;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kCoral = 0xFF7A6B;
constexpr std::uint32_t kCoralShade = 0xD9584A;
constexpr double kOutline = 6;  // pop-up panels carry a thick ink outline
// Centred on kCentreX, a panel spans x = 50 to 590 of the design width.
constexpr double kPanelWidth = 540;
constexpr double kCentreX = 320;  // the middle of the 640-unit design width

using Symbol = std::shared_ptr<rt::ArtSymbol>;

Symbol shape(const std::function<void(rt::Graphics&)>& draw) {
  auto s = std::make_shared<rt::ArtSymbol>();
  s->kind = rt::ArtSymbol::Kind::Shape;
  draw(s->shape);
  return s;
}

Symbol text(std::string body, double size, std::uint32_t color, bool bold, double width, double height) {
  auto s = std::make_shared<rt::ArtSymbol>();
  s->kind = rt::ArtSymbol::Kind::Text;
  s->text.text = std::move(body);
  s->text.format.size = size;
  s->text.format.color = color;
  s->text.format.bold = bold;
  s->text.format.align = rt::TextAlign::Center;
  s->text.format.leading = 8;
  s->text.width = width;
  s->text.height = height;
  s->text.multiline = true;
  return s;
}

// Every frame is entered as a stop, so a clip rests on the page chosen by gotoAndStop() instead of
// playing on. Frames count from 1.
Symbol clip(std::string name, int frames, std::vector<rt::ChildTrack> tracks) {
  auto s = std::make_shared<rt::ArtSymbol>();
  s->name = std::move(name);
  s->kind = rt::ArtSymbol::Kind::Clip;
  s->clip.frames = frames;
  for (int f = 1; f <= frames; ++f) s->clip.stops.push_back(f);
  s->clip.tracks = std::move(tracks);
  return s;
}

// A text box centred on x = 0 of its part.
rt::ChildTrack label(Symbol symbol, int from, int to, double y) {
  // The width is read before the next line moves the symbol away. For a width of 500 the box
  // starts at x = -250, while y is its top edge.
  const double w = symbol->text.width;
  return rt::stillTrack("", std::move(symbol), from, to, -w / 2, y);
}

// One frame of a panel: its heading and its message, centred.
void addPage(std::vector<rt::ChildTrack>& tracks, int frame, std::string heading, std::string message, double headingY,
             double messageY, double messageHeight) {
  // Both tracks begin and end on the same frame, so a page's texts vanish when the clip goes to
  // another frame.
  tracks.push_back(label(text(std::move(heading), 36, kInk, true, 500, 56), frame, frame, headingY));
  tracks.push_back(label(text(std::move(message), 26, kInk, false, 500, messageHeight), frame, frame, messageY));
}

// The origin is the panel's middle: a height of 480 runs from y = -240 to 240, and the text and
// button positions count from there.
Symbol panel(double height) {
  return shape([height](rt::Graphics& g) {
    g.lineStyle(kOutline, kInk);
    g.beginFill(kWhite);
    g.drawRoundRect(-kPanelWidth / 2, -height / 2, kPanelWidth, height, 56);
    g.endFill();
  });
}

Symbol resetButton() {
  constexpr double w = 300, h = 96;
  auto face = shape([](rt::Graphics& g) {
    // The darker lower edge first, then the face over all but its bottom.
    g.lineStyle(4, kInk);
    g.beginFill(kCoralShade);
    g.drawRoundRect(-w / 2, -h / 2, w, h, 40);
    g.endFill();
    g.lineStyle();
    g.beginFill(kCoral);
    // The face ends at y = 38 and the shade at 48, which leaves a 10-unit lower edge but only 2
    // units at the top and sides.
    g.drawRoundRect(-w / 2 + 2, -h / 2 + 2, w - 4, h - 12, 36);
    g.endFill();
  });
  auto caption = text("リセットする", 34, kWhite, true, w, 56);
  caption->text.format.outlineWidth = 3;
  caption->text.format.outlineColor = kInk;
  return clip("", 1, {rt::stillTrack("", face), label(caption, 1, 1, -30)});
}

std::shared_ptr<const rt::ArtSymbol> dialogSymbol() {
  // Built on the first call and then shared as const by every dialog, so state such as the current
  // page must live in the clips, not here.
  static const std::shared_ptr<const rt::ArtSymbol> symbol = [] {
    auto backdrop = shape([](rt::Graphics& g) {
      // Far past the design area: the visible area of a tall or wide screen is larger.
      g.beginFill(0x000000, 0.5);
      g.drawRect(-1600, -2000, 3200, 4000);
      g.endFill();
    });

    constexpr double panelH = 480;
    // The background comes first and spans all three frames, so each page's texts lie over it.
    std::vector<rt::ChildTrack> errorTracks{rt::stillTrack("", panel(panelH), 1, 3, 0, 0)};
    addPage(errorTracks, 1, "セーブデータエラー",
            "セーブデータを読み込めませんでした。\n"
            "このままでは進み具合を保存できません。\n"
            "データをリセットすると、\n"
            "はじめから遊べるようになります。",
            -205, -130, 190);
    addPage(errorTracks, 2, "確認",
            "本当にリセットしますか？\n"
            "これまでの記録はすべて消えます。\n"
            "もう一度ボタンを押すと\n"
            "リセットします。",
            -205, -130, 190);
    addPage(errorTracks, 3, "保存できません",
            "この場所にはセーブデータを\n"
            "書き込めないため、保存できません。\n"
            "保存先を確かめてから、\n"
            "アプリを再起動してください。",
            -205, -130, 190);
    // One track over frames 1 to 3 keeps the button on every page. At y = 160 it covers 112 to
    // 208, below the message box, which ends at 60. init_btn() looks it up by this name.
    errorTracks.push_back(rt::stillTrack("init_btn", resetButton(), 1, 3, 0, 160));
    auto errorPanel = clip("", 3, std::move(errorTracks));

    constexpr double noticeH = 300;
    std::vector<rt::ChildTrack> noticeTracks{rt::stillTrack("", panel(noticeH), 1, 2, 0, 0)};
    addPage(noticeTracks, 1, "リセット完了", "セーブデータをリセットしました。\nアプリを再起動してください。", -115, -40, 110);
    addPage(noticeTracks, 2, "リセットできませんでした",
            "セーブデータは消さずに残してあります。\n保存先を確かめてから、\nアプリを再起動してください。", -103, -38, 150);
    auto restartNotice = clip("", 2, std::move(noticeTracks));

    // Both panels sit on the single frame, so visibility alone decides which is seen; until a show
    // method has run, neither is hidden.
    return std::shared_ptr<const rt::ArtSymbol>(clip("MfoAlertDialog", 1, {
        rt::stillTrack("mc_haikei", backdrop, 1, 1, kCentreX, 0),
        rt::stillTrack("mc_restartDialog", restartNotice, 1, 1, kCentreX, 0),
        rt::stillTrack("mc_dialog", errorPanel, 1, 1, kCentreX, 0),
    }));
  }();
  return symbol;
}

}  // namespace

MfoAlertDialog::MfoAlertDialog() : rt::MovieClip(dialogSymbol()) {
  setClassName("MfoAlertDialog");
  setName("alertDialog");
}

rt::MovieClip* MfoAlertDialog::mc_dialog() const { return child<rt::MovieClip>("mc_dialog"); }
rt::DisplayObject* MfoAlertDialog::mc_haikei() const { return getChildByName("mc_haikei"); }
rt::MovieClip* MfoAlertDialog::mc_restartDialog() const { return child<rt::MovieClip>("mc_restartDialog"); }

// Null when either the panel or the button is not found.
rt::MovieClip* MfoAlertDialog::init_btn() const {
  rt::MovieClip* panel = mc_dialog();
  return panel ? panel->child<rt::MovieClip>("init_btn") : nullptr;
}

void MfoAlertDialog::placeParts(double y) {
  // The casts give the list one element type, as the accessors return different pointer types.
  for (rt::DisplayObject* part : {static_cast<rt::DisplayObject*>(mc_restartDialog()),
                                  static_cast<rt::DisplayObject*>(mc_dialog()), mc_haikei()}) {
    if (part) part->setY(y);
  }
}

void MfoAlertDialog::showErrorPanel(Trouble trouble) {
  if (auto* notice = mc_restartDialog()) notice->setVisible(false);
  if (auto* panel = mc_dialog()) {
    panel->setVisible(true);
    panel->gotoAndStop(trouble == Trouble::Unreadable ? 1 : 3);
  }
}

// Changes the frame only, so the error panel must already be visible. Telling the first press from
// the second is up to the caller.
void MfoAlertDialog::showConfirmation() {
  if (auto* panel = mc_dialog()) panel->gotoAndStop(2);
}

void MfoAlertDialog::showRestartNotice() { showOutcome(1); }

void MfoAlertDialog::showResetFailed() { showOutcome(2); }

// Hiding the error panel takes the reset button away with it; the backdrop stays.
void MfoAlertDialog::showOutcome(int frame) {
  if (auto* panel = mc_dialog()) panel->setVisible(false);
  if (auto* notice = mc_restartDialog()) {
    notice->setVisible(true);
    notice->gotoAndStop(frame);
  }
}
