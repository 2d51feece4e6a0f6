/*
 * Runs the pop-up in which the player exports the save data and gets a key and a code for it,
 * cancels such an export, or imports data by typing a key and a code. A single shared instance is
 * built by the first show(), which also registers the tap actions and picks the first panel from
 * the save map. The tap actions switch between the panels and hand each request to the store held
 * by main; its answer comes back through a callback to a result method, which shows the next panel
 * or an error notice. The save key dataikou is 1 while an export stands, so a later show() returns
 * to that export's key and code.
 */
#include "savedata/DataIkouPop.h"

#include <cmath>

#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/quillkit/Str.h"
#include "framework/quillkit/Utf16.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/MissingSymbol.h"
#include "runtime/display/Stage.h"
#include "runtime/core/Event.h"
#include "runtime/display/TextField.h"
#include "runtime/platform/Clipboard.h"
#include "savedata/BaseSharedObject.h"
#include "services/SysUtil.h"

std::shared_ptr<DataIkouPop> DataIkouPop::instance_;

namespace {

// The panels that take turns on the clip. A panel left out of this list would stay visible under
// the next one, because hidePanels() works from it.
constexpr const char* kPanels[] = {"top_in", "sousin_in", "sousin2_in", "jusin_in", "jusin2_in"};
// Lengths in UTF-16 units, measured after trimming; onReceive() refuses any other length before it
// asks the store.
constexpr std::size_t kKeyLength = 8;
constexpr std::size_t kCodeLength = 4;

}  // namespace

DataIkouPop::DataIkouPop() : BaseClipClass("DataIkouPop") {}

DataIkouPop::~DataIkouPop() {
  if (popMc_ && popMc_->parent()) popMc_->parent()->removeChild(popMc_.get());
}

// The instance is kept even when build() finds no art, so later calls return early without another
// attempt until dispose() drops it.
void DataIkouPop::show() {
  if (!instance_) {
    instance_ = std::make_shared<DataIkouPop>();
    instance_->build();
  }
  DataIkouPop& pop = *instance_;
  if (!pop.main || !pop.popMc_) return;
  // A clip that already has a parent is only taken off and added again, which brings it to the
  // front. Its controls are registered only when it had no parent, so a repeated show() does not
  // make one tap act twice.
  if (pop.popMc_->parent()) {
    pop.popMc_->parent()->removeChild(pop.popMc_.get());
  } else {
    pop.registerControls();
  }
  pop.showFlg = true;
  pop.main->addChild(pop.popMc_);

  BaseSharedObject* so = pop.main->so.get();
  if (so && so->torikomiSaikidou) return;  // the received panel stays
  pop.hidePanels();
  pop.setVisible("tushinchu", false);
  // An export still stands: its key and code are shown again from the save data, with the cancel
  // button, instead of the start panel.
  if (so && so->data->get("dataikou").toInt() == 1) {
    pop.showPanel("sousin2_in");
    if (auto* t = pop.field("sousin2_in.send_ok_mc.rand_id_txt")) t->setText(so->data->get("rand_id").toText());
    if (auto* t = pop.field("sousin2_in.send_ok_mc.savekey_txt")) t->setText(so->data->get("savekey").toText());
    pop.setVisible("sousin2_in.canBtn", true);
    pop.setVisible("sousin2_in.ng_mc", false);
    return;
  }
  pop.showPanel("top_in");
}

// Takes the pop-up off the display but keeps the instance and its clip for the next show(). The
// click listeners are dropped here because that show() registers them afresh.
void DataIkouPop::close() {
  if (!instance_ || !instance_->showFlg) return;
  DataIkouPop& pop = *instance_;
  if (pop.popMc_->parent()) pop.popMc_->parent()->removeChild(pop.popMc_.get());
  pop.showFlg = false;
  if (pop.main && pop.main->myClickManager) pop.main->myClickManager->removeEventListenerAll(pop.popMc_.get());
}

bool DataIkouPop::isShown() { return instance_ && instance_->showFlg; }

void DataIkouPop::dispose() {
  // An instance that is no longer the shared one must not close its successor.
  if (instance_.get() != this) return;
  // Comes before the reset, since close() does nothing once instance_ is empty. The reset may free
  // this very object, so no member may be used after it.
  close();
  instance_.reset();  // the next show builds a new pop-up
}

void DataIkouPop::build() {
  main = Main::getInstance();
  try {
    popMc_ = rt::ArtLibrary::get().createAs<rt::MovieClip>("DataIkouPopMc");
  } catch (const rt::MissingSymbol&) {
    popMc_ = nullptr;
  }
  if (!popMc_) {
    logError("build() @ the art \"DataIkouPopMc\" is missing; the pop-up cannot show");
    return;
  }
  if (!main) return;
  // The clip covers the visible display; its panels are centred in it.
  popMc_->setX((Main::stageWidth - main->displayWidth) / 2.0);
  popMc_->setY((Main::stageHeight - main->displayHeight) / 2.0);
  setVisible("embeddedFonts", false);
  if (auto* busy = part("tushinchu")) {
    busy->setX(main->displayWidth / 2.0);
    busy->setY(main->displayHeight / 2.0);
  }
  // The copy-done notices: hidden at rest, shown while they play.
  for (const char* path : {"sousin2_in.send_ok_mc.copyMC", "sousin2_in.send_ok_mc.copyMC2"}) {
    auto* notice = dynamic_cast<rt::MovieClip*>(part(path));
    if (!notice) continue;
    // The script of frame 1 is the resting state and that of frame 2 the visible one: onCopy()
    // plays from 2, and the notice hides itself when playback comes round to 1. The raw pointer is
    // enough because the scripts belong to the notice itself.
    notice->addFrameScript(1, [notice] {
      notice->stop();
      notice->setVisible(false);
    });
    notice->addFrameScript(2, [notice] { notice->setVisible(true); });
    notice->gotoAndStop(1);
  }
  // The typing caret blinks behind the text of the input field that has the focus.
  addEventListener(rt::events::ENTER_FRAME, [this](rt::Event&) { updateCaret(); }, 0, this);
}

void DataIkouPop::updateCaret() {
  rt::DisplayObject* caret = part("jusin_in.input_mc.caret");
  if (!caret || !popMc_) return;
  // Off the display the clip has no stage, which counts as no focus and hides the caret.
  rt::TextField* focus = popMc_->stage() ? popMc_->stage()->input().focus() : nullptr;
  const bool ours = focus && (focus == field("jusin_in.input_mc.savekey_txt") || focus == field("jusin_in.input_mc.rand_id_txt"));
  if (!ours) {
    caret->setVisible(false);
    // Starting again from 0 makes the caret appear at once when a field next gets the focus.
    caretFrames_ = 0;
    return;
  }
  // Reckons with text centred in its field: with x 100, width 200 and a text 60 wide the caret
  // stands at 100 + 100 + 30 + 2 = 232, and in an empty field at 202.
  const double textEnd = focus->x() + focus->width() / 2 + (focus->text().empty() ? 0 : focus->textWidth() / 2) + 2;
  caret->setX(textEnd);
  caret->setY(focus->y() + 4);
  // On for half a second, off for half a second (at 24 frames a second).
  caret->setVisible(caretFrames_++ % 24 < 12);
}

// Walks a dotted path down from the clip, one child name at a time: "sousin_in.ng_mc" looks up
// sousin_in, then ng_mc inside it. Answers null when a name is missing or its parent holds no
// children, so callers test the result; an empty path answers the clip itself.
rt::DisplayObject* DataIkouPop::part(std::string_view path) const {
  rt::DisplayObject* at = popMc_.get();
  while (at && !path.empty()) {
    const auto dot = path.find('.');
    const std::string_view name = path.substr(0, dot);
    auto* container = dynamic_cast<rt::DisplayObjectContainer*>(at);
    at = container ? container->getChildByName(name) : nullptr;
    // The last name has no dot and must end the loop with an empty path: npos + 1 wraps to 0 and
    // would keep the same name for ever.
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return at;
}

rt::TextField* DataIkouPop::field(std::string_view path) const { return dynamic_cast<rt::TextField*>(part(path)); }

rt::MovieClip* DataIkouPop::panelShown() const {
  for (const char* name : kPanels) {
    auto* p = dynamic_cast<rt::MovieClip*>(part(name));
    if (p && p->visible()) return p;
  }
  return nullptr;
}

void DataIkouPop::setVisible(std::string_view path, bool on) {
  if (auto* p = part(path)) p->setVisible(on);
}

void DataIkouPop::hidePanels() {
  for (const char* name : kPanels) setVisible(name, false);
}

// Centres the panel by its own size and shows it. It does not hide the others, so callers run
// hidePanels() first.
void DataIkouPop::showPanel(std::string_view name) {
  rt::DisplayObject* panel = part(name);
  if (!panel || !main) return;
  const rt::Rectangle box = panel->getBounds(panel);
  // Cut to a whole coordinate: a display 641 wide and a panel 400 wide give 320.5 - 200 = 120.5,
  // so x is 120.
  panel->setX(std::trunc(main->displayWidth / 2.0 - box.width / 2));
  panel->setY(std::trunc(main->displayHeight / 2.0 - box.height / 2));
  panel->setVisible(true);
}

void DataIkouPop::flushSave(std::string_view key, rt::Value value) {
  if (!main || !main->so) return;
  main->so->data->set(key, std::move(value));
  main->so->flush();
}

void DataIkouPop::registerControls() {
  MyClickManager* taps = main ? main->myClickManager.get() : nullptr;
  if (!taps) return;
  auto on = [&](std::string_view path, std::function<void()> action) {
    // A control missing from the art is skipped. The action is copied into the listener, which
    // outlives this call.
    if (auto* control = part(path)) taps->addEventListener(control, [action](rt::PointerEvent&) { action(); });
  };
  on("top_in.closeBtn", [] { close(); });
  on("sousin_in.closeBtn", [] { close(); });
  on("jusin_in.closeBtn", [] { close(); });
  on("top_in.okuruBtn", [this] {
    hidePanels();
    setVisible("tushinchu", false);
    showPanel("sousin_in");
    setVisible("sousin_in.sendBtn", true);
    setVisible("sousin_in.ng_mc", false);
  });
  on("top_in.torikomuBtn", [this] {
    hidePanels();
    setVisible("tushinchu", false);
    showPanel("jusin_in");
    for (const char* n : {"jusin_in.ng_mc", "jusin_in.ng_mc2", "jusin_in.ng_mc3"}) setVisible(n, false);
    for (const char* f : {"jusin_in.input_mc.savekey_txt", "jusin_in.input_mc.rand_id_txt"}) {
      if (auto* t = field(f)) t->setText("");
    }
  });
  on("sousin_in.sendBtn", [this] { onSend(); });
  on("sousin2_in.canBtn", [this] { onCancel(); });
  on("jusin_in.jusinBtn", [this] { onReceive(); });
  on("sousin2_in.send_ok_mc.copyBtn", [this] { onCopy("savekey", "sousin2_in.send_ok_mc.copyMC"); });
  on("jusin_in.input_mc.haritukeBtn", [this] { onPaste("jusin_in.input_mc.savekey_txt"); });
  on("sousin2_in.send_ok_mc.copyBtn2", [this] { onCopy("rand_id", "sousin2_in.send_ok_mc.copyMC2"); });
  on("jusin_in.input_mc.haritukeBtn2", [this] { onPaste("jusin_in.input_mc.rand_id_txt"); });
  on("sousin2_in.contactButton", [] { SysUtil::openContact(); });
}

// --- export and cancel ---

void DataIkouPop::onSend() {
  setVisible("tushinchu", true);
  setVisible("sousin_in.ng_mc", false);
  logInfo("データ送信します");
  if (!main || !main->so) return;
  // Clears the previous export before asking for a new one, so that if no success follows, show()
  // does not offer an old key as a standing export.
  main->so->data->set("dataikou", 0);
  main->so->data->set("savekey", "");
  main->so->data->set("rand_id", "");
  main->so->flush();
  // The answer may come after dispose(); a weak pointer lets it be dropped then, without keeping
  // the pop-up alive.
  std::weak_ptr<DataIkouPop> self = instance_;
  main->so->sendSaveData([self](int ok, const std::string& key, const std::string& code) {
    if (auto pop = self.lock()) pop->send_res(ok, key, code);
  });
}

// Only 1 means success. The key and code go just to the text fields here, while show(), onCopy()
// and onCancel() read them from the save data.
void DataIkouPop::send_res(int ok, const std::string& savekey, const std::string& rand_id) {
  if (ok == 1) {
    hidePanels();
    setVisible("tushinchu", false);
    showPanel("sousin2_in");
    if (auto* t = field("sousin2_in.send_ok_mc.savekey_txt")) t->setText(savekey);
    if (auto* t = field("sousin2_in.send_ok_mc.rand_id_txt")) t->setText(rand_id);
    setVisible("sousin2_in.ng_mc", false);
    setVisible("sousin2_in.canBtn", true);
    flushSave("dataikou", 1);
  } else {
    setVisible("tushinchu", false);
    setVisible("sousin_in.ng_mc", true);
  }
}

void DataIkouPop::onCancel() {
  setVisible("tushinchu", true);
  if (!main || !main->so) return;
  const rt::ObjectPtr& d = main->so->data;
  std::weak_ptr<DataIkouPop> self = instance_;
  main->so->sendSaveCan(d->get("savekey").toText(), d->get("rand_id").toText(), [self](int ok) {
    if (auto pop = self.lock()) pop->onCancelResult(ok);
  });
}

void DataIkouPop::onCancelResult(int ok) {
  // A failed cancel leaves the save data untouched, so the export still stands and can be
  // cancelled again.
  if (ok != 1) {
    setVisible("tushinchu", false);
    setVisible("sousin2_in.ng_mc", true);
    return;
  }
  logInfo("データ送信キャンセル");
  if (main && main->so) {
    // With dataikou back at 0 the next show() opens the start panel.
    main->so->data->set("dataikou", 0);
    main->so->data->set("savekey", "");
    main->so->flush();
  }
  hidePanels();
  setVisible("tushinchu", false);
  showPanel("sousin_in");
  setVisible("sousin_in.sendBtn", true);
  setVisible("sousin_in.ng_mc", false);
}

void DataIkouPop::onCopy(std::string_view key, std::string_view notice) {
  if (main && main->so) rt::Clipboard::setText(main->so->data->get(key).toText());
  if (auto* clip = dynamic_cast<rt::MovieClip*>(part(notice))) clip->gotoAndPlay(2);
}

void DataIkouPop::onPaste(std::string_view fieldPath) {
  // An empty clipboard empties the field.
  if (auto* t = field(fieldPath)) t->setText(rt::Clipboard::text());
}

// --- import ---

void DataIkouPop::onReceive() {
  // The checks run in two rounds, first for empty fields and then for length, and each round marks
  // both fields before it returns. The notice ng_mc2 belongs to the key and ng_mc3 to the code.
  setVisible("jusin_in.ng_mc2", false);
  setVisible("jusin_in.ng_mc3", false);
  rt::TextField* keyField = field("jusin_in.input_mc.savekey_txt");
  rt::TextField* codeField = field("jusin_in.input_mc.rand_id_txt");
  const std::string key = keyField ? keyField->text() : "";
  const std::string code = codeField ? codeField->text() : "";
  bool wrong = false;
  if (key.empty()) {
    setVisible("jusin_in.ng_mc2", true);
    wrong = true;
  }
  if (code.empty()) {
    setVisible("jusin_in.ng_mc3", true);
    wrong = true;
  }
  if (wrong) return;
  const std::string trimmedKey = Str::trim(key);
  const std::string trimmedCode = Str::trim(code);
  // Blanks around a pasted key do no harm: ten units with one space at each end trim to eight and
  // pass. A key of blanks alone passes the empty test but fails here with length 0.
  if (Utf16::length(trimmedKey) != kKeyLength) {
    setVisible("jusin_in.ng_mc2", true);
    wrong = true;
  }
  if (Utf16::length(trimmedCode) != kCodeLength) {
    setVisible("jusin_in.ng_mc3", true);
    wrong = true;
  }
  if (wrong) return;
  setVisible("jusin_in.ng_mc", false);
  setVisible("tushinchu", true);
  if (!main || !main->so) return;
  std::weak_ptr<DataIkouPop> self = instance_;
  main->so->getSaveData(trimmedKey, trimmedCode, [self](int ok) {
    if (auto pop = self.lock()) pop->onReceiveResult(ok);
  });
}

// A failure leaves the import panel and the typed text in place for another try.
void DataIkouPop::onReceiveResult(int ok) {
  setVisible("tushinchu", false);
  if (ok != 1) {
    setVisible("jusin_in.ng_mc", true);
    return;
  }
  hidePanels();
  showPanel("jusin2_in");
}
