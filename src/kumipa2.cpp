// The game binary: reads the command line, sets the runtime up (a window on the real clock, or
// headless on the virtual clock), makes the document root and runs the frames.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/GameArt.h"
#include "framework/Main.h"
#include "framework/MyUtil.h"
#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/Browser.h"
#include "runtime/platform/Directories.h"
#include "runtime/platform/InstanceLock.h"
#include "runtime/render/Renderer.h"
#include "runtime/display/PictureCache.h"
#include "runtime/window/DesktopRunner.h"
#include "runtime/window/SdlWindow.h"
#include "runtime/headless/HeadlessRunner.h"
#include "runtime/launch/LaunchOptions.h"
#include "runtime/launch/RunSettings.h"
#include "runtime/launch/RunStorage.h"
#include "runtime/launch/StopSignals.h"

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
  rt::RunSettings run;
  run.frames = options.frames.value_or(0);
  run.screenshotsAt = options.screenshotsAt;
  run.screenshotAtEnd = options.screenshot;
  std::optional<std::uint64_t> scriptSeed;
  if (!options.inputScript.empty() && !rt::InputScript::load(options.inputScript, run.script, &scriptSeed)) {
    std::fprintf(stderr, "%s: cannot read the input script %s\n", program.c_str(), options.inputScript.c_str());
    return 1;
  }
  // A replay makes its recording's random choices; a headless run repeats; a window run is new.
  const std::uint64_t seed = scriptSeed ? *scriptSeed : options.headless ? rt::kFixedSeed : rt::entropySeed();
  rt::seedRandom(seed);

  rt::RunStorage storage;
  if (!storage.prepare(options, error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 1;
  }
  options.storageDir = storage.folder();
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
  // A recording keeps the saves it starts from, for its replays.
  if (!options.recordFile.empty() && !storage.keepSnapshot(options.recordFile, error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 1;
  }
  rt::LaunchOptions::setCurrent(options);
  rt::Directories::setAppStorage(options.storageDir);
  rt::Browser::setAppSchemes(MyUtil::appSchemes());
  // From here on a stop signal closes the run as a closed window does.
  rt::StopSignals::install();

  rt::Runtime::reset(options.headless);
  rt::Stage::reset();
  rt::Stage& stage = rt::Stage::get();
  rt::Renderer::get();  // installs the picture decoder and the text measurer before any art loads
  rt::PictureCache::get().setBudget(static_cast<std::size_t>(options.pictureBudgetMb) << 20);
  GameArt::loadAll();

  if (options.headless) {
    rt::HeadlessRunner runner(stage, std::move(run));
    stage.createRoot<Main>();
    return finish(stage, runner.run());
  }

  // In a window, links open in the system's browser.
  rt::Browser::setMode(rt::Browser::Mode::System);
  rt::DesktopRunner::Settings s;
  s.run = std::move(run);
  s.recordFile = options.recordFile;
  s.seed = seed;
  rt::DesktopRunner runner(stage, std::move(s));
  // The window first: the application object reads the screen size as it starts.
  if (!runner.open(error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 1;
  }
  stage.createRoot<Main>();
  return finish(stage, runner.run());
}
