#pragma once
// The grammar of level-sequence labels. After every blank is removed:
//
//   group  := '[' list ']' '/' repeat      repeat starts with '*', 'R', 'r' or a digit 1-9
//   list   := item (',' item)*             commas at bracket depth 0
//   item   := plain | group | braced       tested in this order
//   plain  := any text without a special character ('[', ']', '{', '}', ',', '*'), even empty
//   braced := name '{' parameters '}'      name starts with an ASCII letter; the '}' ends the item
//
// '[' and '{' open a level, ']' and '}' close the most recent one (kinds are not matched). Groups
// nest at most kMaxLabelNesting deep; deeper labels are not valid.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/KivString.h"
#include "utils/LevelSequence.h"

namespace utils {

inline constexpr int kMaxLabelNesting = 64;

// Validators.
bool HasSpecial(std::string_view text);
bool IsName(std::string_view text);
// The first ',' outside brackets; the text's length when there is none (also when brackets are
// still open at the end); -1 when a closing bracket comes with no opener.
std::ptrdiff_t FindTopLevelComma(std::string_view text);
bool IsRepeat(std::string_view text);
bool IsList(std::string_view text);
bool HasBracedParams(std::string_view text);
bool IsParamList(std::string_view text);
void RemoveSpaces(std::string& text);
bool IsRepeatNoSpaces(std::string_view label);
inline bool IsRepeatNoSpaces(const kiv::String& label) { return IsRepeatNoSpaces(label.View()); }

// Parsers. They never fail: text that the validators refuse still gives a tree (of whatever they
// could make out), and parsing always ends.
//
// A new group element of the label with blanks removed, owned by the caller.
std::unique_ptr<LevelSequence> ParseListNoSpaces(std::string_view label);
inline std::unique_ptr<LevelSequence> ParseListNoSpaces(const kiv::String& label) {
  return ParseListNoSpaces(label.View());
}
// A new group element; with a parent it is appended to (and owned by) the parent.
LevelSequence* ParseRepeat(LevelSequence* parent, std::string_view text);
// Adds the elements of a list to the parent.
void ParseList(LevelSequence* parent, std::string_view text);
void AddPlain(LevelSequence* parent, std::string_view item);
void AddBraced(LevelSequence* parent, std::string_view item);
void SetPlain(LevelSequence* element, std::string_view item);
void SetBraced(LevelSequence* element, std::string_view item);
// The name and the parameters of a braced item: 'Boss{3,[a]/2}' gives Boss, 3 and [a]/2;
// 'Name{}' gives Name and one empty parameter.
std::vector<std::string> ParseBracedParams(std::string_view text);
void AppendPart(std::vector<std::string>& parts, std::string_view text);

// A one-line text of a tree, for logs and tests: plain 'a', braced Name{'p1','p2'}, groups
// ['a','b']x2, [..]* (forever), [..]R (random), [..] (once).
std::string DescribeSequence(const LevelSequence* element);

}  // namespace utils

// The names the level-sequence graphs use for the label entry points.
inline bool IsValidSequenceLabel(const kiv::String& label) { return utils::IsRepeatNoSpaces(label); }
inline std::unique_ptr<LevelSequence> ParseSequenceLabel(const kiv::String& label) {
  return utils::ParseListNoSpaces(label);
}
