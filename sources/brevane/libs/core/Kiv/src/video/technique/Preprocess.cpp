/*
 * Expands include lines recursively into one string. Expand finds a directive, loads the named
 * file through LoadInclude, expands that content by calling itself, and splices the result in
 * place of the line. The set of included names grows across all levels, while the active list
 * follows only the current nesting. A failure at any depth ends the whole expansion.
 */
#include "video/technique/Preprocess.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "stream/StreamManager.h"

namespace kiv {

namespace {

constexpr char kDirective[] = "#include";
// Must equal the length of kDirective, or the file name would be cut at the wrong place.
constexpr std::size_t kDirectiveLength = 8;

bool LoadInclude(const String& name, std::string& content) {
  StreamManager& streams = StreamManager::Instance();
  std::unique_ptr<IStream> stream = streams.CreateStreamOrArchived(name);
  if (!stream) {
    KIV_LOG(kLogError, "Preprocessor error: Cannot load file '%s'", name.CStr());
    return false;
  }
  content.clear();
  stream->Open();
  const std::uint32_t size = stream->GetSize();
  if (size > 0) {
    content.resize(size);
    const std::uint32_t got = stream->Read(content.data(), size);
    // Keeps only the bytes really read, so a short read leaves no zero padding in the source.
    content.resize(got);
    // Keeps the text after the include line on a line of its own when the file lacks a final line
    // feed. An empty file gets none and stays empty, which Expand refuses.
    content.push_back('\n');
  }
  if (stream->IsOpen()) stream->Close();
  return true;
}

// `active` holds the files being expanded, innermost last: a name already in it closes a cycle.
bool Expand(const std::string& input, std::string& output, std::set<String>& included, std::vector<String>& active) {
  if (input.empty()) return false;
  output = input;
  // The directive matches anywhere in the text, not just at a line start; whatever stands before
  // it on the line is kept.
  std::size_t o = output.find(kDirective);
  while (o != std::string::npos) {
    const std::size_t argBegin = o + kDirectiveLength;
    const std::size_t lineFeed = output.find('\n', argBegin);
    const std::size_t argEnd = lineFeed == std::string::npos ? output.size() : lineFeed;
    const std::string argument = output.substr(argBegin, argEnd - argBegin);
    const std::size_t firstQuote = argument.find('"');
    const std::size_t lastQuote = argument.rfind('"');
    std::string nameText = argument;
    if (firstQuote != std::string::npos && lastQuote != firstQuote) {
      nameText = argument.substr(firstQuote + 1, lastQuote - firstQuote - 1);
    }
    const String name{std::string_view(nameText)};
    // Checked against the active list and not `included`, so one file may be included twice side
    // by side; only nesting inside itself fails.
    if (std::find(active.begin(), active.end(), name) != active.end()) {
      KIV_LOG(kLogError, "Preprocessor error: Include cycle through '%s'", name.CStr());
      return false;
    }
    std::string content;
    if (!LoadInclude(name, content)) return false;
    included.insert(name);
    std::string expanded;
    active.push_back(name);
    const bool ok = Expand(content, expanded, included, active);
    active.pop_back();
    if (!ok) return false;
    const std::size_t after = lineFeed == std::string::npos ? output.size() : lineFeed + 1;
    output = output.substr(0, o) + expanded + output.substr(after);
    // The inserted text is already expanded, so the search goes on behind it.
    o = output.find(kDirective, o + expanded.size());
  }
  return true;
}

}  // namespace

bool PreprocessText(const std::string& input, std::string& output, std::set<String>& included) {
  std::vector<String> active;
  return Expand(input, output, included, active);
}

std::string Preprocess(const std::string& text) {
  std::string output;
  std::set<String> included;
  if (!PreprocessText(text, output, included)) return "error";
  return output;
}

}  // namespace kiv
