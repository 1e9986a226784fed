/*
 * Drives the consent service from its start to a stored choice and back: readiness, the choice
 * file, clicks, events, texts and finally the same road through the wrapper. Initialize() only
 * queues the start and Drain() completes it, so the usual order is construct, Initialize, Drain,
 * then ask. A restart is played by building a second service, which reads the file the first one
 * left in the fixture's folder. RecordingUi catches what the service wants shown, while event
 * listeners catch what it reports. Tests that go through the wrapper reach its service with
 * ConsentService::Shared(); the others build their own instances.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ConsentTestSupport.h"
#include "consentwrapper/ConsentService.h"
#include "consentwrapper/ConsentWrapper.h"
#include "testkit/LogCapture.h"

namespace {

using consentwrapper::ConsentService;

// The game's pop-up as the service sees it: records what it is asked to show and hide.
class RecordingUi final : public consentwrapper::ConsentUi {
 public:
  void ShowNotice(consentwrapper::NativeUIHandle container) override {
    calls.push_back("ShowNotice");
    // Only the two show calls add a container, so the entries of containers and calls do not line
    // up by index.
    containers.push_back(container);
  }
  void HideNotice() override { calls.push_back("HideNotice"); }
  void ShowPreferences(consentwrapper::NativeUIHandle container, std::int32_t view) override {
    // The view number becomes part of the recorded name, so one string comparison covers both the
    // call and its view, as in "ShowPreferences:2".
    calls.push_back("ShowPreferences:" + std::to_string(view));
    containers.push_back(container);
  }
  void HidePreferences() override { calls.push_back("HidePreferences"); }
  std::vector<std::string> calls;
  std::vector<consentwrapper::NativeUIHandle> containers;
};

// Gives the permission bits alone: the mask drops the file type, so a regular file with the full
// mode 0100600 yields 0600. A path that cannot be examined yields 0, which makes the comparison in
// the test fail instead of matching by chance.
std::uint32_t ModeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

class ConsentServiceTest : public consenttest::ConsentTest {
 protected:
  // A started, ready service on the preferences folder.
  std::shared_ptr<ConsentService> Started() {
    auto service = std::make_shared<ConsentService>();
    service->Initialize({});
    // Without this the service would still be waiting for its queued start and IsReady() would be
    // false.
    Drain();
    EXPECT_TRUE(service->IsReady());
    return service;
  }
  // The location is spelled out here independently of the service; the restart test compares it
  // with StateFilePath(), and the tests that look at or write the file rely on the match.
  std::string StateFolder() const { return dir_.Str() + "/prefs/consent"; }
  std::string StateFile() const { return StateFolder() + "/consent_choices.json"; }
};

TEST_F(ConsentServiceTest, ReadyArrivesWithTheNextDrainAlsoWhenStartedOnTheMainThread) {
  auto service = std::make_shared<ConsentService>();
  int readyCalls = 0;
  service->OnReady([&] { ++readyCalls; });
  service->Initialize({});
  EXPECT_FALSE(service->IsReady());
  EXPECT_EQ(readyCalls, 0);
  // One queued task carries the whole start. The later Drain() that returns 0 shows that the
  // second Initialize() queued nothing.
  EXPECT_EQ(Drain(), 1u);
  EXPECT_TRUE(service->IsReady());
  EXPECT_EQ(readyCalls, 1);
  service->OnReady([&] { ++readyCalls; });  // already ready: called at once
  EXPECT_EQ(readyCalls, 2);
  service->Initialize({});  // a second start changes nothing
  EXPECT_EQ(Drain(), 0u);
}

TEST_F(ConsentServiceTest, ChoicesSurviveARestartInAPrivateFile) {
  {
    // The inner scope lets go of this service before the next one is built, so the choices seen
    // below have to come from the file.
    auto service = Started();
    EXPECT_TRUE(service->ShouldUserStatusBeCollected());
    EXPECT_TRUE(service->IsConsentRequired());
    EXPECT_EQ(service->StateFilePath(), StateFile());
    // Names only some of the ids. The rest count as refused, which makes the stored choice
    // partial: it has been made, so the user is not asked again, but it is neither a full yes nor
    // a full no.
    service->ClickPreferencesSaveChoices({{"cookies", true}, {"market_research", true}}, {{"brevane-tracking", true}});
  }
  // Octal modes: 0600 lets only the owner read and write the file, 0700 lets only the owner into
  // the folder.
  EXPECT_EQ(ModeOf(StateFile()), 0600u);
  EXPECT_EQ(ModeOf(StateFolder()), 0700u);

  auto restarted = Started();
  EXPECT_FALSE(restarted->ShouldUserStatusBeCollected());
  EXPECT_TRUE(restarted->IsUserConsentStatusPartial());
  const consentwrapper::UserStatus status = restarted->GetCurrentUserStatus();
  EXPECT_TRUE(status.purposes.at("cookies"));
  EXPECT_TRUE(status.purposes.at("market_research"));
  // An id left out of the save is still in the map with the value false; at() would throw if it
  // were absent.
  EXPECT_FALSE(status.purposes.at("create_ads_profile"));
  EXPECT_TRUE(status.vendors.at("brevane-tracking"));
  EXPECT_FALSE(status.vendors.at("101"));
  EXPECT_EQ(status.consentString, std::string());  // present and empty: no outside party reads it
}

TEST_F(ConsentServiceTest, AResetAsksAgainNowAndAfterARestart) {
  auto service = Started();
  ASSERT_TRUE(service->SetUserAgreeToAll());
  // The file must exist before the reset, otherwise its absence afterwards would prove nothing.
  ASSERT_TRUE(std::filesystem::exists(StateFile()));
  service->Reset();
  EXPECT_TRUE(service->ShouldUserStatusBeCollected());
  EXPECT_FALSE(service->GetCurrentUserStatus().purposes.at("cookies"));
  EXPECT_FALSE(std::filesystem::exists(StateFile()));
  EXPECT_TRUE(Started()->ShouldUserStatusBeCollected());
}

TEST_F(ConsentServiceTest, AgreeAndDisagreeToAllFlipEveryPurposeAndVendor) {
  auto service = Started();
  int changes = 0;
  auto listener = std::make_shared<consentwrapper::ServiceEventListener>();
  listener->onConsentChanged = [&] { ++changes; };
  service->AddEventListener(listener);
  // Checks the state after a complete choice. A refusal of everything counts as a choice made just
  // like an agreement, so in both directions the status is not partial and nothing is left to
  // collect.
  auto expectAll = [&](bool value) {
    const consentwrapper::UserStatus status = service->GetCurrentUserStatus();
    EXPECT_EQ(status.purposes.size(), 5u);
    EXPECT_EQ(status.vendors.size(), 5u);
    for (const auto& [id, enabled] : status.purposes) EXPECT_EQ(enabled, value) << id;
    for (const auto& [id, enabled] : status.vendors) EXPECT_EQ(enabled, value) << id;
    EXPECT_FALSE(service->IsUserConsentStatusPartial());
    EXPECT_FALSE(service->ShouldUserStatusBeCollected());
  };
  // The return value tells whether anything changed. Purposes already read as false before any
  // choice, yet this call returns true, because going from no choice to a stored refusal counts as
  // well.
  EXPECT_TRUE(service->SetUserDisagreeToAll());  // the first stored choice is a change
  expectAll(false);
  EXPECT_FALSE(service->SetUserDisagreeToAll());  // nothing changes the second time
  EXPECT_TRUE(service->SetUserAgreeToAll());
  expectAll(true);
  EXPECT_FALSE(service->SetUserAgreeToAll());
  EXPECT_TRUE(service->SetUserDisagreeToAll());
  expectAll(false);
  // Five calls but three changes: the first refusal, the first agreement and the last refusal. The
  // two repeats return false and raise no event.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(service->GetTotalVendorCount(), 5u);
  EXPECT_EQ(service->GetIABVendorCount(), 3u);
  EXPECT_EQ(service->GetNonIABVendorCount(), 2u);
}

TEST_F(ConsentServiceTest, AnInjectedStartErrorReachesTheErrorEvent) {
  // Has to be set before Initialize() queues the start. It is set on the shared service because
  // that is the one the wrapper starts.
  ConsentService::Shared()->FailNextStart("consent service unreachable");
  testing::internal::CaptureStderr();
  std::shared_ptr<consentwrapper::ConsentWrapper> wrapper = consentwrapper::CreateInstance();
  // Ends the capture begun above and drops the text that CreateInstance() wrote to stderr. The
  // capture has to be closed before another one can begin.
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(wrapper);
  consenttest::RecordingListener listener;
  wrapper->AddListener(&listener);
  int handle = 0;
  // The call itself reports success, since the start is only queued at this point; the failure
  // shows up when Drain() runs it, and until then the listener has heard nothing.
  EXPECT_EQ(wrapper->Initialize(&handle, "key", "").code, consentwrapper::kSuccess);
  EXPECT_TRUE(listener.Events().empty());
  Drain();
  const auto heard = listener.All();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].event, "Error:consent service unreachable");
  EXPECT_EQ(heard[0].thread, std::this_thread::get_id());  // the service reports it on the main thread
  EXPECT_EQ(wrapper->ShouldConsentBeCollected().code, consentwrapper::kServiceNotReady);
  consenttest::RecordingListener late;
  // A listener added after the failure is told of it at once, without another Drain(), so nobody
  // has to be registered in time to learn that the start failed.
  wrapper->AddListener(&late);
  EXPECT_EQ(late.Events(), std::vector<std::string>{"Error:consent service unreachable"});
}

TEST_F(ConsentServiceTest, AStateFileThatCannotBeReadCountsAsNoChoiceAndIsLogged) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not json", "{\"version\":1,"},
      {"another version", R"({"version":9,"purposes":{},"vendors":{}})"},
      {"not a boolean", R"({"version":1,"purposes":{"cookies":"yes"},"vendors":{}})"},
      {"over the cap", R"({"version":1,"purposes":{"cookies":true},"vendors":{}})" + std::string(200, ' ')},
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(StateFolder());
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the service reads them. Opening it this way also empties the file left by the
    // previous case.
    std::ofstream(StateFile(), std::ios::binary) << c.bytes;
    // A new capture for each case keeps the count below at one line per unreadable file instead of
    // adding up over the loop.
    testkit::LogCapture logged;
    ConsentService::Settings settings;
    // The first three cases are shorter than 100 bytes and fail on their content. The last is
    // valid JSON followed by 200 spaces, so its size alone rejects it.
    settings.maxStateFileBytes = 100;
    auto service = std::make_shared<ConsentService>(settings);
    service->Initialize({});
    Drain();
    EXPECT_TRUE(service->ShouldUserStatusBeCollected()) << c.name;
    EXPECT_FALSE(service->GetCurrentUserStatus().purposes.at("cookies")) << c.name;
    EXPECT_EQ(logged.Count("[ConsentService]"), 1u) << c.name;
    EXPECT_TRUE(logged.Contains("consent is asked for again")) << c.name;
  }
}

TEST_F(ConsentServiceTest, TheNoticeShowsOnceReadyAndSetUpWhenConsentMustBeCollected) {
  // The notice needs both readiness and SetupUI(), and whichever comes second triggers it. Showing
  // it stores no choice, so the second round still finds consent to collect.
  for (bool setupFirst : {true, false}) {
    auto service = std::make_shared<ConsentService>();
    auto ui = std::make_shared<RecordingUi>();
    service->SetUi(ui);
    // Only the address matters: it serves as the handle that must arrive unchanged at the pop-up.
    int container = 0;
    service->Initialize({});
    if (setupFirst) service->SetupUI(&container);
    EXPECT_TRUE(ui->calls.empty());
    Drain();
    if (!setupFirst) service->SetupUI(&container);
    EXPECT_EQ(ui->calls, std::vector<std::string>{"ShowNotice"}) << setupFirst;
    EXPECT_EQ(ui->containers, std::vector<consentwrapper::NativeUIHandle>{&container});
    EXPECT_TRUE(service->IsNoticeVisible());
  }
  // With a stored choice nothing is shown.
  Started()->SetUserAgreeToAll();
  // This service finds the agreement stored just above by another instance, so SetupUI() and
  // readiness together no longer bring up the notice.
  auto service = std::make_shared<ConsentService>();
  auto ui = std::make_shared<RecordingUi>();
  service->SetUi(ui);
  service->Initialize({});
  service->SetupUI(nullptr);
  Drain();
  EXPECT_TRUE(ui->calls.empty());
}

TEST_F(ConsentServiceTest, ClicksOnThePopUpReportTheirEventsOnTheClickingThread) {
  auto service = Started();
  auto ui = std::make_shared<RecordingUi>();
  service->SetUi(ui);
  consentwrapper::ListenerRegistry& registry = consentwrapper::ListenerRegistry::Instance();
  consenttest::RecordingListener listener;
  registry.Add(&listener);
  // Forwards each service event to the registry, whose listener notes the name and the thread. The
  // order and thread checked below therefore cover the path from the click to the registered
  // listener.
  auto bridge = std::make_shared<consentwrapper::ServiceEventListener>();
  bridge->onConsentChanged = [&] { registry.NotifyConsentChanged(); };
  bridge->onShowNotice = [&] { registry.NotifyShowNotice(); };
  bridge->onHideNotice = [&] { registry.NotifyHideNotice(); };
  bridge->onNoticeClickAgree = [&] { registry.NotifyNoticeClickAgree(); };
  bridge->onNoticeClickMoreInfo = [&] { registry.NotifyNoticeClickMoreInfo(); };
  bridge->onNoticeClickDisagree = [&] { registry.NotifyNoticeClickDisagree(); };
  bridge->onShowPreferences = [&] { registry.NotifyShowPreferences(); };
  bridge->onHidePreferences = [&] { registry.NotifyHidePreferences(); };
  bridge->onPreferencesClickSaveChoices = [&] { registry.NotifyPreferencesClickSaveChoices(); };
  bridge->onPreferencesClickAgreeToAll = [&] { registry.NotifyPreferencesClickAgreeToAll(); };
  bridge->onPreferencesClickDisagreeToAll = [&] { registry.NotifyPreferencesClickDisagreeToAll(); };
  service->AddEventListener(bridge);

  std::thread::id clicker;
  OffMainThread([&] {
    // Kept to compare with the thread each event was heard on: the service has to report clicks
    // directly and not pass them to the main thread.
    clicker = std::this_thread::get_id();
    service->ShowNotice();
    service->ClickNoticeMoreInfo();
    // Saves in the preferences that the more-info click opened, and closes them again.
    service->ClickPreferencesSaveChoices({{"cookies", true}}, {{"no-such-vendor", true}});
    service->ShowNotice();
    service->ClickNoticeAgree();
    service->ClickNoticeDisagree();  // the notice is hidden already: no second hide
    service->ShowPreferences(nullptr, consentwrapper::kPreferencesViewVendors);
    service->ClickPreferencesAgreeToAll();
    service->ShowPreferences(nullptr, consentwrapper::kPreferencesViewPurposes);
    service->ClickPreferencesDisagreeToAll();
  });
  // A deciding click reports itself first, then the changed consent, then the closing of its
  // window. More info changes no consent: it closes the notice and then opens the preferences.
  EXPECT_EQ(listener.Events(), (std::vector<std::string>{"ShowNotice",
                                                         "NoticeClickMoreInfo",
                                                         "HideNotice",
                                                         "ShowPreferences",  // more info
                                                         "PreferencesClickSaveChoices",
                                                         "ConsentChanged",
                                                         "HidePreferences",  // save
                                                         "ShowNotice",
                                                         "NoticeClickAgree",
                                                         "ConsentChanged",
                                                         "HideNotice",  // agree
                                                         "NoticeClickDisagree",
                                                         "ConsentChanged",  // disagree
                                                         "ShowPreferences",
                                                         "PreferencesClickAgreeToAll",
                                                         "ConsentChanged",
                                                         "HidePreferences",
                                                         "ShowPreferences",
                                                         "PreferencesClickDisagreeToAll",
                                                         "ConsentChanged",
                                                         "HidePreferences"}));
  // A set folds the 21 events into their distinct names. The 11 that remain match the 11 callbacks
  // on the bridge, so each one has fired at least once.
  std::set<std::string> kinds;
  for (const auto& heard : listener.All()) {
    kinds.insert(heard.event);
    EXPECT_EQ(heard.thread, clicker) << heard.event;
  }
  EXPECT_EQ(kinds.size(), 11u);
  // The numbers are the views: 0 is the purposes view, which more info opens too, and 2 is the
  // vendors view. The pop-up is told only to show and hide; clicks and consent changes do not
  // reach it.
  EXPECT_EQ(ui->calls, (std::vector<std::string>{"ShowNotice", "HideNotice", "ShowPreferences:0", "HidePreferences",
                                                 "ShowNotice", "HideNotice", "ShowPreferences:2", "HidePreferences",
                                                 "ShowPreferences:0", "HidePreferences"}));
  EXPECT_FALSE(service->GetCurrentUserStatus().purposes.at("cookies"));  // the last click disagreed
}

TEST_F(ConsentServiceTest, ClicksBeforeTheServiceIsReadyAreIgnored) {
  auto service = std::make_shared<ConsentService>();
  int events = 0;
  auto listener = std::make_shared<consentwrapper::ServiceEventListener>();
  listener->onNoticeClickAgree = [&] { ++events; };
  listener->onConsentChanged = [&] { ++events; };
  service->AddEventListener(listener);
  testkit::LogCapture logged;
  // Initialize() has not been called on this service. The click must leave no trace except a log
  // line: no click event, no change event, and consent still to be collected.
  service->ClickNoticeAgree();
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(service->ShouldUserStatusBeCollected());
  EXPECT_TRUE(logged.Contains("before the service is ready is ignored"));
}

TEST_F(ConsentServiceTest, TextsFollowTheSelectedLanguage) {
  // Set before the service starts, because the start takes its language from here when its
  // parameters name none.
  kiv::PlatformConfig::Instance().localeLanguage = "de";
  auto service = Started();
  EXPECT_EQ(service->SelectedLanguage(), "de");
  EXPECT_EQ(service->GetTranslatedText("notice.agree"), "Zustimmen");
  service->UpdateSelectedLanguage("fr");
  EXPECT_EQ(service->GetTranslatedText("notice.agree"), "Accepter");
  testkit::LogCapture logged;
  // A language without texts is refused with a log line and the previous selection, "fr", stays in
  // force.
  service->UpdateSelectedLanguage("xx");
  EXPECT_EQ(service->SelectedLanguage(), "fr");
  EXPECT_TRUE(logged.Contains("no texts in language \"xx\""));
  EXPECT_EQ(service->GetTranslatedText("no.such.key"), std::nullopt);
  // Unlike GetTranslatedText(), this returns the texts of one key in all languages, by language
  // code. An unknown key gives no value in either call, not an empty text.
  const auto all = service->GetText("notice.disagree");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 4u);
  EXPECT_EQ(all->at("es"), "Rechazar");
  EXPECT_EQ(service->GetText("no.such.key"), std::nullopt);

  auto english = std::make_shared<ConsentService>();
  consentwrapper::InitializeParameters parameters;
  parameters.languageCode = "es";
  // The locale is still "de" here, so "Aceptar" shows that the parameter wins over it. No Drain()
  // follows: texts can be asked for before the service is ready.
  english->Initialize(parameters);
  EXPECT_EQ(english->GetTranslatedText("notice.agree"), "Aceptar");  // the start's language comes first
}

TEST_F(ConsentServiceTest, TheWholeRoadThroughTheWrapper) {
  testing::internal::CaptureStderr();
  std::shared_ptr<consentwrapper::ConsentWrapper> wrapper = consentwrapper::CreateInstance();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(wrapper);
  auto ui = std::make_shared<RecordingUi>();
  // The wrapper offers the service's answers but the pop-up belongs to the service, so it is
  // installed on the shared instance behind the wrapper.
  ConsentService::Shared()->SetUi(ui);
  consenttest::RecordingListener listener;
  int root = 0;
  ASSERT_EQ(wrapper->Initialize(&root, "00000000-0000-0000-0000-000000000000", "").code, consentwrapper::kSuccess);
  // Added after Initialize() but before Drain(), which is early enough to hear "Ready" as it
  // happens.
  wrapper->AddListener(&listener);
  Drain();
  ASSERT_TRUE(wrapper->ShouldConsentBeCollected().value);
  // Takes no container; the wrapper passes on the handle given to Initialize(), as the check for
  // &root shows. The service is ready and has no choice stored, so the notice appears at once.
  wrapper->SetupUI();
  EXPECT_EQ(ui->containers, std::vector<consentwrapper::NativeUIHandle>{&root});
  OffMainThread([] { ConsentService::Shared()->ClickNoticeAgree(); });
  // The click's events arrive without a further Drain(), and in the same order as when the service
  // is used directly.
  EXPECT_EQ(listener.Events(),
            (std::vector<std::string>{"Ready", "ShowNotice", "NoticeClickAgree", "ConsentChanged", "HideNotice"}));
  EXPECT_TRUE(wrapper->GetConsentStatusForPurpose("select_personalized_ads").value);
  EXPECT_TRUE(wrapper->GetConsentStatus("c:brevane-campaigns").value);
  EXPECT_FALSE(wrapper->ShouldConsentBeCollected().value);
  EXPECT_EQ(wrapper->GetIABConsentString().value, "");
  EXPECT_EQ(wrapper->ShowPreferences().code, consentwrapper::kSuccess);
  EXPECT_EQ(ui->calls.back(), "ShowPreferences:0");
}

TEST_F(ConsentServiceTest, InformationLinesFollowTheLogLevelAndAMissingPopUpIsSaidOnce) {
  testkit::LogCapture logged;
  auto quiet = Started();  // errors only by default
  // Has to be checked before the second service starts, because the capture collects the lines of
  // both and the second one does write this text.
  EXPECT_FALSE(logged.Contains("[ConsentService] ready"));
  auto chatty = std::make_shared<ConsentService>();
  // Set before the start, since the ready line is written while Drain() completes it.
  chatty->SetLogLevel(ConsentService::kLogLevelInfo);
  chatty->Initialize({});
  Drain();
  EXPECT_EQ(chatty->LogLevel(), ConsentService::kLogLevelInfo);
  EXPECT_TRUE(logged.Contains("[ConsentService] ready"));

  // No pop-up installed: the notice counts as shown and hidden, and the log says so once.
  quiet->ShowNotice();
  quiet->HideNotice();
  quiet->ShowPreferences(nullptr, consentwrapper::kPreferencesViewVendors);
  // Visibility is the service's own state and is kept even when there is no pop-up to show
  // anything.
  EXPECT_TRUE(quiet->IsPreferencesVisible());
  // Two show calls without a pop-up give a single line. They were made on the service that logs
  // errors only, so this line appears whatever that level would hold back.
  EXPECT_EQ(logged.Count("no consent pop-up is installed"), 1u);
  EXPECT_EQ(logged.Count(": warning: [ConsentService] no consent pop-up"), 0u);  // information, not a fault
}

}  // namespace
