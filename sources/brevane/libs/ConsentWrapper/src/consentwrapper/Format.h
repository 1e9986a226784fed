#pragma once
// consentwrapper::Format: the wrapper's message formatter. A placeholder is "{", an optional
// decimal index, an optional format option (":" alone or followed by x or X) and "}". The first
// placeholder without an index and every placeholder with index 0 take the argument; any other
// placeholder becomes nothing. "{{" is copied as it stands and opens no placeholder. A "{" that
// opens no well-formed placeholder ends the message there: what was written before it is the
// result. The message is a text of the program's own, never a format from data.
#include <string>

namespace consentwrapper {

// A null argument is written as nothing.
std::string Format(const std::string& format, const char* argument);
// A message without a value: the format unchanged, braces included.
std::string Format(const std::string& format);

}  // namespace consentwrapper
