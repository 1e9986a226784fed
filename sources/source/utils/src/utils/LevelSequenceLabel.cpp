/*
 * Checks level-sequence labels and turns them into LevelSequence trees, and writes a tree back as
 * text for logs. Validators and parsers split text with the same FindTopLevelComma and recurse
 * through list and group in the same way, so a change to the grammar has to be made on both sides.
 * The NoSpaces entry points strip spaces from a copy first; the other functions take the text as
 * it stands. Parsers work on views, but the elements store their own strings, so the label may go
 * away afterwards. New elements pass to their parent through GrowBitSet, and a root without a
 * parent belongs to the caller.
 */
#include "utils/LevelSequenceLabel.h"

#include <algorithm>
#include <climits>

namespace utils {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The slash is not special, so 'a/b' counts as a plain name.
bool IsSpecialChar(char c) { return c == '[' || c == ']' || c == '{' || c == '}' || c == ',' || c == '*'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsRepeatAt(std::string_view s, int depth);

// Empty text is a list of one empty item, and 'a,' is a list of two. The depth goes on unchanged,
// since IsRepeatAt does the counting.
bool IsListAt(std::string_view s, int depth) {
  // Items one after another, so that a long list costs no stack.
  for (;;) {
    const std::ptrdiff_t a = FindTopLevelComma(s);
    if (a < 0) return false;
    const std::string_view item = s.substr(0, static_cast<std::size_t>(a));
    if (HasSpecial(item) && !IsRepeatAt(item, depth) && !HasBracedParams(item)) return false;
    if (static_cast<std::size_t>(a) == s.size()) return true;
    s.remove_prefix(static_cast<std::size_t>(a) + 1);
  }
}

// For '[a,b]/2' the last ']' is at 4, the slash at 5 and the repeat character at 6, leaving 'a,b'
// as the inner list. Only the first repeat character is tested, so '[a]/12' passes on its 1, while
// '[a]/0' and '[]/2' are refused.
bool IsRepeatAt(std::string_view s, int depth) {
  if (depth >= kMaxLabelNesting) return false;
  if (s.empty() || s[0] != '[') return false;
  const std::size_t p = s.rfind(']');
  // Besides refusing an empty inner list, this makes sure that both characters read below exist.
  if (p == kNone || p == 1 || p + 2 >= s.size()) return false;
  if (s[p + 1] != '/') return false;
  const char x = s[p + 2];
  if (x != '*' && x != 'R' && x != 'r' && !(x >= '1' && x <= '9')) return false;
  return IsListAt(s.substr(1, p - 1), depth + 1);
}

// The decimal number at the start of the text, saturated at the int32 maximum.
std::int32_t LeadingCount(std::string_view s) {
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    // Clamping at each digit keeps v * 10 + 9 well inside 64 bits however long the number is:
    // '3000000000' gives 2147483647, and '12x' gives 12.
    v = std::min<std::int64_t>(v * 10 + (c - '0'), INT32_MAX);
  }
  return static_cast<std::int32_t>(v);
}

void ParseListAt(LevelSequence* parent, std::string_view s, int depth);

// The new element starts as a kOnce group and keeps that mode when no known repeat character
// follows the bracket. For '[a,b]/2' the inner text 'a,b' becomes two plain children and the
// suffix sets kCounted with a count of 2.
LevelSequence* ParseRepeatAt(LevelSequence* parent, std::string_view s, int depth) {
  auto* element = new LevelSequence();
  // Validated labels are '[' inner ']' '/' suffix; anything else is read as far as it goes.
  const std::size_t begin = !s.empty() && s[0] == '[' ? 1 : 0;
  std::size_t p = s.rfind(']');
  if (p == kNone || p < begin) p = s.size();
  const std::string_view inner = s.substr(begin, p - begin);
  if (!HasSpecial(inner)) {
    AddPlain(element, inner);
  } else if (HasBracedParams(inner)) {
    AddBraced(element, inner);
  } else {
    // Nested groups go through IsRepeatAt, which bounds the depth.
    ParseListAt(element, inner, depth + 1);
  }
  if (p + 2 < s.size()) {
    const char c = s[p + 2];
    if (c == '*') {
      element->repeatMode = LevelSequence::kForever;
    } else if (c == 'R' || c == 'r') {
      element->repeatMode = LevelSequence::kRandom;
    } else if (c >= '1' && c <= '9') {
      element->repeatMode = LevelSequence::kCounted;
      element->repeatCount = LeadingCount(s.substr(p + 2));
    }
  }
  // Items are parsed one after another, so appending here keeps the children in label order.
  if (parent) LevelSequence::GrowBitSet(parent, element);
  return element;
}

// An item that is neither plain, group nor braced, such as 'a*b', adds nothing and the next one is
// tried. An empty item does add an element: 'a,,b' makes three children, and a walk passes over
// the middle one because its text is empty.
void ParseListAt(LevelSequence* parent, std::string_view s, int depth) {
  for (;;) {
    const std::ptrdiff_t a = FindTopLevelComma(s);
    // An unbalanced closing bracket: nothing more can be split off (validated labels have none).
    if (a < 0) return;
    const std::string_view item = s.substr(0, static_cast<std::size_t>(a));
    if (!HasSpecial(item)) {
      AddPlain(parent, item);
    } else if (IsRepeatAt(item, depth)) {
      ParseRepeatAt(parent, item, depth);
    } else if (HasBracedParams(item)) {
      AddBraced(parent, item);
    }
    if (static_cast<std::size_t>(a) == s.size()) return;
    // The comma goes too, so every pass shortens the text and the loop ends. After a trailing
    // comma the empty rest still makes one more pass.
    s.remove_prefix(static_cast<std::size_t>(a) + 1);
  }
}

void Describe(const LevelSequence* e, std::string& out, int depth) {
  if (!e) {
    out += "null";
    return;
  }
  switch (e->kind) {
    case LevelSequence::kPlain:
      out += '\'' + e->text + '\'';
      return;
    case LevelSequence::kBraced:
      for (std::size_t i = 0; i < e->parts.size(); ++i) {
        if (i == 0) {
          out += e->parts[0] + '{';
        } else {
          if (i > 1) out += ',';
          out += '\'' + e->parts[i] + '\'';
        }
      }
      if (e->parts.empty()) out += '{';
      out += '}';
      return;
    case LevelSequence::kGroup:
      out += '[';
      for (std::size_t i = 0; i < e->ChildCount(); ++i) {
        if (i) out += ',';
        // Trees can be built or read without the label parser, so the recursion has its own limit
        // of 128 levels; children beyond it are left out but their commas remain.
        if (depth + 1 < kMaxLabelNesting * 2) Describe(e->Child(i), out, depth + 1);
      }
      out += ']';
      switch (e->repeatMode) {
        case LevelSequence::kCounted:
          out += 'x' + std::to_string(e->repeatCount);
          break;
        case LevelSequence::kForever:
          out += '*';
          break;
        case LevelSequence::kRandom:
          out += 'R';
          break;
        default:
          break;
      }
      return;
    default:
      out += "kind" + std::to_string(e->kind);
      return;
  }
}

}  // namespace

bool HasSpecial(std::string_view text) { return std::any_of(text.begin(), text.end(), IsSpecialChar); }

bool IsName(std::string_view text) { return !text.empty() && IsAsciiLetter(text[0]) && !HasSpecial(text); }

// In 'Boss{3,4},a' the comma at 6 lies at depth 1 and is passed over, so the answer is 9. Callers
// compare the answer with the text's length to tell the last item from one that has a successor.
std::ptrdiff_t FindTopLevelComma(std::string_view text) {
  std::size_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) return -1;
      --depth;
    } else if (c == ',' && depth == 0) {
      return static_cast<std::ptrdiff_t>(i);
    }
  }
  return static_cast<std::ptrdiff_t>(text.size());
}

bool IsRepeat(std::string_view text) { return IsRepeatAt(text, 0); }

bool IsList(std::string_view text) { return IsListAt(text, 0); }

// 'A{1},B{2}' is not taken for one item: the text between the first '{' and the last '}' is
// '1},B{2', whose unmatched '}' makes IsParamList refuse it.
bool HasBracedParams(std::string_view text) {
  const std::size_t p = text.find('{');
  const std::size_t q = text.rfind('}');
  if (p == kNone || q == kNone || q + 1 != text.size() || q < p) return false;
  return IsName(text.substr(0, p)) && IsParamList(text.substr(p + 1, q - p - 1));
}

// What a parameter contains is not checked, only that no closing bracket lacks an opener; empty
// text passes as one empty parameter.
bool IsParamList(std::string_view text) {
  for (;;) {
    const std::ptrdiff_t a = FindTopLevelComma(text);
    if (a < 0) return false;
    if (static_cast<std::size_t>(a) == text.size()) return true;
    text.remove_prefix(static_cast<std::size_t>(a) + 1);
  }
}

// Only ' ' is removed, also inside names, so 'My Chunk' becomes 'MyChunk'; tabs stay and become
// part of a name.
void RemoveSpaces(std::string& text) { text.erase(std::remove(text.begin(), text.end(), ' '), text.end()); }

bool IsRepeatNoSpaces(std::string_view label) {
  std::string s(label);
  RemoveSpaces(s);
  return IsRepeat(s);
}

std::unique_ptr<LevelSequence> ParseListNoSpaces(std::string_view label) {
  std::string s(label);
  RemoveSpaces(s);
  // With a null parent nobody else holds the root, so the unique_ptr can take it over.
  return std::unique_ptr<LevelSequence>(ParseRepeat(nullptr, s));
}

LevelSequence* ParseRepeat(LevelSequence* parent, std::string_view text) { return ParseRepeatAt(parent, text, 0); }

void ParseList(LevelSequence* parent, std::string_view text) { ParseListAt(parent, text, 0); }

// The parent must not be null, since GrowBitSet writes to it at once and then owns the element.
void AddPlain(LevelSequence* parent, std::string_view item) {
  auto* element = new LevelSequence();
  SetPlain(element, item);
  LevelSequence::GrowBitSet(parent, element);
}

void AddBraced(LevelSequence* parent, std::string_view item) {
  auto* element = new LevelSequence();
  SetBraced(element, item);
  LevelSequence::GrowBitSet(parent, element);
}

void SetPlain(LevelSequence* element, std::string_view item) {
  element->kind = LevelSequence::kPlain;
  element->repeatMode = LevelSequence::kOnce;
  element->repeatCount = 1;
  element->text.assign(item);
}

void SetBraced(LevelSequence* element, std::string_view item) {
  element->kind = LevelSequence::kBraced;
  element->parts = ParseBracedParams(item);
}

std::vector<std::string> ParseBracedParams(std::string_view text) {
  std::vector<std::string> parts;
  const std::size_t d = text.find('{');
  if (d == kNone) {
    // Not a braced item: the whole text is the name and there are no parameters.
    AppendPart(parts, text);
    return parts;
  }
  AppendPart(parts, text.substr(0, d));
  const std::size_t c = text.rfind('}');
  // Without a closing brace after the opening one, the parameters run to the end of the text.
  std::string_view inner = c != kNone && c > d ? text.substr(d + 1, c - d - 1) : text.substr(d + 1);
  // The body runs before the test so that 'Name{}' still gets its one empty parameter. After a
  // trailing comma the test ends the loop: 'Name{1,}' gives just 1, while 'Name{,1}' gives an
  // empty parameter and 1.
  do {
    const std::ptrdiff_t h = FindTopLevelComma(inner);
    if (h < 0) {
      // An unbalanced closing bracket: the rest is one last parameter.
      AppendPart(parts, inner);
      break;
    }
    AppendPart(parts, inner.substr(0, static_cast<std::size_t>(h)));
    if (static_cast<std::size_t>(h) == inner.size()) break;
    inner.remove_prefix(static_cast<std::size_t>(h) + 1);
  } while (!inner.empty());
  return parts;
}

// The text must not point into parts itself, because reserve may move those strings before the
// text is copied.
void AppendPart(std::vector<std::string>& parts, std::string_view text) {
  // Capacity doubles when full; the first part reserves room for one.
  if (parts.size() == parts.capacity()) parts.reserve(parts.empty() ? 1 : parts.capacity() * 2);
  parts.emplace_back(text);
}

// A null element gives the text 'null'.
std::string DescribeSequence(const LevelSequence* element) {
  std::string out;
  Describe(element, out, 0);
  return out;
}

}  // namespace utils
