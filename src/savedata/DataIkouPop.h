// The data-migration pop-up (ikou: migration): one panel at a time over a dimmed screen, above
// every scene. The scene controller shows it whenever a scene change ends while an export is
// pending (save key "dataikou" 1, SQLite store only) or after an import, and closes it otherwise;
// tests open it with show().
//
// Panels of its clip "DataIkouPopMc": top_in (export, import, close), sousin_in (send), sousin2_in
// (sent: the key and code to carry over, copy buttons, cancel; no close while the export is
// pending), jusin_in (receive: the two input fields, paste buttons, receive), jusin2_in
// (received: the app is to be restarted), and the indicator tushinchu while a request runs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/quillkit/BaseClipClass.h"
#include "framework/quillkit/IFDisposable.h"
#include "runtime/core/Value.h"

class Main;

namespace rt {
class TextField;
}

class DataIkouPop : public BaseClipClass, public IFDisposable {
 public:
  DataIkouPop();
  ~DataIkouPop() override;

  static void show();
  static void close();
  static bool isShown();
  // The pop-up of the run, or none before the first show.
  static DataIkouPop* instance() { return instance_.get(); }

  void dispose() override;
  // The export's result: (ok, key, code).
  void send_res(int ok, const std::string& savekey, const std::string& rand_id);

  rt::MovieClip* popMc() const { return popMc_.get(); }
  // A part of the clip by its path ("sousin2_in.send_ok_mc.savekey_txt").
  rt::DisplayObject* part(std::string_view path) const;
  rt::MovieClip* panelShown() const;
  // Centres the panel of that name in the display and shows it.
  void showPanel(std::string_view name);

 private:
  void build();
  void registerControls();
  void hidePanels();
  void updateCaret();
  void setVisible(std::string_view path, bool on);
  rt::TextField* field(std::string_view path) const;
  void flushSave(std::string_view key, rt::Value value);

  void onSend();
  void onCancel();
  void onCancelResult(int ok);
  void onCopy(std::string_view key, std::string_view notice);
  void onPaste(std::string_view fieldPath);
  void onReceive();
  void onReceiveResult(int ok);

  static std::shared_ptr<DataIkouPop> instance_;
  Main* main = nullptr;
  std::shared_ptr<rt::MovieClip> popMc_;
  bool showFlg = false;
  int caretFrames_ = 0;
};
