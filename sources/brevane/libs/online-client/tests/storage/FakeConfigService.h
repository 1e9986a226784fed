#pragma once
// A configuration service in the config store's front-end seam. It answers the configuration in
// force (asked with the profile "myprofile" in the clusters space "default") and later ones (asked
// by their "now" time text) from what the test set, each with its entity tag: a request that
// carries the current tag gets 304, like the service's "If-None-Match". It records every request
// as "etag|profile|clusters|selector|now".
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "online-client/storage/ConfigStore.h"

namespace online_test {

class FakeConfigService : public ConfigStore {
 public:
  struct Answer {
    std::int32_t code = 0;  // a failure's HTTP status; 0 answers the body
    Json::Value body;       // the configuration record (null: an answer without records)
    std::string etag;
  };

  explicit FakeConfigService(std::weak_ptr<Nyra> client) : ConfigStore(std::move(client)) {}

  // The answer to requests for the time text ("" for the configuration in force).
  void Set(const std::string& now, Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[now] = std::move(answer);
  }
  std::vector<std::string> TakeRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(requests_);
    return out;
  }
  // Called unlocked with each request's number (from 1) before it is answered.
  std::function<void(int)> onRequest;

  std::int32_t GetConfig(std::int32_t, const std::string& eTag, std::vector<NyraResponse>* resultList,
                         const std::string& profileName, const std::string& clustersSpace, const std::string& selector,
                         const std::string& now, bool async, const NyraCallback& callback, void* userData) override {
    int number = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::string record = eTag + "|" + profileName + "|" + clustersSpace + "|" + selector + "|" + now;
      if (async || callback || userData) record += " ASYNC";
      requests_.push_back(record);
      number = ++count_;
    }
    if (onRequest) onRequest(number);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = answers_.find(now);
    if (found == answers_.end()) return 404;
    const Answer& answer = found->second;
    if (answer.code != 0) return answer.code;
    lastEtag_ = answer.etag;
    if (!eTag.empty() && eTag == answer.etag) return 304;
    if (resultList && !answer.body.isNull()) resultList->push_back(NyraResponse{answer.body, 28});
    return 0;
  }
  std::int32_t HandleGetConfig(NyraRequest& request) override {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back("HandleGetConfig " + request.GetParameter("etag").asString());
    return 0;
  }
  std::string GetLastEtag() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastEtag_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> requests_;
  int count_ = 0;
  std::string lastEtag_;
};

}  // namespace online_test
