#pragma once
// Expansion of "#include" lines in shader sources through the stream registry.
#include <set>
#include <string>

#include "core/KivString.h"

namespace kiv {

// The expanded text, or "error" when expansion fails.
std::string Preprocess(const std::string& text);

// Replaces every "#include" line of input (the rest of the line is the name: the text between its
// first and last double quote when it has two, else all of it) by the preprocessed content of that
// file plus a line feed. Fails for an empty input, a file that cannot be loaded (logged), an empty
// included file, and an include cycle (logged). Every included name is recorded in `included`.
bool PreprocessText(const std::string& input, std::string& output, std::set<String>& included);

}  // namespace kiv
