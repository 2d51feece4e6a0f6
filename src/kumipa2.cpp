// The game binary: reads the command line, sets the runtime up (a window on the real clock, or
// headless on the virtual clock), makes the document root and runs the frames.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/GameArt.h"
#include "framework/Main.h"
#include "framework/MyUtil.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/Browser.h"
#include "runtime/platform/Directories.h"
#include "runtime/platform/InstanceLock.h"
#include "runtime/render/Renderer.h"
#include "runtime/window/DesktopRunner.h"
#include "runtime/window/SdlWindow.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/launch/InputScript.h"
#include "runtime/launch/LaunchOptions.h"

namespace {

// The application object leaves with the run, while the runtime it lives on is still whole (the
// stage itself outlives the other statics of the display list).
int finish(rt::Stage& stage, int status) {
  stage.removeChildren();
  return status;
}

bool noDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0');
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = "kumipa2";
  rt::LaunchOptions options;
  std::string error;
  if (!rt::LaunchOptions::parse(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(rt::LaunchOptions::usage(program).c_str(), stdout);
    return 0;
  }
  if (!options.headless && noDisplay()) {
    std::fprintf(stderr,
                 "%s: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                 "Run with --headless (for example --headless --frames 48 --screenshot shot.png).\n",
                 program.c_str());
    return 1;
  }
  if (options.storageDir.empty()) options.storageDir = rt::LaunchOptions::defaultStorageDir();
  std::error_code ec;
  std::filesystem::create_directories(options.storageDir, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot use the storage folder %s: %s\n", program.c_str(), options.storageDir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  // Before anything reads the folder: a second game on it would undo the first one's saves.
  std::unique_ptr<rt::InstanceLock> lock;
  std::string why;
  const auto outcome = rt::InstanceLock::take(options.storageDir, program + ".lock", lock, why);
  if (outcome == rt::InstanceLock::Outcome::HeldElsewhere) {
    const std::string text = "the game is already running on the storage folder " + options.storageDir +
                             "; close it first, or start this one with another --storage folder.";
    std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
    if (!options.headless) rt::SdlWindow::showError(rt::DesktopRunner::Settings().title, text);
    return 1;
  }
  if (outcome == rt::InstanceLock::Outcome::Unavailable) {
    std::fprintf(stderr, "%s: warning: %s; a second start on this folder is not stopped.\n", program.c_str(), why.c_str());
  }
  rt::LaunchOptions::setCurrent(options);
  rt::Directories::setAppStorage(options.storageDir);
  rt::Browser::setAppSchemes(MyUtil::appSchemes());

  std::vector<rt::ScriptedInput> script;
  if (!options.inputScript.empty() && !rt::InputScript::load(options.inputScript, script)) {
    std::fprintf(stderr, "%s: cannot read the input script %s\n", program.c_str(), options.inputScript.c_str());
    return 1;
  }

  rt::Runtime::reset(options.headless);
  rt::Stage::reset();
  rt::Stage& stage = rt::Stage::get();
  rt::Renderer::get();  // installs the picture decoder and the text measurer before any art loads
  GameArt::loadAll();

  if (options.headless) {
    rt::HeadlessRunner::Settings s;
    s.frames = options.frames.value_or(0);
    s.screenshotsAt = options.screenshotsAt;
    s.screenshotAtEnd = options.screenshot;
    s.script = std::move(script);
    rt::HeadlessRunner runner(stage, std::move(s));
    stage.createRoot<Main>();
    return finish(stage, runner.run());
  }

  // In a window, links open in the system's browser.
  rt::Browser::setMode(rt::Browser::Mode::System);
  rt::DesktopRunner::Settings s;
  s.maxFrames = options.frames.value_or(0);
  s.screenshotsAt = options.screenshotsAt;
  s.screenshotAtEnd = options.screenshot;
  s.recordFile = options.recordFile;
  s.script = std::move(script);
  rt::DesktopRunner runner(stage, std::move(s));
  // The window first: the application object reads the screen size as it starts.
  if (!runner.open(error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 1;
  }
  stage.createRoot<Main>();
  return finish(stage, runner.run());
}
