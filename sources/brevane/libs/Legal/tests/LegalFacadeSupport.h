#pragma once
// Shared by the facade's tests: a facade over a temporary storage root, its configuration from a
// provider the test sets, and a callback whose result the test waits for (bounded).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Legal/Legal.h"
#include "Legal/Restrictions.h"
#include "LegalTestSupport.h"
#include "testkit/ComplianceConfigWriter.h"
#include "testkit/TempDir.h"

namespace legaltest {

class TextProvider final : public Legal::ConfigProvider {
 public:
  TextProvider(std::string text, std::int32_t code) : text_(std::move(text)), code_(code) {}
  Legal::StorageText GetConfig() override {
    ++calls;
    return Legal::StorageText{text_, code_};
  }
  int calls = 0;

 private:
  std::string text_;
  std::int32_t code_;
};

// One answer of a request.
struct Answer {
  std::int32_t code = -1;
  std::vector<std::int32_t> list;
  std::string raw;
};

// A callback and the answer it receives, once.
class Waiter {
 public:
  Legal::ResultCallback Callback() {
    return [promise = promise_](std::int32_t code, const std::vector<std::int32_t>& list, const std::string& raw) {
      promise->set_value(Answer{code, list, raw});
    };
  }
  // The answer; fails the test when none came within 10 s.
  Answer Wait() {
    auto future = promise_->get_future();
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "no answer within 10 s";
      return Answer{};
    }
    return future.get();
  }

 private:
  std::shared_ptr<std::promise<Answer>> promise_ = std::make_shared<std::promise<Answer>>();
};

inline std::vector<std::int32_t> Ids(const std::vector<std::string>& names) {
  std::vector<std::int32_t> ids;
  for (const std::string& name : names) ids.push_back(Legal::GetRestrictionId(name));
  return ids;
}

// Waits (bounded) until the request-in-progress flag is clear: it clears once the callback returned.
inline bool WaitIdle(Legal::Legal& facade) {
  for (int i = 0; i < 10000 && facade.IsRequestInProgress(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return !facade.IsRequestInProgress();
}

class LegalFacadeFixture : public testkit::TempDirTest {
 protected:
  std::string Root() const { return dir_.Str() + "/legal"; }

  // A facade over the test's storage root, its configuration given by the provider; null when
  // Create answers empty. The provider's calls are counted in providerCalls_.
  std::shared_ptr<Legal::Legal> Make(const std::string& configText, std::int32_t providerCode = Legal::SUCCESS,
                                     std::uint32_t threads = 3) {
    auto provider = std::make_unique<TextProvider>(configText, providerCode);
    provider_ = provider.get();
    Legal::InitParams params(std::move(provider));
    params.SetStorage(std::make_unique<Legal::FileStorage>(Root()));
    params.threadCount = threads;
    return params.Create();
  }

  // A facade initialised for the game: the standard configuration, the country, 4 and "apple".
  std::shared_ptr<Legal::Legal> Started(const std::string& country = "FR") {
    auto facade = Make(testkit::ComplianceConfigWriter::Standard().Text());
    if (facade == nullptr) {
      ADD_FAILURE() << "Create answered empty";
      return nullptr;
    }
    EXPECT_EQ(facade->Initialize(country, 4, "apple"), Legal::SUCCESS);
    return facade;
  }

  CapturedLog log_;
  TextProvider* provider_ = nullptr;
};

}  // namespace legaltest
