/*
 * Hands out folder paths fixed by build-time macros and joins sound names onto one.
 */
#include "testkit/ToolFiles.h"

namespace testkit {

std::string ToolZipsDir() { return TESTKIT_TOOL_ZIPS_DIR; }

std::string ToolSoundsDir() { return TESTKIT_TOOL_SOUNDS_DIR; }

std::string ToolSound(const std::string& name) { return ToolSoundsDir() + "/" + name; }

}  // namespace testkit
