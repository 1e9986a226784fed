#include "testkit/ToolFiles.h"

namespace testkit {

std::string ToolZipsDir() { return TESTKIT_TOOL_ZIPS_DIR; }

std::string ToolSoundsDir() { return TESTKIT_TOOL_SOUNDS_DIR; }

}  // namespace testkit
