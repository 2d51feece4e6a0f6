/*
 * Shows a fetched page as a card on the stage. loadURL hands the address to the loader, whose
 * events end in answered or failed; both replace the title and the link, redraw the card and only
 * then tell the listeners. A press on the card waits in a queue until the poller runs deliver,
 * which offers the link to the listeners and loads it when none prevents that. setViewPort keeps
 * the rectangle in stage units for redraw, which lays the card out from that and the current page.
 * After release the calls that would change the view return at once.
 */
#include "runtime/webview/DesktopWebView.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/PageScan.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/platform/HttpStatusEvent.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"

namespace rt {

namespace {

// The game's look: white panels with an ink outline, the sky and deep sea of the palette.
constexpr std::uint32_t kInk = 0x3A3A4A;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kSky = 0xBFE9FF;
constexpr std::uint32_t kDeep = 0x1B6FA8;
constexpr std::uint32_t kCoral = 0xFF7A6B;
constexpr std::uint32_t kCoralShade = 0xC9655D;
constexpr double kOutline = 4;
constexpr double kTitleSize = 34;
constexpr double kHostSize = 24;
constexpr double kLinkSize = 26;

std::shared_ptr<TextField> cardText(double size, std::uint32_t color, bool bold) {
  auto t = std::make_shared<TextField>();
  TextFormat f;
  f.font = "M PLUS 2";
  f.size = size;
  f.color = color;
  f.bold = bold;
  f.align = TextAlign::Center;
  f.leading = 4;
  t->setFormat(f);
  t->setSelectable(false);
  t->setMouseEnabled(false);
  return t;
}

// The views of a stage share one layer, found by its name and made by the first view that needs
// it.
DisplayObjectContainer& layerOf(Stage& stage) {
  if (auto* layer = stage.child<DisplayObjectContainer>(DesktopWebView::LAYER_NAME)) return *layer;
  auto layer = std::make_shared<Sprite>();
  layer->setName(std::string(DesktopWebView::LAYER_NAME));
  layer->setMouseEnabled(false);  // only its cards take input
  stage.addChild(layer);
  return *layer;
}

}  // namespace

DesktopWebView::DesktopWebView(Stage& stage, const Rectangle& viewPort) : stage_(stage) {
  card_ = std::make_shared<Sprite>();
  card_->setName("webView");
  card_->setButtonMode(true);
  titleText_ = cardText(kTitleSize, kInk, true);
  titleText_->setMultiline(true);
  titleText_->setWordWrap(true);
  hostText_ = cardText(kHostSize, kDeep, false);
  linkText_ = cardText(kLinkSize, kWhite, true);
  linkText_->setText("くわしく見る");
  card_->addChild(titleText_);
  card_->addChild(hostText_);
  card_->addChild(linkText_);
  card_->addEventListener(events::CLICK, [this](Event&) { pressed(); }, 0, this);
  loader_.addEventListener(events::COMPLETE, [this](Event&) { answered(); }, 0, this);
  loader_.addEventListener(events::IO_ERROR, [this](Event& e) { failed(static_cast<ErrorEvent&>(e).text()); }, 0, this);
  loader_.addEventListener(events::SECURITY_ERROR, [this](Event& e) { failed(static_cast<ErrorEvent&>(e).text()); },
                           0, this);
  layerOf(stage_).addChild(card_);
  // Comes last because its redraw writes to the card and to all three texts.
  setViewPort(viewPort);
}

DesktopWebView::~DesktopWebView() { release(); }

void DesktopWebView::keepLayerOnTop() {
  DisplayObjectContainer& layer = layerOf(stage_);
  if (stage_.getChildAt(stage_.numChildren() - 1) != &layer) stage_.raiseToTop(&layer);
}

void DesktopWebView::setViewPort(const Rectangle& devicePixels) {
  if (released_) return;
  viewPort_ = devicePixels;
  // Both corners are converted and then subtracted, so the size is in stage units too, not just
  // the position.
  const Point a = stage_.screenToStage({devicePixels.x, devicePixels.y});
  const Point b = stage_.screenToStage({devicePixels.right(), devicePixels.bottom()});
  area_ = {a.x, a.y, b.x - a.x, b.y - a.y};
  redraw();
  keepLayerOnTop();
}

void DesktopWebView::setVisible(bool on) {
  if (released_) return;
  visible_ = on;
  card_->setVisible(on);
  if (on) keepLayerOnTop();
}

bool DesktopWebView::loadURL(const std::string& url) {
  if (released_ || !PageScan::isWebAddress(url)) return false;
  requested_ = url;
  // location() gives the new address at once, while the title and the link stay those of the page
  // before until answered or failed replaces them.
  location_ = url;
  UrlRequest request(url);
  request.maxAnswerBytes = kMaxPageBytes;
  loader_.load(request);
  return true;
}

// A page of any status is scanned and shown; only the notice differs. A 404 page still puts its
// title on the card, but listeners get ERROR with "HTTP status 404".
void DesktopWebView::answered() {
  location_ = loader_.url().empty() ? requested_ : loader_.url();
  const PageFacts facts = PageScan::scan(loader_.data());
  title_ = facts.title;
  link_ = facts.link;
  redraw();
  const int status = loader_.status();
  if (status >= 200 && status < 300) {
    dispatchEvent(Event(std::string(events::COMPLETE)));
  } else {
    dispatchEvent(ErrorEvent(events::ERROR, "HTTP status " + std::to_string(status)));
  }
}

void DesktopWebView::failed(const std::string& why) {
  if (!loader_.url().empty()) location_ = loader_.url();
  // Without a link a press does nothing, so a failed load cannot lead on to the link of the page
  // before.
  title_.clear();
  link_.clear();
  redraw();
  dispatchEvent(ErrorEvent(events::ERROR, why));
}

void DesktopWebView::pressed() {
  if (released_ || link_.empty()) return;
  // Copied now, since another load may change link_ before the notice is delivered.
  const std::string target = link_;
  // The platform's view tells of a navigation between frames, not inside the press.
  later([this, target] {
    LocationChangeEvent e(target);
    // A listener may destroy the view. The token is taken before the dispatch and tested first
    // after it, because released_ can be read only while the view exists.
    const auto life = lifeToken();
    dispatchEvent(e);
    if (life.expired() || released_ || e.isDefaultPrevented()) return;
    loadURL(target);
  });
}

void DesktopWebView::later(std::function<void()> notice) {
  notices_.push_back(std::move(notice));
  poller_.start([this] { deliver(); }, this);
}

// Stops the poller and empties the queue before running anything: a notice added meanwhile starts
// the poller again and waits for the next round. Stopping afterwards would cancel that new start.
void DesktopWebView::deliver() {
  poller_.stop();
  const auto life = lifeToken();
  std::deque<std::function<void()>> due;
  due.swap(notices_);
  for (auto& notice : due) {
    if (life.expired() || released_) return;
    notice();
  }
}

// May be called twice, as the destructor calls it too. The card leaves the stage but the shared
// layer stays, since other views may have cards on it.
void DesktopWebView::release() {
  if (released_) return;
  released_ = true;
  loader_.close();
  notices_.clear();
  poller_.stop();
  if (auto* p = card_->parent()) p->removeChild(card_.get());
}

std::string DesktopWebView::cardTitle() const { return titleText_->text(); }
std::string DesktopWebView::cardHost() const { return hostText_->text(); }

std::string DesktopWebView::hostOf(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = address.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') return std::string(rest.substr(0, rest.find(']') + 1));
  return std::string(rest.substr(0, rest.find(':')));
}

void DesktopWebView::redraw() {
  const double w = std::max(0.0, area_.width);
  const double h = std::max(0.0, area_.height);
  card_->setX(area_.x);
  card_->setY(area_.y);
  Graphics& g = *card_->graphics();
  g.clear();
  const double radius = std::min({28.0, w / 4, h / 4});
  // The panel, with a pale band across its top for the address.
  g.lineStyle(kOutline, kInk);
  g.beginFill(kWhite);
  g.drawRoundRect(0, 0, w, h, radius * 2);
  g.endFill();
  g.lineStyle();
  // A height of 500 gives a band of 70; a height of 300 would give 42 and is raised to 52.
  const double band = std::clamp(h * 0.14, 52.0, 84.0);
  if (h > band * 2 && w > radius * 2) {
    // Two fills: shapes inside one fill cancel where they overlap.
    g.beginFill(kSky);
    // Inset by half the outline, with the corner reduced to match: a radius of 28 becomes 26, so
    // the band follows the inside of the outline.
    g.drawRoundRect(kOutline / 2, kOutline / 2, w - kOutline, band, radius * 2 - kOutline);
    g.endFill();
    g.beginFill(kSky);
    // Squares off the lower corners that the rounded fill left, so the band ends in a straight
    // edge.
    g.drawRect(kOutline / 2, band / 2, w - kOutline, band / 2);
    g.endFill();
    g.beginFill(kInk, 0.15);
    g.drawRect(kOutline / 2, band, w - kOutline, 2);
    g.endFill();
  }
  // A page with a link shows what a press on it does: a button-like pill at the bottom.
  const double pillW = std::min(260.0, w - 60), pillH = 64;
  // The pill needs a card of at least 240 by 276: a width of 240 leaves pillW at 180, and a height
  // of 276 is just 52 + 64 + 160. On a smaller card the pill is hidden, but a press still follows
  // the link.
  const bool pill = !link_.empty() && h >= band + pillH + 160 && pillW >= 180;
  linkText_->setVisible(pill);
  const double textBottom = pill ? h - pillH - 36 : h;
  if (pill) {
    const double px = (w - pillW) / 2, py = h - pillH - 28;
    g.lineStyle(kOutline, kInk);
    g.beginFill(kCoralShade);
    g.drawRoundRect(px, py, pillW, pillH, pillH);
    g.endFill();
    g.lineStyle();
    g.beginFill(kCoral);
    // The lighter face ends 8 above the pill's bottom, so the shade shows below it as an edge. The
    // label is centred on that face, hence pillH - 8 further down.
    g.drawRoundRect(px + 2, py + 2, pillW - 4, pillH - 10, pillH - 6);
    g.endFill();
    linkText_->setX(px);
    linkText_->setWidth(pillW);
    linkText_->setHeight(kLinkSize * 1.5);
    linkText_->setY(py + (pillH - 8 - kLinkSize * 1.5) / 2 + 1);
  }
  hostText_->setText(hostOf(location_));
  hostText_->setX(16);
  hostText_->setWidth(std::max(0.0, w - 32));
  hostText_->setHeight(kHostSize * 1.5);
  hostText_->setY(std::max(0.0, (band - kHostSize * 1.5) / 2));
  titleText_->setText(title_);
  titleText_->setX(30);
  titleText_->setWidth(std::max(0.0, w - 60));
  const double room = std::max(0.0, textBottom - band - 24);
  // Read only after the text and the width are set, because the wrapped height depends on both. A
  // title taller than the room is held to it, and a short one is centred between band and
  // textBottom.
  const double textH = std::min(titleText_->textHeight() + 8, room);
  titleText_->setHeight(textH);
  titleText_->setY(band + std::max(12.0, (textBottom - band - textH) / 2));
}

}  // namespace rt
