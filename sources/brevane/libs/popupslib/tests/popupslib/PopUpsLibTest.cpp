// The web pop-ups library: its creation (its three services alive, one at a time), its work folder
// under the caches folder, the pop-up on screen, the view's reports and the installs it registers
// and reports once the online client has started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "PopUpsStage.h"
#include "keychain/ShareKeychainStore.h"
#include "popupslib/xpromo/XpromoUtils.h"

namespace {

namespace fs = std::filesystem;
using popupstest::PopUpsStage;

class PopUpsLibTest : public PopUpsStage {};

// Create() takes the tracking facade, the platform layer and the client; the fourth empty argument
// stays empty even in the calls that succeed, so it is not one of the required services.
TEST_F(PopUpsLibTest, MadeOnlyWithItsServicesAliveAndOnlyOnce) {
  // Each of the three services gone in turn gives nothing.
  EXPECT_EQ(PopUpsLib::Create({}, platform_, {}, client_, ""), nullptr);
  EXPECT_EQ(PopUpsLib::Create(tracking_, {}, {}, client_, ""), nullptr);
  EXPECT_EQ(PopUpsLib::Create(tracking_, platform_, {}, {}, ""), nullptr);
  // The refused calls must leave no instance behind, or the valid Create() below would fail as a
  // second one.
  EXPECT_EQ(PopUpsLib::GetInstance(), nullptr);
  std::shared_ptr<PopUpsLib> library = PopUpsLib::Create(tracking_, platform_, {}, client_, "");
  ASSERT_NE(library, nullptr);
  // A different work folder does not help: while one library lives, another Create() returns null
  // and the first stays the instance.
  EXPECT_EQ(PopUpsLib::Create(tracking_, platform_, {}, client_, "other"), nullptr);
  EXPECT_EQ(PopUpsLib::GetInstance(), library);
  // Dropping this pointer ends the library, which frees the single place for the next Create().
  library.reset();
  library = PopUpsLib::Create(tracking_, platform_, {}, client_, "named_wd");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->WorkDirectory(), "named_wd/");
  EXPECT_EQ(library->GetClientId(), popupstest::kClientId);
}

// Traces each given name to two results. For "\a\b" the backslashes turn into slashes and a
// closing slash is added, giving "/a/b/" as the stored name. The base path still has one slash
// after the caches folder, so the folder made is caches/a/b. An empty name falls back to
// popup_lib_wd.
TEST_F(PopUpsLibTest, TheWorkFolderTakesSlashesAndIsMadeUnderTheCaches) {
  struct Case {
    const char* given;
    const char* stored;
    // Relative to the caches folder and without the closing slash, so it serves both the path
    // comparison and the directory check.
    const char* made;
  };
  const fs::path caches = dir_.Path() / "caches";
  for (const Case& c : {Case{"", "popup_lib_wd/", "popup_lib_wd"}, Case{"\\a\\b", "/a/b/", "a/b"},
                        Case{"c/d/", "c/d/", "c/d"}, Case{"e\\", "e/", "e"}}) {
    SCOPED_TRACE(c.given);
    PopUpsLib& library = Make(c.given);
    EXPECT_EQ(library.WorkDirectory(), c.stored);
    EXPECT_EQ(library.BasePath(), caches.string() + "/" + c.made + "/");
    EXPECT_TRUE(fs::is_directory(caches / c.made));
    // The library must go before the next round, because Make() calls Create(), which returns null
    // while another one lives.
    library_.reset();
  }
  // A file in the way of the folder: the library is made all the same.
  { std::ofstream(caches / "blocked") << "x"; }
  EXPECT_NE(PopUpsLib::Create(tracking_, platform_, {}, client_, "blocked"), nullptr);
}

// Show() writes the ids into the shared display state under its lock, and the queries must then
// see them. The comparison is exact: "P1" does not match "p1", and the empty id stops matching
// once something shows.
TEST_F(PopUpsLibTest, ThePopUpOnScreenIsAskedUnderTheDisplayLock) {
  PopUpsLib& library = Make();
  EXPECT_FALSE(library.IsPopupDisplayed());
  // Nothing shows: the empty id is the current one.
  EXPECT_TRUE(library.IsCurrentPopup(""));
  EXPECT_FALSE(library.IsCurrentPopup("p1"));
  Show("p1");
  EXPECT_TRUE(library.IsPopupDisplayed());
  EXPECT_TRUE(library.IsCurrentPopup("p1"));
  EXPECT_FALSE(library.IsCurrentPopup(""));
  EXPECT_FALSE(library.IsCurrentPopup("P1"));
}

// Keeps the reports in order of arrival. A script result is joined with its id, so "ok" for script
// 4 is stored as "ok#4".
struct Listener : PopUpsListener {
  void OnPopupClosed(const std::string& popupId) override { closed.push_back(popupId); }
  void OnScriptResult(const std::string& result, std::int32_t scriptId) override {
    scripts.push_back(result + "#" + std::to_string(scriptId));
  }
  std::vector<std::string> closed;
  std::vector<std::string> scripts;
};

// Drives one pop-up through load, dismissing load and close, and checks who hears of each step.
// The background colour goes to the view on a normal load only, while the loaded callback runs on
// both loads and receives the dismiss flag.
TEST_F(PopUpsLibTest, TheViewsReportsReachTheCallbacksTheColourAndTheListener) {
  PopUpsLib& library = Make();
  auto listener = std::make_shared<Listener>();
  library.SetListener(listener);
  std::vector<std::string> calls;
  {
    PopUpDisplayState& state = library.DisplayState();
    // The lock is confined to this block because Show() below takes the same std::mutex, which a
    // thread must not lock twice.
    std::lock_guard<std::mutex> lock(state.lock);
    state.alpha = 255;
    state.red = 1;
    state.green = 2;
    state.blue = 3;
    // Both callbacks append to a local vector by reference, so it has to outlive every report sent
    // in this case.
    state.loadedCallback = [&](bool dismiss) { calls.push_back(dismiss ? "loaded dismiss" : "loaded"); };
    state.closedCallback = [&](bool dismiss) { calls.push_back(dismiss ? "closed dismiss" : "closed"); };
  }
  Show("p1");
  // Having an id on screen is not enough: the page counts as loaded only after the view reports
  // it.
  EXPECT_FALSE(library.PageLoaded());
  library.OnViewStateChanged(PopUpsLib::kPageLoaded);
  EXPECT_TRUE(library.PageLoaded());
  ASSERT_EQ(view_->colours.size(), 1u);
  // The order is alpha, red, green, blue, as in the view's SetBackgroundColor().
  EXPECT_EQ(view_->colours[0], (std::vector<std::uint32_t>{255, 1, 2, 3}));
  // Dismissing: no colour.
  library.DisplayState().dismiss = true;
  library.OnViewStateChanged(PopUpsLib::kPageLoaded);
  EXPECT_EQ(view_->colours.size(), 1u);
  library.OnViewStateChanged(PopUpsLib::kViewClosed);
  EXPECT_FALSE(library.IsPopupDisplayed());
  // The dismiss flag set before the second load is still set at the close, hence "closed dismiss".
  EXPECT_EQ(calls, (std::vector<std::string>{"loaded", "loaded dismiss", "closed dismiss"}));
  EXPECT_EQ(listener->closed, std::vector<std::string>{"p1"});
  library.OnScriptResult("ok", 4);
  EXPECT_EQ(listener->scripts, std::vector<std::string>{"ok#4"});
  // A listener that is gone hears nothing, and nothing fails.
  listener.reset();
  library.OnViewStateChanged(PopUpsLib::kViewClosed);
  library.OnScriptResult("late", 5);
}

TEST_F(PopUpsLibTest, AnEmptyHostCodeRegistersTheClientAfterASemicolonAndNoNotesReportNothing) {
  PopUpsLib& library = Make();
  ShareKeychainStore& store = ShareKeychainStore::Instance();
  library.RegisterAsInstalled();
  // The host code comes first and is empty here, so the stored list is nothing, the separator,
  // then the client id.
  EXPECT_EQ(store.GetString(XpromoUtils::kInstalledKey), std::string(";") + popupstest::kClientId);
  // Registered again (the next start): the list stays.
  library.RegisterAsInstalled();
  EXPECT_EQ(store.GetString(XpromoUtils::kInstalledKey), std::string(";") + popupstest::kClientId);
  library.ReportInstalls();
  EXPECT_TRUE(events_.empty());
  // The keychain holds the list alone: nothing was written or left for anyone.
  std::size_t items = 0;
  // The stage places the keychain in this temporary folder, so stored items can be counted as
  // files.
  for (const auto& entry : fs::recursive_directory_iterator(dir_.Path() / "keychain"))
    items += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(items, 1u);
}

// With notes for both codes, one ReportInstalls() sends a single event, for the host, yet removes
// both notes. The client's note is reported only when the host has none.
TEST_F(PopUpsLibTest, TheHostCodesNoteIsReportedAndTheClientsNoteDroppedUnreported) {
  PopUpsLib& library = Make();
  library.SetHostGameCode("HOST");
  XpromoUtils records;
  // The fields are separated by bars, and the third one comes back as the event's promoted_game.
  records.SetInstallMessage("report_install|a|HOST|c|d|e|f|g|3", "HOST");
  records.SetInstallMessage("report_install|a|client|c|d|e|f|g|4", popupstest::kClientId);
  library.ReportInstalls();
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0]->GetType(), kPopUpInstallEvent);
  EXPECT_EQ(events_[0]->GetStringParameter("promoted_game"), "HOST");
  EXPECT_EQ(records.GetInstallMessage("HOST"), "");
  EXPECT_EQ(records.GetInstallMessage(popupstest::kClientId), "");
  // Only the client's note: reported.
  records.SetInstallMessage("report_install|a|client|c|d|e|f|g|4", popupstest::kClientId);
  library.ReportInstalls();
  ASSERT_EQ(events_.size(), 2u);
  // The text "client" occurs in the note but is not the client id, so the value must come from the
  // note and not from the code it was stored under.
  EXPECT_EQ(events_[1]->GetStringParameter("promoted_game"), "client");
  EXPECT_EQ(records.GetInstallMessage(popupstest::kClientId), "");
}

}  // namespace
