// A static way into the sound service: class functions that forward to the live SoundMaster and
// its engine once regist() has taken the application object (done at start-up). Before that
// they do nothing.
#pragma once

#include <string>

class Main;
class SoundMaster;

class SoundDG {
 public:
  static void regist();
  static void setLoopFade(const std::string& name, int ms = 1000);
  static void addBGM(const std::string& name, const std::string& SoundClass, double startTime, int loops,
                     double vol = 0.3, bool sugu = false);
  static void addSE(const std::string& name, const std::string& SoundClass, double startTime, int loops,
                    double vol = 0.8, bool sugu = false);
  static void playSE(const std::string& name);
  static void playBGM(const std::string& name);
  static void playFadeBGM(const std::string& name);
  static void stopFadeBGM();
  static void stopBGM();
  static void stopSE(const std::string& name);

 private:
  static SoundMaster* service();
  static Main* main;
};
