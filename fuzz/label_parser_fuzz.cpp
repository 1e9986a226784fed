// The level-sequence label grammar on arbitrary bytes: validators and parsers must end, stay inside
// the text and agree with each other; parsed trees survive their stream form, and the stream reader
// takes the same bytes as a damaged tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "stream/MemoryStream.h"
#include "utils/LevelSequenceLabel.h"
#include "fuzz_check.h"

namespace {

// Every element of a parsed tree has a kind the parser makes and consistent fields.
void CheckTree(const LevelSequence* e, int depth) {
  fuzz::Check(depth <= utils::kMaxLabelNesting);
  switch (e->kind) {
    case LevelSequence::kPlain:
      fuzz::Check(e->repeatCount == 1 && e->ChildCount() == 0 && e->text.find_first_of("[]{},*") == std::string::npos);
      break;
    case LevelSequence::kBraced:
      fuzz::Check(!e->parts.empty() && e->ChildCount() == 0);
      break;
    case LevelSequence::kGroup:
      fuzz::Check(e->repeatCount >= 0);
      for (std::size_t i = 0; i < e->ChildCount(); ++i) CheckTree(e->Child(i), depth + 1);
      break;
    default:
      fuzz::Check(false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const bool valid = utils::IsRepeatNoSpaces(text);
  auto tree = utils::ParseListNoSpaces(text);  // also on text the validator refused
  CheckTree(tree.get(), 1);
  if (valid) {
    fuzz::Check(tree->repeatMode != LevelSequence::kOnce && tree->ChildCount() >= 1);
    const std::string described = utils::DescribeSequence(tree.get());
    fuzz::Check(!described.empty());
  }
  // Labels are terminated texts; a zero byte would end a string of the stream form.
  if (valid && text.find('\0') == std::string_view::npos) {
    const std::string described = utils::DescribeSequence(tree.get());
    kiv::MemoryStream out;
    out.Open();
    tree->Write(out);
    kiv::MemoryStream in(out.Data(), out.GetSize());
    in.Open();
    auto back = LevelSequence::Read(in);
    fuzz::Check(back && utils::DescribeSequence(back.get()) == described);
  }

  kiv::MemoryStream raw(data, static_cast<std::uint32_t>(size));
  raw.Open();
  auto read = LevelSequence::Read(raw);
  fuzz::Check(size >= 4 || !read);

  LevelSequence parent;
  utils::ParseList(&parent, text);
  CheckTree(&parent, 1);

  const std::ptrdiff_t comma = utils::FindTopLevelComma(text);
  fuzz::Check(comma >= -1 && comma <= static_cast<std::ptrdiff_t>(size));
  if (utils::HasBracedParams(text)) fuzz::Check(utils::ParseBracedParams(text).size() >= 2);
  (void)utils::ParseBracedParams(text);
  return 0;
}
