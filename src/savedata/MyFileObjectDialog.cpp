// MyFileObject's error dialog: shown once per run when the load failed, kept above the game, and
// its two-press reset, which tells the player whether it could set up fresh files.
#include <string>

#include "framework/quillkit/Log.h"
#include "runtime/core/Event.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Stage.h"
#include "savedata/MfoAlertDialog.h"
#include "savedata/MyFileObject.h"

void MyFileObject::viewAlertMessage() {
  if (ALERT_FLG) return;
  rt::DisplayObjectContainer* root = main.get();
  rt::Stage* stage = SWF_STAGE.get();
  if (CLOSED_FLG || !root || !stage) return;
  ALERT_FLG = 1;
  if (!alertDialog) {
    alertDialog = std::make_shared<MfoAlertDialog>();
    alertDialog->placeParts(stage->stageHeight() / 2);
  }
  if (auto* parent = alertDialog->parent()) parent->removeChild(alertDialog.get());
  root->addChild(alertDialog);
  // Copies that exist but cannot be read are one thing; a folder or storage that takes no write
  // (fresh files could not be set up, or the storage failed) is another, and no reset mends it.
  const bool unreadable = FILE_STATUS == READ_FAILURE && !LESS_MEMORY_FLG;
  alertDialog->showErrorPanel(unreadable ? MfoAlertDialog::Trouble::Unreadable : MfoAlertDialog::Trouble::CannotSave);
  if (auto* button = alertDialog->init_btn()) {
    clickListener_ = button->addEventListener(rt::events::CLICK, [this](rt::Event&) { _init_btn(); }, 0, this);
  }
  // At the end of the frame, after every frame handler (a scene change raises the loading cover in
  // its own), so that the frame is drawn with the dialog on top.
  frameListener_ = alertDialog->addEventListener(rt::events::EXIT_FRAME, [this](rt::Event&) { onAlertFrame(); }, 0, this);
  RESET_DIALOG_FLG = 1;
}

void MyFileObject::onAlertFrame() {
  rt::DisplayObjectContainer* root = main.get();
  if (!root || !alertDialog) return;
  memento_main_children = root->numChildren();
  // The dialog stays above scenes and pop-ups for the rest of the run: a run whose saves are all
  // refused must never look like one that saves. Only the in-house full-screen advert goes above.
  if (alertDialog->parent() != root) root->addChild(alertDialog);
  rt::DisplayObject* advert = root->getChildByClassName("Zengamen", true);
  const int n = root->numChildren();
  const bool inPlace = advert ? root->getChildAt(n - 1) == advert && root->getChildAt(n - 2) == alertDialog.get()
                              : root->getChildAt(n - 1) == alertDialog.get();
  if (inPlace) return;
  root->raiseToTop(alertDialog.get());
  if (advert) root->raiseToTop(advert);
}

void MyFileObject::_init_btn() {
  if (!alertDialog) return;
  if (RESET_DIALOG_FLG == 1) {
    alertDialog->showConfirmation();
    RESET_DIALOG_FLG = 2;
  } else if (RESET_DIALOG_FLG == 2) {
    // A reset that could not set up the files must not be shown as done: with the storage failed
    // it touched nothing, and the progress that is there stays for a start that can read it.
    if (deleteALL()) {
      alertDialog->showRestartNotice();
    } else {
      Log::logError("MyFileObject", "_init_btn() @ the reset could not set up fresh save files");
      alertDialog->showResetFailed();
    }
    if (auto* button = alertDialog->init_btn()) button->removeEventListener(clickListener_);
    clickListener_ = 0;
    RESET_DIALOG_FLG = 3;
  }
}

bool MyFileObject::deleteALL() {
  // A copy of the list: a set-up does not change it, but nothing here should depend on that.
  auto stores = instances;
  bool all = true;
  for (auto& [name, store] : stores) {
    if (!store->CLOSED_FLG && !store->initialize()) all = false;
  }
  return all;
}
