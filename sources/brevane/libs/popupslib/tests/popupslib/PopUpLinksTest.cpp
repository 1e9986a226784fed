// Links followed in a pop-up: the survey query and who gets the access token, the click types, the
// click event, the promoted-game notes and their report as install events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PopUpsStage.h"
#include "popupslib/xpromo/XpromoUtils.h"

namespace {

using popupstest::PopUpsStage;

TEST(PopUpLinksTest, TheClickTypeOfALink) {
  struct Case {
    const char* url;
    std::int32_t type;
  };
  // The mixed links fix the order of the tests: "autoexit:exit:" stays an auto exit, while an
  // "exit:" later in the link wins over both "xpromo:" and "goto:". The survey and empty links
  // show what falls through to other.
  for (const Case& c :
       {Case{"autoexit:now", kClickAutoExit}, Case{"autoexit:exit:", kClickAutoExit}, Case{"exit:", kClickExit},
        Case{"xpromo:game?then=exit:", kClickExit}, Case{"goto:shop", kClickGoto}, Case{"goto:exit:", kClickExit},
        Case{"https://example.com/", kClickOther}, Case{"survey:https://s.example/", kClickOther},
        Case{"", kClickOther}}) {
    EXPECT_EQ(ClassifyPopUpLink(c.url), c.type) << c.url;
  }
}

// Puts one host on the token allow-list for each test. The configuration is a process-wide object,
// so the earlier list is saved before the constructor body replaces it and is put back in the
// destructor; without that, later tests would run with this host allowed.
class SurveyQueryTest : public ::testing::Test {
 protected:
  SurveyQueryTest() : saved_(kiv::PlatformConfig::Instance().popUpSurveyTokenHosts) {
    kiv::PlatformConfig::Instance().popUpSurveyTokenHosts = {"survey.vantorel.com"};
  }
  ~SurveyQueryTest() override { kiv::PlatformConfig::Instance().popUpSurveyTokenHosts = saved_; }
  std::vector<std::string> saved_;
};

TEST_F(SurveyQueryTest, ThePrefixFollowsTheUrlAndValuesArePercentEncoded) {
  // This address already has a "?", so the query continues it with "&"; the next one has none and
  // starts with "?".
  EXPECT_EQ(PopUpsLib::BuildSurveyQuery("https://survey.vantorel.com/s?x=1", "t", "en", "c", "Unspecified", "6.1.0"),
            "&hbr_access_token=t&lang=en&campaign=c&osType=Unspecified&osVersion=6.1.0");
  // An unencoded "&" or "=" in a value would start a new parameter, so "a&b=c d" must become
  // "a%26b%3Dc%20d", with the space as "%20" and not "+". Empty values keep their names, so the
  // set of parameters stays the same.
  EXPECT_EQ(PopUpsLib::BuildSurveyQuery("https://survey.vantorel.com/s", "a&b=c d", "pt BR", "spring&sale=1", "", ""),
            "?hbr_access_token=a%26b%3Dc%20d&lang=pt%20BR&campaign=spring%26sale%3D1&osType=&osVersion=");
}

TEST_F(SurveyQueryTest, OnlyHttpsPagesOfTheAllowedHostsGetTheToken) {
  struct Case {
    const char* url;
    bool token;
  };
  // The accepted links show that a "survey:" prefix, letter case, a port and a user name before
  // "@" do not hide the allowed host. The refused ones carry its name where it is not the host: in
  // the path, at the front of a longer host name, before the "@" and in the query. Plain http, an
  // empty host and other schemes are refused as well.
  for (const Case& c :
       {Case{"https://survey.vantorel.com/s", true}, Case{"survey:https://survey.vantorel.com/s", true},
        Case{"HTTPS://Survey.Vantorel.com:443/s?q=1", true}, Case{"https://someone@survey.vantorel.com/", true},
        Case{"http://survey.vantorel.com/s", false}, Case{"https://evil.example/survey.vantorel.com", false},
        Case{"https://survey.vantorel.com.evil.example/", false},
        Case{"https://survey.vantorel.com@evil.example/", false},
        Case{"https://evil.example/?h=survey.vantorel.com", false}, Case{"https:///s", false},
        Case{"goto:survey.vantorel.com", false}, Case{"", false}}) {
    const std::string query = PopUpsLib::BuildSurveyQuery(c.url, "secret", "en", "", "", "");
    // The match must be at 1 because position 0 holds the "?" or "&". The closing "&" makes the
    // whole value count, so a longer value that merely begins the same way would fail.
    EXPECT_EQ(query.find(c.token ? "hbr_access_token=secret&" : "hbr_access_token=hbr_token&"), 1u) << c.url;
  }
  // No allow-list: nobody gets it.
  kiv::PlatformConfig::Instance().popUpSurveyTokenHosts.clear();
  EXPECT_FALSE(PopUpsLib::MayGetToken("https://survey.vantorel.com/s"));
}

class PopUpLinksStage : public PopUpsStage {
 protected:
  // A pop-up of a campaign on screen, with the promoted game G (client id E) under the key "k".
  void ShowCampaign(bool gotoLinks, bool promotedGameLinks) {
    PopUpsLib& library = Make();
    // The key has to be the one used for the two tables below, since the library finds the
    // promoted game under its current key.
    library.SetCurrentPopupKey("k");
    library.SetCampaign("spring");
    PopUpDisplayState& state = library.DisplayState();
    // Held until this function returns, so it is free again before a test follows a link and the
    // library needs the state.
    std::lock_guard<std::mutex> lock(state.lock);
    state.currentPopupId = "pid";
    state.popupId = "pid";
    state.pointcutId = "launch";
    state.actionId = "act";
    state.popupType = 3;
    state.gotoLinks = gotoLinks;
    state.promotedGameLinks = promotedGameLinks;
    state.promotedGameCodes["k"] = "G";
    state.promotedGameClientIds["k"] = "E";
    // Each call adds one "target @pointcut" text, so a single comparison covers the target, the
    // pointcut id and the number of calls.
    state.linkCallback = [this](const std::string& target, const std::string& pointcut) {
      followed_.push_back(target + " @" + pointcut);
    };
  }
  std::vector<std::string> followed_;
};

TEST_F(PopUpLinksStage, AGotoLinkGoesToTheGameAndIsTrackedWithTheCampaign) {
  ShowCampaign(true, false);
  library_->OnLinkClicked("goto:shop");
  EXPECT_EQ(followed_, std::vector<std::string>{"shop @launch"});
  // No token is stored: the placeholder, whatever the host.
  ASSERT_EQ(view_->queries.size(), 1u);
  // The comparison stops at "osType=" because what follows depends on the platform the test runs
  // on. The query opens with "?" because "goto:shop" has none.
  EXPECT_EQ(view_->queries[0].rfind("?hbr_access_token=hbr_token&lang=en&campaign=spring&osType=", 0), 0u);
  ASSERT_EQ(events_.size(), 1u);
  const vtotv3::Event& click = *events_[0];
  EXPECT_EQ(click.GetType(), kPopUpClickEvent);
  EXPECT_TRUE(click.isInternal);
  // GetIntParameter is compared as unsigned, hence the cast of the signed click type.
  EXPECT_EQ(click.GetIntParameter("click_type"), static_cast<std::uint32_t>(kClickGoto));
  EXPECT_EQ(click.GetStringParameter("click_type_redirection"), "shop");
  EXPECT_EQ(click.GetStringParameter("pointcut_id"), "launch");
  EXPECT_EQ(click.GetStringParameter("popup_id"), "pid");
  EXPECT_EQ(click.GetStringParameter("action_id"), "act");
  EXPECT_EQ(click.GetStringParameter("promoted_game"), "G");
  // ShowCampaign leaves the pointcut arguments empty, and an empty text shows up in the event as
  // "N/A".
  EXPECT_EQ(click.GetStringParameter("pointcut_arguments"), "N/A");
  EXPECT_EQ(click.GetIntParameter("popup_type"), 3u);
  // Without the goto switch the target keeps its scheme.
  library_->DisplayState().gotoLinks = false;
  library_->OnLinkClicked("goto:shop");
  // The first entry is still in the list, so the second click is checked at its end.
  EXPECT_EQ(followed_.back(), "goto:shop @launch");
}

TEST_F(PopUpLinksStage, AnInstalledPromotedGameGivesTheClickEventAndNoNote) {
  ShowCampaign(false, true);
  XpromoUtils records;
  // Marked before the click, because the installed list is what decides whether the click leaves a
  // note.
  library_->MarkInstalled("G");
  library_->OnLinkClicked("xpromo:store://game-g");
  EXPECT_EQ(followed_, std::vector<std::string>{"store://game-g @launch"});
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0]->GetIntParameter("click_type"), static_cast<std::uint32_t>(kClickOther));
  EXPECT_EQ(events_[0]->GetStringParameter("click_type_redirection"), "store://game-g");
  // A note could sit under the game code or under the client id, so both places must be empty.
  EXPECT_EQ(records.GetInstallMessage("G"), "");
  EXPECT_EQ(records.GetInstallMessage("E"), "");
}

TEST_F(PopUpLinksStage, AClickOnAGameNotInstalledLeavesANoteUnderBothCodesThatItsStartReports) {
  ShowCampaign(false, true);
  // The "|" and the "%" in the target send both escapes through the stored note, not just through
  // the note functions on their own.
  library_->OnLinkClicked("xpromo:store://game-g|odd%");
  XpromoUtils records;
  const std::string underCode = records.GetInstallMessage("G");
  const std::string underClient = records.GetInstallMessage("E");
  ASSERT_FALSE(underCode.empty());
  ASSERT_FALSE(underClient.empty());
  const PopUpInstallRecord note = PopUpsLib::ParseInstallNote(underCode);
  EXPECT_EQ(note.clickTypeRedirection, "store://game-g|odd%");
  EXPECT_EQ(note.promotedGame, "G");
  // The host is the game the pop-up was shown in, so its client id is expected here and not the
  // promoted game's.
  EXPECT_EQ(note.hostGame, popupstest::kClientId);
  EXPECT_EQ(note.pointcutId, "launch");
  EXPECT_EQ(note.popupType, 3u);
  // The two notes differ in this field: each names the promoted game by the code it is stored
  // under.
  EXPECT_EQ(PopUpsLib::ParseInstallNote(underClient).promotedGame, "E");
  // The promoted game's start reports the note once.
  events_.clear();
  EXPECT_TRUE(library_->ReportInstall("G"));
  // The second call returns false because the first one used the note up; a game that asks at
  // every start is therefore counted once.
  EXPECT_FALSE(library_->ReportInstall("G"));
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0]->GetStringParameter("click_type_redirection"), "store://game-g|odd%");
}

TEST_F(PopUpLinksStage, ANoteIsReportedWithItsFieldsInOrderAndEmptyFieldsAsNotAvailable) {
  Make();
  XpromoUtils records;
  // Each field has a value of its own, so two fields swapped in reading or in the event would show
  // up below.
  records.SetInstallMessage("report_install|r|p|a|pc|pid|h|act|7", "X");
  ASSERT_TRUE(library_->ReportInstall("X"));
  // The leading word alone splits into one field: all seven texts stay empty and the type stays 0,
  // yet the note still counts as present and is reported.
  records.SetInstallMessage("report_install", "Y");
  ASSERT_TRUE(library_->ReportInstall("Y"));
  ASSERT_EQ(events_.size(), 2u);
  // The names follow the order of the fields in the note and are paired with the values by index,
  // so the two arrays must be changed together.
  const char* names[] = {"click_type_redirection",
                         "promoted_game",
                         "pointcut_arguments",
                         "pointcut_id",
                         "popup_id",
                         "host_game",
                         "action_id"};
  const char* values[] = {"r", "p", "a", "pc", "pid", "h", "act"};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(events_[0]->GetStringParameter(names[i]), values[i]) << names[i];
    EXPECT_EQ(events_[1]->GetStringParameter(names[i]), "N/A") << names[i];
  }
  for (const auto& event : events_) {
    EXPECT_EQ(event->GetType(), kPopUpInstallEvent);
    EXPECT_EQ(event->GetIntParameter("click_type"), static_cast<std::uint32_t>(kClickInstall));
  }
  EXPECT_EQ(events_[0]->GetIntParameter("popup_type"), 7u);
  EXPECT_EQ(events_[1]->GetIntParameter("popup_type"), 0u);
  EXPECT_EQ(records.GetInstallMessage("X"), "");
}

TEST(PopUpNotesTest, FieldsHoldingSeparatorsAndPercentSignsRoundTrip) {
  PopUpInstallRecord record;
  record.clickTypeRedirection = "a|b";
  // A text that looks like an escape already: it must come back as these three characters and not
  // as "|".
  record.promotedGame = "%7C";
  record.pointcutArguments = "{\"x\":\"|%\"}";
  // An empty text in the middle leaves two separators side by side, which must still count as a
  // field or the later ones would move up by one.
  record.pointcutId = "";
  record.popupId = "p|";
  record.hostGame = "%";
  record.actionId = "|";
  // The largest 32-bit value, which a signed conversion on either side would not bring back.
  record.popupType = 4294967295u;
  const std::string note = MakeInstallNote(record);
  // "a|b" is written as "a%7Cb" and "%7C" as "%257C", so each "|" left in the note is a real
  // separator.
  EXPECT_EQ(note.rfind("report_install|a%7Cb|%257C|", 0), 0u) << note;
  const PopUpInstallRecord back = ReadInstallNote(note);
  EXPECT_EQ(back.clickTypeRedirection, record.clickTypeRedirection);
  EXPECT_EQ(back.promotedGame, record.promotedGame);
  EXPECT_EQ(back.pointcutArguments, record.pointcutArguments);
  EXPECT_EQ(back.pointcutId, record.pointcutId);
  EXPECT_EQ(back.popupId, record.popupId);
  EXPECT_EQ(back.hostGame, record.hostGame);
  EXPECT_EQ(back.actionId, record.actionId);
  EXPECT_EQ(back.popupType, record.popupType);
  // A type that is not a number reads as 0.
  EXPECT_EQ(ReadInstallNote("report_install|||||||x7").popupType, 0u);
}

}  // namespace
