// The lifecycle service (`mainShori` of Main; shori: handling): sets the runtime up at start-up and
// holds the platform services. What start-up needs of it is here: the runtime's frame rate in
// Main::fps, the black stage, and the opt-in chain that the scene controller starts when the title
// is left. Screen fitting, the other platform services, suspension, resumption and the reboot come
// with the lifecycle work.
#pragma once

#include <memory>
#include <string>

#include "framework/SystemBaseClass.h"

class MyOptIn;

class MainShori : public SystemBaseClass {
 public:
  // The first one made is the instance; later ones stay inert. Made before Main registers, so it
  // takes the application object in init().
  MainShori();
  ~MainShori() override;

  static MainShori* instance() { return instance_; }

  // Start-up step 3 of Main.
  void init(bool enableDebugLog = false);

  // The advertising identifier from the opt-in chain, passed on to the adverts.
  void idfaCompletionCallback(const std::string& idfa);

  // Class-wide values other subsystems read.
  static bool chudanSystemFlg;  // an app-initiated pause is open
  static bool kuroobiFlg;       // kuroobi: black bars; the scene controller draws them
  static bool USE_FILL_BLACK;
  static std::string vNo;  // the application's version

  // The opt-in chain (tracking permission, advertising identifier, push).
  std::unique_ptr<MyOptIn> optIn;

 private:
  static MainShori* instance_;
};
