// The data migration end to end: two devices (two app-storage folders) against the loopback
// server scripted as the migration server, driven through the pop-up by taps and typing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>

#include "MigrationFixture.h"
#include "support/PopupReference.h"
#include "runtime/display/BitmapData.h"
#include "runtime/render/FrameShot.h"
#include "support/ReadmeRows.h"

namespace {

using namespace migration;
using rt::testkit::ScriptedAnswer;
using rt::testkit::TestHttpsServer;

// Carries a save from one device folder to another through the pop-up and checks three things: the
// panel in view, the request bodies the loopback server recorded, and the rows and bytes of the
// database files. An answer is scripted for its path before the tap that asks for it, and waitFor
// then pumps frames until the panel changes. Runs share process-wide settings, so one GameRun
// leaves its scope before the next begins. The last two tests need no migration request: they
// compare pictures and control positions with stored references.
constexpr const char* kKey = "AbCd1234";
constexpr const char* kCode = "9876";

std::string ok(const std::string& rest = "") { return "res_stat=ok" + rest; }
std::string keyAndCode() { return std::string("&savekey=") + kKey + "&rand_id=" + kCode; }

std::string encoded(const fs::path& file) {
  const auto bytes = fileBytes(file);
  return rt::base64Encode(bytes);
}

// Exports device A's data through the pop-up; answers the Base64 text that was uploaded.
std::string exportFrom(const Device& a, TestHttpsServer& server) {
  server.script("/ikou_ver2/get_savekey.php", {200, ok(keyAndCode())});
  server.script("/ikou_ver2/save_json.php", {200, ok(keyAndCode())});
  GameRun run(a, server);
  // This number is the cargo: it must be in the database file before the export, and the importing
  // device reads 42 back after its restart.
  run.app->so->data->set("clear_star", 42);
  EXPECT_TRUE(run.app->so->flush());
  DataIkouPop::show();
  EXPECT_EQ(run.panel(), "top_in");
  run.tap("top_in.okuruBtn");
  EXPECT_EQ(run.panel(), "sousin_in");
  run.tap("sousin_in.sendBtn");
  // Looked at right after the tap, while the request is still under way. The indicator has to be
  // gone again once the sent panel is up.
  EXPECT_TRUE(run.visible("tushinchu"));
  EXPECT_TRUE(run.waitFor([&] { return run.panel() == "sousin2_in"; }));
  EXPECT_FALSE(run.visible("tushinchu"));
  const auto requests = ikouRequests(server);
  EXPECT_EQ(requests.size(), 2u);
  // EXPECT does not leave the function, so the count is tested again before the second request is
  // read. It is 2 only on a server that has served nothing else, since requests pile up over runs.
  return requests.size() == 2 ? field(requests[1], "jsonStr") : "";
}

TEST(Migration, AnExportOnOneDeviceIsImportedOnAnother) {
  TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  Device a, b;

  const std::string uploaded = exportFrom(a, server);
  {
    const auto requests = ikouRequests(server);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].requestLine.starts_with("POST /ikou_ver2/get_savekey.php??xram=")) << requests[0].requestLine;
    EXPECT_EQ(field(requests[0], "app_id"), "126");
    EXPECT_TRUE(std::regex_match(field(requests[0], "qm_user_id"), std::regex("[A-Za-z]{16}")));
    EXPECT_EQ(field(requests[1], "savekey"), kKey);
    EXPECT_EQ(field(requests[1], "rand_id"), kCode);
    EXPECT_EQ(uploaded, encoded(a.backup())) << "the upload is the backup file";
    EXPECT_EQ(stored(a.user(), "dataikou"), "1");
    // The backup was taken after the key had arrived, so it carries the key itself. That is why
    // the importing device finds savekey in its own store later on.
    EXPECT_EQ(stored(a.backup(), "savekey"), kKey);
  }
  {
    // A's next start: the sent panel comes back on top after each scene change.
    GameRun run(a, server);
    EXPECT_TRUE(run.popOnTop());
    EXPECT_EQ(run.panel(), "sousin2_in");
    EXPECT_EQ(run.text("sousin2_in.send_ok_mc.savekey_txt"), kKey);
    EXPECT_EQ(run.text("sousin2_in.send_ok_mc.rand_id_txt"), kCode);
    ASSERT_TRUE(run.changeTo(SceneClass::of<SelectScene>()));
    EXPECT_TRUE(run.popOnTop());
  }

  // Encoding the pair and cutting the first two characters, "x=", leaves just the escaped value.
  // Base64 may contain + and =, and a bare + would be decoded as a space, spoiling the file.
  server.script("/ikou_ver2/save_get.php", {200, ok(keyAndCode() + "&jsonStr=" + rt::UrlVariables{{"x", uploaded}}.encode().substr(2))});
  server.script("/ikou_ver2/save_check.php", {200, ok()});
  server.script("/ikou_ver2/save_comp.php", {200, ok()});
  {
    GameRun run(b, server);
    DataIkouPop::show();
    run.tap("top_in.torikomuBtn");
    EXPECT_EQ(run.panel(), "jusin_in");
    run.type("jusin_in.input_mc.savekey_txt", std::string("  ") + kKey + " ");
    run.type("jusin_in.input_mc.rand_id_txt", kCode);
    run.tap("jusin_in.jusinBtn");
    ASSERT_TRUE(run.waitFor([&] { return run.panel() == "jusin2_in"; }));
    // The panel in view does not prove that the last request has reached the server, so its
    // arrival is awaited before the list is read.
    ASSERT_TRUE(run.waitFor([&] { return server.requestCount("/ikou_ver2/save_comp.php") == 1; }));
    const auto requests = ikouRequests(server);
    // One server serves both devices: entries 0 and 1 are the export's, so the import starts at 2
    // with save_get.php, followed by save_check.php at 3.
    const auto& get = requests[2];
    EXPECT_TRUE(get.requestLine.starts_with("POST /ikou_ver2/save_get.php?xram=")) << get.requestLine;
    EXPECT_EQ(field(get, "savekey"), kKey) << "sent trimmed";
    EXPECT_EQ(field(requests[3], "jsonStr"), uploaded) << "the check carries the file as written";
    EXPECT_EQ(fileBytes(b.user()).size(), fileBytes(a.backup()).size());
    EXPECT_FALSE(fs::exists(b.temporary()));

    run.app->so->data->set("clear_star", 1);
    EXPECT_FALSE(run.app->so->flush()) << "nothing saves until the app starts again";
    ASSERT_TRUE(run.changeTo(SceneClass::of<SelectScene>()));
    EXPECT_TRUE(run.popOnTop());
    EXPECT_EQ(run.panel(), "jusin2_in");
  }
  {
    // A new run drops the store held in memory and reads the file again, so the 42 comes from the
    // imported file and not from the 1 that was set and refused above.
    GameRun restarted(b, server);
    EXPECT_EQ(restarted.app->so->data->get("clear_star").toText(), "42");
    EXPECT_EQ(restarted.app->so->data->get("savekey").toText(), kKey);
  }

  // The cancel on A: the export is withdrawn and the next opening shows the top panel.
  server.script("/ikou_ver2/save_can.php", {200, ok()});
  GameRun run(a, server);
  ASSERT_EQ(run.panel(), "sousin2_in");
  run.tap("sousin2_in.canBtn");
  ASSERT_TRUE(run.waitFor([&] { return run.panel() == "sousin_in"; }));
  const auto cancel = ikouRequests(server).back();
  EXPECT_EQ(field(cancel, "savekey"), kKey);
  EXPECT_EQ(field(cancel, "rand_id"), kCode);
  EXPECT_EQ(stored(a.user(), "dataikou"), "0");
  EXPECT_EQ(stored(a.user(), "savekey"), "");
  DataIkouPop::close();
  DataIkouPop::show();
  EXPECT_EQ(run.panel(), "top_in");
}

// With two different answers the sources can be told apart: the text fields show Other999 and 5555
// from save_json.php, while the buttons copy AbCd1234 and 9876, kept from get_savekey.php.
TEST(Migration, TheSentPanelShowsTheUploadsAnswerWhileTheCopyButtonsCopyTheStoredKey) {
  TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  Device a;
  server.script("/ikou_ver2/get_savekey.php", {200, ok(keyAndCode())});
  server.script("/ikou_ver2/save_json.php", {200, ok("&savekey=Other999&rand_id=5555")});
  GameRun run(a, server);
  DataIkouPop::show();
  run.tap("top_in.okuruBtn");
  run.tap("sousin_in.sendBtn");
  ASSERT_TRUE(run.waitFor([&] { return run.panel() == "sousin2_in"; }));
  EXPECT_EQ(run.text("sousin2_in.send_ok_mc.savekey_txt"), "Other999");
  EXPECT_EQ(run.text("sousin2_in.send_ok_mc.rand_id_txt"), "5555");
  run.tap("sousin2_in.send_ok_mc.copyBtn");
  EXPECT_EQ(rt::Clipboard::text(), kKey);
  EXPECT_TRUE(run.visible("sousin2_in.send_ok_mc.copyMC"));
  run.harness.step(30);
  EXPECT_FALSE(run.visible("sousin2_in.send_ok_mc.copyMC")) << "the notice plays once and hides";
  run.tap("sousin2_in.send_ok_mc.copyBtn2");
  EXPECT_EQ(rt::Clipboard::text(), kCode);
}

// What the receive panel accepts before it sends anything.
TEST(Migration, TheReceiveCheckWantsEightAndFourCharacters) {
  TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  Device b;
  GameRun run(b, server);
  struct Case {
    std::string key, code;
    bool keyNotice, codeNotice;
  };
  // Lengths are taken after trimming: "1234567 " has eight characters as entered but seven without
  // the space, so it is refused. With an empty key, the code "123" gets no notice although it is
  // too short; the empty field alone is marked.
  const Case cases[] = {
      {"", "123", true, false},         // the lengths count only when both fields hold text
      {"1234567", "123", true, true},
      {"123456789", "1234", true, false},
      {"1234567 ", " 12345", true, true},
      {"", "", true, true},
  };
  DataIkouPop::show();
  run.tap("top_in.torikomuBtn");
  for (const Case& c : cases) {
    auto* key = dynamic_cast<rt::TextField*>(run.part("jusin_in.input_mc.savekey_txt"));
    auto* code = dynamic_cast<rt::TextField*>(run.part("jusin_in.input_mc.rand_id_txt"));
    key->setText(c.key);
    code->setText(c.code);
    run.tap("jusin_in.jusinBtn");
    EXPECT_EQ(run.visible("jusin_in.ng_mc2"), c.keyNotice) << "'" << c.key << "' '" << c.code << "'";
    EXPECT_EQ(run.visible("jusin_in.ng_mc3"), c.codeNotice) << "'" << c.key << "' '" << c.code << "'";
    EXPECT_FALSE(run.visible("tushinchu"));
  }
  // Gives a request sent by mistake time to arrive; a count taken at once could miss it.
  rt::testkit::pumpFor(100);
  EXPECT_EQ(ikouRequests(server).size(), 0u);

  // Paste buttons fill the fields from the clipboard; an empty clipboard empties them.
  rt::Clipboard::setText("Pasted12");
  run.tap("jusin_in.input_mc.haritukeBtn");
  EXPECT_EQ(run.text("jusin_in.input_mc.savekey_txt"), "Pasted12");
  rt::Clipboard::setText("");
  run.tap("jusin_in.input_mc.haritukeBtn");
  EXPECT_EQ(run.text("jusin_in.input_mc.savekey_txt"), "");
  run.tap("jusin_in.closeBtn");
  EXPECT_FALSE(DataIkouPop::isShown());
}

}  // namespace

namespace {

// The pop-up alone, over the black stage: what lies beneath changes with the scenes.
std::unique_ptr<rt::BitmapData> popupShot(GameRun& run) {
  // Remembers just the children hidden here, so the loop after the capture cannot bring up one
  // that was hidden before.
  std::vector<rt::DisplayObject*> hidden;
  for (int i = 0; i < run.app->numChildren(); ++i) {
    rt::DisplayObject* child = run.app->getChildAt(i);
    if (child != run.pop().popMc() && child->visible()) {
      child->setVisible(false);
      hidden.push_back(child);
    }
  }
  auto shot = rt::FrameShot::capture(run.harness.stage());
  for (rt::DisplayObject* child : hidden) child->setVisible(true);
  return shot;
}

TEST(Migration, ThePanelsLookAsTheirReferences) {
  TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  Device device;
  GameRun run(device, server);
  DataIkouPop::show();
  run.harness.step();
  EXPECT_TRUE(popuptest::matchesReference(*popupShot(run), "migration_top"));

  run.tap("top_in.okuruBtn");
  EXPECT_TRUE(popuptest::matchesReference(*popupShot(run), "migration_send"));

  // Puts the sent state straight into the map, without an export. The panel is chosen when the
  // pop-up opens, so it has to be closed and shown again for the values to count.
  run.app->so->data->set("dataikou", 1);
  run.app->so->data->set("savekey", "AbCd1234");
  run.app->so->data->set("rand_id", "9876");
  DataIkouPop::close();
  DataIkouPop::show();
  run.tap("sousin2_in.send_ok_mc.copyBtn");
  // Stops the copy notice at a fixed point of its play: two frames from the tap and six more.
  // After thirty it would be gone.
  run.harness.step(6);
  EXPECT_TRUE(popuptest::matchesReference(*popupShot(run), "migration_sent"));
  run.app->so->data->set("dataikou", 0);

  DataIkouPop::close();
  DataIkouPop::show();
  run.tap("top_in.torikomuBtn");
  run.type("jusin_in.input_mc.savekey_txt", "AbCd123");
  run.tap("jusin_in.jusinBtn");
  run.tap("jusin_in.input_mc.rand_id_txt");  // the key's notice shows; the code field has the focus
  EXPECT_TRUE(popuptest::matchesReference(*popupShot(run), "migration_receive"));

  // The received panel is normally reached by an import. Here it is shown directly, after the
  // other four are hidden so that none of them is in the picture.
  for (const char* p : {"top_in", "sousin_in", "sousin2_in", "jusin_in"}) run.part(p)->setVisible(false);
  run.pop().showPanel("jusin2_in");
  EXPECT_TRUE(popuptest::matchesReference(*popupShot(run), "migration_received"));

  // The indicator over the send panel while the request runs.
  run.part("jusin2_in")->setVisible(false);
  run.pop().showPanel("sousin_in");
  run.part("tushinchu")->setVisible(true);
  run.harness.step(5);
  EXPECT_TRUE(popuptest::matchesReference(*popupShot(run), "migration_busy"));
}

}  // namespace

namespace {

// The README's "Where to tap" rows of the pop-up: each control's centre with its panel in view.
TEST(Migration, TheReadmePositionsAreWhereTheControlsAre) {
  TestHttpsServer server;
  Device device;
  GameRun run(device, server);
  DataIkouPop::show();
  std::map<std::string, rt::Point> at;
  // Shows one panel with the other four hidden and notes the centres of its controls under
  // "panel.control". A missing control makes ASSERT_NE leave this lambda, not the test, so the
  // panels after it are still measured.
  auto measure = [&](const char* panel, std::initializer_list<const char*> controls) {
    for (const char* p : {"top_in", "sousin_in", "sousin2_in", "jusin_in", "jusin2_in"}) run.part(p)->setVisible(false);
    run.pop().showPanel(panel);
    for (const char* c : controls) {
      const std::string path = std::string(panel) + "." + c;
      ASSERT_NE(run.part(path), nullptr) << path;
      at[path] = rt::Harness::centreOf(*run.part(path));
    }
  };
  measure("top_in", {"okuruBtn", "torikomuBtn", "closeBtn"});
  measure("sousin_in", {"sendBtn", "closeBtn"});
  measure("sousin2_in", {"send_ok_mc.copyBtn", "send_ok_mc.copyBtn2", "canBtn", "contactButton"});
  measure("jusin_in", {"input_mc.savekey_txt", "input_mc.haritukeBtn", "input_mc.rand_id_txt", "input_mc.haritukeBtn2",
                       "jusinBtn", "closeBtn"});
  if (std::getenv("KP_POPUPS_PRINT")) {
    for (const auto& [name, p] : at) std::printf("| `%s` | %.0f, %.0f |\n", name.c_str(), p.x, p.y);
  }
  std::map<std::string, rt::Point> listed = readmeRows("Data-migration pop-up");
  // Equal counts, together with the lookup of each measured name below, mean that the README has
  // neither a missing row nor one for a control that is not measured.
  EXPECT_EQ(listed.size(), at.size());
  for (const auto& [name, p] : at) {
    ASSERT_TRUE(listed.count(name)) << name << " has no row";
    EXPECT_NEAR(listed[name].x, p.x, 1) << name;
    EXPECT_NEAR(listed[name].y, p.y, 1) << name;
    // A centre at 975 passes and one at 976 does not.
    EXPECT_LT(p.y + 44, 1020) << name << " lies under the advert band";
  }
}

}  // namespace
