#pragma once
// The restrictions a compliance configuration may name: 84 entries of name, id (0 to 83) and base
// id (the entry a numbered variant varies; a base entry is its own). kNoRestriction (84) stands
// for no restriction in every lookup. The table exists from program start and never changes.
#include <cstdint>
#include <string>
#include <vector>

namespace Legal {

inline constexpr std::int32_t kNoRestriction = 84;

// The id of the name (exact, case-sensitive); kNoRestriction for a name the table does not hold.
std::int32_t GetRestrictionId(const std::string& name);
// The name of the id; the empty text for an id the table does not hold. Valid for the program's
// life.
const std::string& GetRestrictionName(std::int32_t id);
// The base id of the id; kNoRestriction for an id the table does not hold.
std::int32_t GetRestrictionBaseId(std::int32_t id);

// {"restrictionList":[{"name":...},...]}, written compactly, one element per id in list order (an
// id the table does not hold has the empty name).
std::string RestrictionListToJson(const std::vector<std::int32_t>& list);

}  // namespace Legal
