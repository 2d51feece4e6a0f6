// The save store's error dialog: shown when the save data cannot be loaded, it offers a reset of
// the save files behind a button that has to be pressed twice, then tells the player to restart.
// The store drives it (MyFileObject::viewAlertMessage); the dialog itself only shows its parts.
//
// Parts, by instance name as the store knows them:
//  - mc_haikei: the backdrop, black at 50 % over the whole screen (it also takes every tap);
//  - mc_dialog: the error panel with the reset button init_btn: frame 1 the message for save data
//    that cannot be read, frame 2 the confirmation, frame 3 the message for a place where nothing
//    can be saved;
//  - mc_restartDialog: the outcome of the reset, without a button: frame 1 done, restart the app;
//    frame 2 the reset could not be done and the save data is left as it was.
#pragma once

#include "runtime/display/MovieClip.h"

class MfoAlertDialog : public rt::MovieClip {
 public:
  // What the error panel tells the player.
  enum class Trouble {
    Unreadable,  // the save files are there but neither copy can be read
    CannotSave,  // the place takes no write: fresh files cannot be set up, or the storage failed
  };

  MfoAlertDialog();

  // Puts the three parts at this vertical position (their horizontal ones are the art's).
  void placeParts(double y);
  // The error panel with the message for `trouble` (frame 1 or 3), the outcome hidden.
  void showErrorPanel(Trouble trouble);
  // The error panel on its frame 2.
  void showConfirmation();
  // The outcome instead of the error panel: the reset was done (frame 1), or it failed (frame 2).
  void showRestartNotice();
  void showResetFailed();

  rt::MovieClip* mc_dialog() const;
  rt::DisplayObject* mc_haikei() const;
  rt::MovieClip* mc_restartDialog() const;
  // The reset button of the error panel.
  rt::MovieClip* init_btn() const;

 private:
  void showOutcome(int frame);
};
