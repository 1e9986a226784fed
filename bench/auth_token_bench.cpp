// Operation 2502 answered from the token store 100 000 times (the authentication front-end's
// public call: the client's checks, the login check, the store's ageing and its scope walk, then
// the token read), against the same number of token lookups in a std::map under a mutex. The store
// is filled once by a grant of the loopback back end over HTTPS.
//
// The map is a floor, not a fair anchor, and none exists: the call's own work - a request object
// with its parameters, the client's entry checks under its locks, the login check, the tokens aged
// on the online clock, the walk over the scopes the grant holds, then the token copied out by a
// second call - has no counterpart in a library, and only its last step is a lookup. The ratio is
// the price of those checks per call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "OnlineBenchClient.h"
#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Keld.h"
#include "testkit/OnlineBackEnd.h"

namespace {

constexpr int kCalls = 100000;

// An initialised client with a grant of "storage" for the anonymous type 20, in folders of its own.
class AuthorisedClient {
 public:
  AuthorisedClient() : client_("auth_token_bench", {"auth"}, -1) {
    ok_ = client_.Start() && client_.Authorize("storage");
    auth_ = ok_ ? client_.Get<Nyra_Keld>() : nullptr;
  }
  bool Ok() const { return ok_; }
  Nyra_Keld& Auth() { return *auth_; }

 private:
  bench::OnlineBenchClient client_;
  Nyra_Keld* auth_ = nullptr;
  bool ok_ = false;
};

void BM_AuthorizeFromTheStore(benchmark::State& state) {
  AuthorisedClient client;
  if (!client.Ok()) {
    state.SkipWithError("no grant");
    return;
  }
  std::string token;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      if (client.Auth().Authorize("storage", 20, false, {}, nullptr) != 0 ||
          client.Auth().GetAccessToken(20, token) != 0) {
        state.SkipWithError("not answered from the store");
        break;
      }
    }
    benchmark::DoNotOptimize(token);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_AuthorizeFromTheStore)->Unit(benchmark::kMillisecond);

void BM_MapUnderMutex(benchmark::State& state) {
  std::mutex mutex;
  std::map<std::int32_t, std::string> tokens;
  for (std::int32_t type = 0; type <= 22; ++type) tokens[type] = "at.0123456789abcdef" + std::to_string(type);
  std::string token;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      const auto found = tokens.find(20);
      if (found != tokens.end()) token = found->second;
    }
    benchmark::DoNotOptimize(token);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_MapUnderMutex)->Unit(benchmark::kMillisecond);

}  // namespace
