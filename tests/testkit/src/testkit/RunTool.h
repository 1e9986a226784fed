#pragma once
// Runs an outside program (no shell) and collects what it writes.
#include <string>
#include <vector>

namespace testkit {

struct ToolResult {
  int exitCode = -1;   // -1 when the program could not be started or did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs argv[0] (looked up on the path) with the arguments and waits for it to end.
ToolResult RunTool(const std::vector<std::string>& argv);

}  // namespace testkit
