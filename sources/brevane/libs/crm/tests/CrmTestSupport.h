#pragma once
// The CRM tests' stage: the process's manager on a driven clock, and a recording sink in place of
// the tracking facade that keeps every event the CRM sends, its log records among them.
#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "crm/CrmManager.h"
#include "crm/CrmTracking.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Event.h"
#include "vtwebtools/Json.h"

namespace crmtest {

inline Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

class EventRecorder {
 public:
  EventRecorder() {
    SetCrmEventSink([this](const std::shared_ptr<vtotv3::Event>& event) {
      events.push_back(event);
      return answer;
    });
  }
  ~EventRecorder() { SetCrmEventSink(nullptr); }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  // The events of a type, oldest first.
  std::vector<std::shared_ptr<vtotv3::Event>> OfType(std::uint32_t type) const {
    std::vector<std::shared_ptr<vtotv3::Event>> found;
    for (const auto& event : events)
      if (event->GetType() == type) found.push_back(event);
    return found;
  }
  // The log records, as the compact texts they travel as, oldest first.
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> texts;
    for (const auto& event : OfType(vtotv3::kLibraryControlType)) {
      EXPECT_EQ(event->GetStringParameter(vtotv3::kFromLibraryKey), "CRM");
      texts.push_back(event->GetStringParameter(vtotv3::kHasLoggedKey));
    }
    return texts;
  }
  std::vector<Json::Value> LogRecords() const {
    std::vector<Json::Value> records;
    for (const std::string& text : LogTexts()) records.push_back(Parse(text));
    return records;
  }
  // The "1.Function Name" (or "Function Name") of every log record.
  std::vector<std::string> LogFunctions() const {
    std::vector<std::string> names;
    for (const Json::Value& record : LogRecords()) {
      const std::string numbered = record.get("1.Function Name", "").asString();
      names.push_back(numbered.empty() ? record.get("Function Name", "").asString() : numbered);
    }
    return names;
  }

  std::vector<std::shared_ptr<vtotv3::Event>> events;
  int answer = 1;
};

// The manager of the process on a clock the test drives (its seed is the clock at Initialize).
class CrmStage : public ::testing::Test {
 protected:
  CrmStage() {
    manager_ = CrmManager::CreateInstance();
    EXPECT_TRUE(manager_);
    if (manager_) manager_->clock = [this] { return now_; };
  }

  // Reset and Initialize, as the config store does.
  std::int32_t Apply(const std::string& configuration) {
    manager_->Reset();
    return manager_->Initialize(Parse(configuration), true);
  }
  // Fires a pointcut with the game's clock unknown; whether a campaign fired.
  bool Fire(const std::string& name, const std::string& arguments = "{}", bool online = true) {
    bool fired = false;
    EXPECT_EQ(manager_->Trigger(name, fired, online, Parse(arguments), 0), 0);
    return fired;
  }

  EventRecorder recorder_;
  std::uint32_t now_ = 1'700'000'000;
  std::shared_ptr<CrmManager> manager_;
};

// A listener that keeps the arguments of every action it hears.
struct Heard {
  static void Keep(void* context, bool, const Json::Value& arguments) {
    static_cast<Heard*>(context)->actions.push_back(arguments);
  }
  std::vector<Json::Value> actions;
};

}  // namespace crmtest
