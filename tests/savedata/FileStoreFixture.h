// Helpers for the file store's tests: a fresh app-storage folder per test, each getLocal a new
// start of the app, and direct access to the files so a test can damage, inspect or prepare them
// the way a crash, a cleaner or an older build would leave them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/Main.h"
#include "runtime/core/Amf3.h"
#include "runtime/core/Value.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/Directories.h"
#include "runtime/platform/SharedObject.h"
#include "runtime/testing/TempDir.h"
#include "savedata/MyFileObject.h"

namespace fs = std::filesystem;

// The application object as the store meets it at start-up: the display root on the stage, which
// opens the store before anything else. It is made bare, without the rest of the start-up (which
// has tests of its own), and put on the stage; then it opens the store as its first step does.
class StoreApp {
 public:
  explicit StoreApp(rt::Harness& harness) : main_(std::make_shared<Main>()) {
    main_->setName("main");
    harness.stage().addChild(main_);
    main_->so = MyFileObject::getLocal(main_->appPrefix);
  }
  ~StoreApp() {
    if (auto* parent = main_->parent()) parent->removeChild(main_.get());
  }
  StoreApp(const StoreApp&) = delete;
  StoreApp& operator=(const StoreApp&) = delete;

  MyFileObject& store() { return static_cast<MyFileObject&>(*main_->so); }
  Main& root() { return *main_; }

 private:
  std::shared_ptr<Main> main_;
};

class StoreFolder {
 public:
  StoreFolder() {
    rt::Directories::setAppStorage(dir_.path());
    rt::SharedObject::setForcePending(false);
    MyFileObject::test_NewRun();
  }
  ~StoreFolder() {
    MyFileObject::test_NewRun();
    rt::SharedObject::setForcePending(false);
    rt::Directories::resetToDefaults();
  }

  const fs::path& path() const { return dir_.path(); }
  fs::path prim() const { return path() / "kumipa2_prim"; }
  fs::path master() const { return path() / "kumipa2_master"; }
  fs::path errorLog() const { return path() / "kumipa2_errorlog"; }
  fs::path seco() const { return path() / "shared-objects" / "kumipa2_seco.amf"; }
  fs::path legacy() const { return path() / "shared-objects" / "kumipa2.amf"; }
  fs::path reserve(int n) const { return path() / ("kumipa2_reserve" + std::to_string(n)); }

  // A new start of the app without a display root (no listeners, no dialog).
  std::shared_ptr<MyFileObject> start() {
    MyFileObject::test_NewRun();
    return MyFileObject::getLocal("kumipa2");
  }

  // Every file below the folder, by relative path.
  std::set<std::string> files() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(path())) {
      if (e.is_regular_file()) out.insert(fs::relative(e.path(), path()).string());
    }
    return out;
  }

  static std::vector<std::uint8_t> bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()),
                                                                static_cast<std::streamsize>(b.size()));
  }
  // The AMF3 value at the start of a file (undefined when missing or unreadable).
  static rt::Value read(const fs::path& p) {
    const auto b = bytes(p);
    if (b.empty()) return {};
    try {
      return rt::amf3Decode(b);
    } catch (const rt::Amf3Error&) {
      return {};
    }
  }
  static void write(const fs::path& p, const rt::Value& v) { writeBytes(p, rt::amf3Encode(v)); }
  static void writeMarker(const fs::path& p) { writeBytes(p, {0, 0, 0, 1}); }
  // Cuts a file to half its length, as a write that stopped midway leaves it.
  static void truncateHalf(const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }

  // Both copies and the marker as a store of this format leaves them.
  void writeCopies(const rt::ObjectPtr& primMap, const rt::ObjectPtr& secoMap) {
    if (primMap) write(prim(), rt::Value(primMap));
    if (secoMap) write(seco(), rt::Value(secoMap));
    writeMarker(master());
  }

  static rt::ObjectPtr map(const fs::path& p) { return read(p).object(); }
  static int generation(const fs::path& p) {
    auto m = map(p);
    return m ? m->get("savelastIterator").toInt() : -1;
  }

 private:
  rt::testkit::TempDir dir_;
};

// A copy at a generation as this store writes it (the old save already imported), with a tag
// saying where it came from.
inline rt::ObjectPtr copyAt(int generation, const std::string& from) {
  return rt::Object::make({{"savelastIterator", generation},
                           {"oldSharedObjectDataConvertedFlg", 1},
                           {"from", from},
                           {"clear_world", generation * 10}});
}

// The first-run save data the start-up writes when `ini` is missing or 0.
inline void writeFirstRunData(rt::Object& data) {
  auto byStage = [](const std::function<rt::Value()>& cell) {
    auto worlds = rt::Array::make();
    for (int w = 1; w <= 7; ++w) {
      auto stages = rt::Array::make();
      for (int s = 1; s <= 5; ++s) stages->set(s, cell());
      worlds->set(w, rt::Value(stages));
    }
    return rt::Value(worlds);
  };
  auto zeros = [] {
    auto a = rt::Array::make();
    for (int i = 0; i <= 50; ++i) a->set(i, 0);
    return rt::Value(a);
  };
  for (const char* key : {"ini", "push_kakunin", "reviewFlg", "pushFlg", "soundNg", "tutEnd", "chudanTime", "reward_time"}) {
    data.set(key, 0);
  }
  data.set("ini", 1);
  data.set("chudan_data", byStage(zeros));
  data.set("clear_data", byStage([] { return rt::Value(100); }));
  data.set("back_data", byStage(zeros));
  for (const char* key : {"view_new", "last_kumipa_flg"}) data.set(key, 0);
  auto keys = rt::Array::make();
  for (int i = 1; i <= 3; ++i) keys->set(i, 1);
  data.set("kagi_su", rt::Value(keys));
  for (const char* key : {"clear_world", "clear_stage", "clear_star"}) data.set(key, 0);
}

