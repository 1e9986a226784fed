// The reader of the auth service's "/authorize" answers, applied to a record that already holds a
// token and grants. The first byte picks the wanted scopes (none among them: a scope-less grant);
// the rest is the answer. An answer is taken whole or not at all.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_check.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Keld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kScopes[] = {"storage", "social", "auth_credential", "message"};
  std::set<std::string> wanted;
  for (int bit = 0; bit < 4; ++bit) {
    if (data[0] & (1u << bit)) wanted.insert(kScopes[bit]);
  }
  const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);

  Keld::TokenInfo before;
  before.accessToken = "held";
  before.grantedScopes["storage"] = 10;
  before.refusedScopes["social"] = 20;
  before.scopesToRenew["message"] = 0;
  Keld::TokenInfo record = before;
  std::string hbr = "hbr";
  const std::int32_t result = Keld::ReadAuthorizeAnswer(answer, wanted, 1000, record, hbr);
  fuzz::Check(result == 0 || result == NyraResult::kBadAnswer || result == NyraResult::kMissingMember);
  if (result != 0) {
    fuzz::Check(hbr == "hbr" && record.accessToken == "held" && record.grantedScopes == before.grantedScopes &&
                record.refusedScopes == before.refusedScopes && record.scopesToRenew == before.scopesToRenew);
    return 0;
  }
  for (const std::string& name : wanted) {
    const bool granted = record.grantedScopes.count(name) > 0;
    const bool refused = record.refusedScopes.count(name) > 0;
    // Granted now or refused now, never both.
    fuzz::Check(granted != refused);
    if (granted) fuzz::Check(record.grantedScopes[name] == 1000);
    if (refused) fuzz::Check(record.refusedScopes[name] == 1000 && !record.scopesToRenew.count(name));
  }
  fuzz::Check(record.approvals.isNull() || record.approvals.isObject());
  return 0;
}
