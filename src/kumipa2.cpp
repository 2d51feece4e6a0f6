// The game binary: reads the command line, sets the runtime up (a window on the real clock, or
// headless on the virtual clock), makes the document root and runs the frames.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/core/Runtime.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"
#include "runtime/window/DesktopRunner.h"
#include "runtime/window/HeadlessRunner.h"
#include "runtime/window/InputScript.h"
#include "runtime/window/LaunchOptions.h"

namespace {

// Until the application object takes over, the root shows the game's name on the sea.
void createRoot(rt::Stage& stage) {
  auto root = stage.createRoot<rt::Sprite>();
  auto sea = std::make_shared<rt::Shape>();
  sea->graphics().beginFill(0x2EA8D8);
  // Beyond the design area as far as a screen of another shape shows.
  sea->graphics().drawRect(-400, -100, 1440, 1320);
  sea->graphics().endFill();
  root->addChild(sea);
  auto title = std::make_shared<rt::TextField>();
  rt::TextFormat f;
  f.size = 64;
  f.bold = true;
  f.color = 0xFFFFFF;
  f.outlineWidth = 4;
  f.outlineColor = 0x3A3A4A;
  f.align = rt::TextAlign::Center;
  title->setFormat(f);
  title->setText("クミパ.ラグーン");
  title->setWidth(640);
  title->setHeight(100);
  title->setY(480);
  title->setMouseEnabled(false);
  root->addChild(title);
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
  rt::LaunchOptions::setCurrent(options);

  std::vector<rt::ScriptedInput> script;
  if (!options.inputScript.empty() && !rt::InputScript::load(options.inputScript, script)) {
    std::fprintf(stderr, "%s: cannot read the input script %s\n", program.c_str(), options.inputScript.c_str());
    return 1;
  }

  rt::Runtime::reset(options.headless);
  rt::Stage::reset();
  rt::Stage& stage = rt::Stage::get();
  rt::Renderer::get();  // installs the picture decoder and the text measurer before any art loads

  if (options.headless) {
    rt::HeadlessRunner::Settings s;
    s.frames = options.frames.value_or(0);
    s.screenshotsAt = options.screenshotsAt;
    s.screenshotAtEnd = options.screenshot;
    s.script = std::move(script);
    rt::HeadlessRunner runner(stage, std::move(s));
    createRoot(stage);
    return runner.run();
  }

  rt::DesktopRunner::Settings s;
  s.maxFrames = options.frames.value_or(0);
  s.screenshotsAt = options.screenshotsAt;
  s.screenshotAtEnd = options.screenshot;
  s.recordFile = options.recordFile;
  s.script = std::move(script);
  rt::DesktopRunner runner(stage, std::move(s));
  // The window first: the root reads the screen size as it starts.
  if (!runner.open(error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 1;
  }
  createRoot(stage);
  return runner.run();
}
