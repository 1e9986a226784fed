#include "testkit/ToolFiles.h"

namespace testkit {

std::string ToolZipsDir() { return TESTKIT_TOOL_ZIPS_DIR; }

}  // namespace testkit
