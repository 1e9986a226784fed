#pragma once
// Helpers the wrapper's tests share: a fixture that gives every test a fresh process state (the
// listener registry, the binding's start flags, the main-thread queue, the shared consent service,
// the wrapper's log handlers, preferences in a temporary folder), a listener that records what it
// hears and on which thread, and a recording stand-in for the consent service.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "consentwrapper/ConsentSdk.h"
#include "consentwrapper/ConsentService.h"
#include "consentwrapper/EventListener.h"
#include "consentwrapper/LinuxConsentBinding.h"
#include "consentwrapper/ListenerRegistry.h"
#include "consentwrapper/Log.h"
#include "core/PlatformConfig.h"
#include "testkit/TempDir.h"
#include "thread/MainThreadQueue.h"

namespace consenttest {

// Keeps every wrapper log entry.
class EntryLog final : public consentwrapper::LogHandler {
 public:
  void OnLog(const consentwrapper::LogEntry& entry) override {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
  }
  std::vector<consentwrapper::LogEntry> Entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  std::size_t Count(const std::string& message) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& entry : entries_) n += entry.message == message;
    return n;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<consentwrapper::LogEntry> entries_;
};

// Records each event it hears ("Error:<text>" for errors) with the thread it heard it on.
class RecordingListener : public consentwrapper::EventListener {
 public:
  struct Heard {
    std::string event;
    std::thread::id thread;
  };

  void OnReady() override { Record("Ready"); }
  void OnError(const std::string& message) override { Record("Error:" + message); }
  void OnConsentChanged() override { Record("ConsentChanged"); }
  void OnShowNotice() override { Record("ShowNotice"); }
  void OnHideNotice() override { Record("HideNotice"); }
  void OnShowPreferences() override { Record("ShowPreferences"); }
  void OnHidePreferences() override { Record("HidePreferences"); }
  void OnPreferencesClickSaveChoices() override { Record("PreferencesClickSaveChoices"); }
  void OnPreferencesClickAgreeToAll() override { Record("PreferencesClickAgreeToAll"); }
  void OnPreferencesClickDisagreeToAll() override { Record("PreferencesClickDisagreeToAll"); }
  void OnNoticeClickAgree() override { Record("NoticeClickAgree"); }
  void OnNoticeClickMoreInfo() override { Record("NoticeClickMoreInfo"); }
  void OnNoticeClickDisagree() override { Record("NoticeClickDisagree"); }

  std::vector<Heard> All() {
    std::lock_guard lock(mutex_);
    return heard_;
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> events;
    for (const Heard& h : heard_) events.push_back(h.event);
    return events;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    heard_.clear();
  }

 private:
  void Record(std::string event) {
    std::lock_guard lock(mutex_);
    heard_.push_back({std::move(event), std::this_thread::get_id()});
  }
  std::mutex mutex_;
  std::vector<Heard> heard_;
};

// A consent service that records every message it is sent ("ShowNotice", "ShowPreferences:<view>",
// "Initialize", ...) and answers what the test sets. The callbacks the binding registers are kept so
// that the test can report events through them.
class RecordingSdk final : public consentwrapper::ConsentSdk {
 public:
  // Answers.
  bool ready = true;
  consentwrapper::UserStatus status;
  std::uint64_t totalVendors = 0;
  std::uint64_t iabVendors = 0;
  std::uint64_t nonIabVendors = 0;
  std::optional<std::map<std::string, std::string>> texts;
  std::optional<std::string> translated;
  bool agreeAnswer = true;

  // What was registered and sent.
  std::function<void()> readyCallback;
  std::function<void(const std::string&)> errorCallback;
  std::shared_ptr<consentwrapper::ServiceEventListener> eventListener;
  std::vector<consentwrapper::InitializeParameters> starts;
  std::vector<consentwrapper::NativeUIHandle> containers;
  std::vector<consentwrapper::NativeUIHandle> preferenceControllers;

  std::vector<std::string> Sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  std::size_t Count(const std::string& message) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& m : sent_) n += m == message;
    return n;
  }
  void ClearSent() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }

  void OnReady(std::function<void()> callback) override {
    Send("OnReady");
    readyCallback = std::move(callback);
  }
  void OnError(std::function<void(const std::string&)> callback) override {
    Send("OnError");
    errorCallback = std::move(callback);
  }
  void AddEventListener(std::shared_ptr<consentwrapper::ServiceEventListener> listener) override {
    Send("AddEventListener");
    eventListener = std::move(listener);
  }
  void Initialize(const consentwrapper::InitializeParameters& parameters) override {
    Send("Initialize");
    starts.push_back(parameters);
  }
  void SetupUI(consentwrapper::NativeUIHandle container) override {
    Send("SetupUI");
    containers.push_back(container);
  }
  void SetLogLevel(std::uint8_t minLevel) override { Send("SetLogLevel:" + std::to_string(minLevel)); }
  void ShowNotice() override { Send("ShowNotice"); }
  void HideNotice() override { Send("HideNotice"); }
  void ShowPreferences(consentwrapper::NativeUIHandle controller, std::int32_t view) override {
    Send("ShowPreferences:" + std::to_string(view));
    preferenceControllers.push_back(controller);
  }
  void HidePreferences() override { Send("HidePreferences"); }
  bool IsReady() override { return Send("IsReady"), ready; }
  bool IsNoticeVisible() override { return Send("IsNoticeVisible"), true; }
  bool IsPreferencesVisible() override { return Send("IsPreferencesVisible"), true; }
  consentwrapper::UserStatus GetCurrentUserStatus() override { return Send("GetCurrentUserStatus"), status; }
  void UpdateSelectedLanguage(const std::string& code) override { Send("UpdateSelectedLanguage:" + code); }
  bool IsUserConsentStatusPartial() override { return Send("IsUserConsentStatusPartial"), true; }
  bool ShouldUserStatusBeCollected() override { return Send("ShouldUserStatusBeCollected"), true; }
  bool IsConsentRequired() override { return Send("IsConsentRequired"), true; }
  bool SetUserAgreeToAll() override { return Send("SetUserAgreeToAll"), agreeAnswer; }
  bool SetUserDisagreeToAll() override { return Send("SetUserDisagreeToAll"), agreeAnswer; }
  std::optional<std::string> GetTranslatedText(const std::string& key) override {
    return Send("GetTranslatedText:" + key), translated;
  }
  std::optional<std::map<std::string, std::string>> GetText(const std::string& key) override {
    return Send("GetText:" + key), texts;
  }
  std::uint64_t GetTotalVendorCount() override { return Send("GetTotalVendorCount"), totalVendors; }
  std::uint64_t GetIABVendorCount() override { return Send("GetIABVendorCount"), iabVendors; }
  std::uint64_t GetNonIABVendorCount() override { return Send("GetNonIABVendorCount"), nonIabVendors; }
  void Reset() override { Send("Reset"); }

 private:
  void Send(std::string message) {
    std::lock_guard lock(mutex_);
    sent_.push_back(std::move(message));
  }
  std::mutex mutex_;
  std::vector<std::string> sent_;
};

// A fresh process state for each test; the preferences folder (user defaults and the consent
// service's state file) is a temporary one.
class ConsentTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    savedConfig_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().preferences = dir_.Str() + "/prefs";
    Fresh();
    consentwrapper::AddLogHandler(log_);
  }
  void TearDown() override {
    consentwrapper::RemoveLogHandler(log_);
    Fresh();
    kiv::PlatformConfig::Instance() = savedConfig_;
  }
  static void Fresh() {
    kiv::MainThreadQueue::Instance().Clear();
    consentwrapper::LinuxConsentBinding::ResetProcessState();
  }
  // Runs fn on a thread of its own and waits for it.
  static void OffMainThread(const std::function<void()>& fn) {
    std::thread worker(fn);
    worker.join();
  }
  static std::size_t Drain() { return kiv::MainThreadQueue::Instance().Drain(); }

  std::shared_ptr<EntryLog> log_ = std::make_shared<EntryLog>();
  kiv::PlatformConfig savedConfig_;
};

}  // namespace consenttest
