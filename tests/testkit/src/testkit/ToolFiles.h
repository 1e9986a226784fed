#pragma once
#include <string>

namespace testkit {

// The folder holding the archives that Python's zipfile writes at build time ("tool_stored.zip",
// "tool_deflated.zip" and their "_descriptor" forms); their content is ToolBytes (ZipBuilder.h).
std::string ToolZipsDir();

}  // namespace testkit
