// The save store's error dialog: shown when the save data cannot be loaded, it offers a reset of
// the save files behind a button that has to be pressed twice, then tells the player to restart.
// The store drives it (MyFileObject::viewAlertMessage); the dialog itself only shows its parts.
//
// Parts, by instance name as the store knows them:
//  - mc_haikei: the backdrop, black at 50 % over the whole screen (it also takes every tap);
//  - mc_dialog: the error panel, frame 1 the message, frame 2 the confirmation, both with the
//    reset button init_btn;
//  - mc_restartDialog: the notice that the app is to be restarted, without a button.
#pragma once

#include "runtime/display/MovieClip.h"

class MfoAlertDialog : public rt::MovieClip {
 public:
  MfoAlertDialog();

  // Puts the three parts at this vertical position (their horizontal ones are the art's).
  void placeParts(double y);
  // The error panel on its frame 1, the restart notice hidden.
  void showErrorPanel();
  // The error panel on its frame 2.
  void showConfirmation();
  // The restart notice instead of the error panel.
  void showRestartNotice();

  rt::MovieClip* mc_dialog() const;
  rt::DisplayObject* mc_haikei() const;
  rt::MovieClip* mc_restartDialog() const;
  // The reset button of the error panel.
  rt::MovieClip* init_btn() const;
};
