/*
 * Gathers log lines, HTTP layer records and texts handed in by the test, and fails the test if a
 * secret shows in any of them. The constructor makes the process-wide LayerTexts the sink for both
 * layer outputs; the destructor searches, detaches the sinks and reports. Watched back ends are
 * asked for their secrets only when Leaks runs, so those gained after Watch count too.
 */
#include "testkit/SecretsCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/DebugRecord.h"
#include "vtwebtools/Log.h"

namespace testkit {
namespace {

// The HTTP layer's log and its debug records. It lives as long as the process: a transfer thread
// that read the sink just before the check ended may still write into it.
class LayerTexts final : public vtwebtools::LogSink, public vtwebtools::DebugRecordSink {
 public:
  void Write(const sdkutils::FailureRecord& record) override {
    Add(record.location + " " + record.function + " " + record.message);
  }
  void Write(const std::string& text) override { Add(text); }

  // False when a check collects already.
  bool Begin() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (active_) return false;
    active_ = true;
    // End moves the vector out, which leaves its content unspecified, so each check starts by
    // clearing it.
    texts_.clear();
    return true;
  }
  std::vector<std::string> End() {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = false;
    return std::move(texts_);
  }
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  void Add(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A write that arrives after End is dropped here, so it cannot turn up in the next check.
    if (active_) texts_.push_back(std::move(text));
  }

  std::mutex mutex_;
  bool active_ = false;
  std::vector<std::string> texts_;
};

LayerTexts& Layer() {
  // Never deleted, so no destructor at process exit can pull the sink from under a late thread.
  static LayerTexts* const texts = new LayerTexts;
  return *texts;
}

}  // namespace

SecretsCheck::SecretsCheck() {
  if (!Layer().Begin()) ADD_FAILURE() << "a secrets check is running already";
  vtwebtools::SetLogSink(&Layer());
  vtwebtools::SetDebugRecordSink(&Layer());
}

SecretsCheck::~SecretsCheck() {
  // The search must come before End, which takes the layer's texts away.
  const std::vector<std::string> leaks = Leaks();
  vtwebtools::SetLogSink(nullptr);
  vtwebtools::SetDebugRecordSink(nullptr);
  Layer().End();
  if (leaks.empty()) return;
  std::string report;
  for (const std::string& leak : leaks) report += "\n" + leak;
  ADD_FAILURE() << leaks.size() << " secret(s) showed:" << report;
}

void SecretsCheck::Plant(const std::string& secret) {
  // An empty secret would be found in every text and reported as a leak each time.
  if (!secret.empty()) planted_.push_back(secret);
}

// Only the address is kept, so the back end must outlive this check, whose destructor still reads
// it.
void SecretsCheck::Watch(const OnlineBackEnd& backend) { watched_.push_back(&backend); }

void SecretsCheck::Collect(const std::string& text) { collected_.push_back(text); }

std::vector<std::string> SecretsCheck::Texts() {
  std::vector<std::string> texts = log_.Lines();
  const std::vector<std::string> layer = Layer().Texts();
  texts.insert(texts.end(), layer.begin(), layer.end());
  texts.insert(texts.end(), collected_.begin(), collected_.end());
  return texts;
}

std::vector<std::string> SecretsCheck::Leaks() {
  std::vector<std::string> secrets = planted_;
  for (const OnlineBackEnd* backend : watched_) {
    const std::vector<std::string> held = backend->Secrets();
    secrets.insert(secrets.end(), held.begin(), held.end());
  }
  const std::vector<std::string> texts = Texts();
  std::vector<std::string> leaks;
  for (const std::string& secret : secrets) {
    std::string encoded;
    // A secret inside an address shows percent-encoded: "a/b" becomes "a%2Fb", which a search for
    // the plain text would miss.
    vtwebtools::Codec::EncodeUrlRFC3986(secret, encoded);
    for (const std::string& text : texts) {
      if (text.find(secret) != std::string::npos || text.find(encoded) != std::string::npos)
        leaks.push_back("the secret \"" + secret + "\" shows in: " + text);
    }
  }
  return leaks;
}

}  // namespace testkit
