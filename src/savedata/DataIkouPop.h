// The data-migration pop-up (ikou: migration), which the scene controller shows or closes at the
// end of every scene change. This configuration keeps its save data in the file store, which never
// asks for a migration, so for now the pop-up only keeps whether it was asked to show: the panels,
// their transfer and their art come with the SQLite store's migration work.
#pragma once

#include "framework/quillkit/BaseClipClass.h"
#include "framework/quillkit/IFDisposable.h"

class DataIkouPop : public BaseClipClass, public IFDisposable {
 public:
  DataIkouPop();

  static void show();
  static void close();
  static bool isShown();

  void dispose() override;

 private:
  static bool showFlg;
};
