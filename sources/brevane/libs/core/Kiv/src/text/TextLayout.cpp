#include "text/TextLayout.h"

#include <algorithm>
#include <iterator>

namespace kiv {

namespace {

struct BidiRange {
  std::uint32_t first;
  std::uint32_t last;
  BidiClass cls;
};

constexpr BidiRange kBidiRanges[] = {
#include "text/BidiTable.inc"
};

bool IsSpaceOrTab(std::uint32_t c) { return c == ' ' || c == '\t'; }

}  // namespace

bool IsWordChar(std::uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '"' || c == '(' ||
         c == ')' || c == '[' || c == ']' || c == '{' || c == '}';
}

bool IsNoBreakBefore(std::uint32_t c) {
  switch (c) {
    case '?':
    case '!':
    case ';':
    case ':':
    case '%':
    case '$':
    case '-':
    case '+':
    case ',':
    case '.':
    case ')':
    case 0xFF01:
    case 0xFF1A:
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF1F:
    case 0xFF09:
      return true;
    default:
      return false;
  }
}

std::uint32_t WrapRecordLines(std::vector<CodepointRecord>& records, float wrap_width, float scale, float space_width,
                              bool character_wrapping) {
  const std::int64_t limit = static_cast<std::int64_t>(wrap_width);
  float x = 0;
  std::int64_t brk = -1;
  std::uint32_t lines = 0;
  std::size_t i = 0;
  while (i < records.size()) {
    const std::uint32_t c = records[i].codepoint;
    const std::uint32_t p = i > 0 ? records[i - 1].codepoint : 0;
    if (c == '\n') {
      ++lines;
      x = 0;
      brk = -1;
      ++i;
      continue;
    }
    bool allowed;
    if (p == '\n' || p == '\r') {
      allowed = false;
    } else if (p == '|') {
      allowed = true;
    } else if (IsSpaceOrTab(p)) {
      if (c == 0x0E46)
        allowed = false;
      else if (IsNoBreakBefore(c))
        allowed = character_wrapping;
      else
        allowed = true;
    } else {
      allowed = character_wrapping && !((IsWordChar(p) && IsWordChar(c)) || IsNoBreakBefore(c));
    }
    if (allowed) brk = static_cast<std::int64_t>(i);
    x += scale * static_cast<float>(records[i].advance);
    if (c == '\t') x += 4.0f * space_width * scale * scale;
    if (x >= static_cast<float>(limit) && brk >= 1) {
      const std::size_t b = static_cast<std::size_t>(brk);
      CodepointRecord line_break;
      line_break.codepoint = '\n';
      records.insert(records.begin() + static_cast<std::ptrdiff_t>(b), line_break);
      std::size_t end = b + 1;
      while (end < records.size() && IsSpaceOrTab(records[end].codepoint)) ++end;
      records.erase(records.begin() + static_cast<std::ptrdiff_t>(b + 1),
                    records.begin() + static_cast<std::ptrdiff_t>(end));
      ++lines;
      x = 0;
      brk = -1;
      i = b + 1;
      continue;
    }
    ++i;
  }
  return lines + 1;
}

BidiClass GetBidiClass(std::uint32_t codepoint) {
  const BidiRange* begin = std::begin(kBidiRanges);
  const BidiRange* end = std::end(kBidiRanges);
  const BidiRange* it =
      std::upper_bound(begin, end, codepoint, [](std::uint32_t cp, const BidiRange& r) { return cp < r.first; });
  if (it == begin) return BidiClass::ON;
  --it;
  return codepoint <= it->last ? it->cls : BidiClass::ON;
}

std::uint32_t BidiTableSize() { return static_cast<std::uint32_t>(std::size(kBidiRanges)); }

namespace {

using C = BidiClass;

bool IsStrongRtl(C c) { return c == C::R || c == C::AL; }
bool IsNeutral(C c) { return c == C::B || c == C::S || c == C::WS || c == C::ON; }
C DirectionOfLevel(int level) { return (level & 1) ? C::R : C::L; }

// Resolves weak and neutral types and implicit levels of one level run (indices into the line of
// the characters that X9 keeps), with the start and end of sequence types.
void ResolveRun(const std::vector<std::size_t>& run, std::vector<C>& cls, std::vector<int>& levels, C sos, C eos) {
  const std::size_t n = run.size();
  if (n == 0) return;
  auto at = [&](std::size_t k) -> C& { return cls[run[k]]; };
  // W1: NSM takes the type of the previous character (ON after an isolate is not handled).
  for (std::size_t k = 0; k < n; ++k) {
    if (at(k) == C::NSM) at(k) = k == 0 ? sos : at(k - 1);
  }
  // W2: EN after AL (looking back to the first strong type) becomes AN.
  C last_strong = sos;
  for (std::size_t k = 0; k < n; ++k) {
    const C c = at(k);
    if (c == C::L || c == C::R || c == C::AL)
      last_strong = c;
    else if (c == C::EN && last_strong == C::AL)
      at(k) = C::AN;
  }
  // W3: AL becomes R.
  for (std::size_t k = 0; k < n; ++k) {
    if (at(k) == C::AL) at(k) = C::R;
  }
  // W4: a single ES between ENs becomes EN; a single CS between two numbers of one type takes it.
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const C before = at(k - 1), after = at(k + 1);
    if (at(k) == C::ES && before == C::EN && after == C::EN)
      at(k) = C::EN;
    else if (at(k) == C::CS && before == after && (before == C::EN || before == C::AN))
      at(k) = before;
  }
  // W5: a sequence of ETs next to an EN becomes EN.
  for (std::size_t k = 0; k < n; ++k) {
    if (at(k) != C::ET) continue;
    std::size_t e = k;
    while (e < n && at(e) == C::ET) ++e;
    const bool touches = (k > 0 && at(k - 1) == C::EN) || (e < n && at(e) == C::EN);
    if (touches) {
      for (std::size_t j = k; j < e; ++j) at(j) = C::EN;
    }
    k = e - 1;
  }
  // W6: remaining separators and terminators become ON.
  for (std::size_t k = 0; k < n; ++k) {
    const C c = at(k);
    if (c == C::ES || c == C::ET || c == C::CS) at(k) = C::ON;
  }
  // W7: EN after L (looking back to the first strong type) becomes L.
  last_strong = sos;
  for (std::size_t k = 0; k < n; ++k) {
    const C c = at(k);
    if (c == C::L || c == C::R)
      last_strong = c;
    else if (c == C::EN && last_strong == C::L)
      at(k) = C::L;
  }
  // N1, N2: a sequence of neutrals between two strong types of one direction takes it (numbers
  // count as R); otherwise the embedding direction.
  const C embedding = DirectionOfLevel(levels[run[0]]);
  for (std::size_t k = 0; k < n; ++k) {
    if (!IsNeutral(at(k))) continue;
    std::size_t e = k;
    while (e < n && IsNeutral(at(e))) ++e;
    auto strong = [](C c) { return (c == C::EN || c == C::AN) ? C::R : c; };
    const C before = k == 0 ? sos : strong(at(k - 1));
    const C after = e == n ? eos : strong(at(e));
    const C resolved = before == after ? before : embedding;
    for (std::size_t j = k; j < e; ++j) at(j) = resolved;
    k = e - 1;
  }
  // I1, I2: implicit levels.
  for (std::size_t k = 0; k < n; ++k) {
    int& level = levels[run[k]];
    const C c = at(k);
    if ((level & 1) == 0) {
      if (c == C::R)
        level += 1;
      else if (c == C::AN || c == C::EN)
        level += 2;
    } else if (c == C::L || c == C::EN || c == C::AN) {
      level += 1;
    }
  }
}

}  // namespace

bool ReorderBidiLine(CodepointRecord* records, std::uint32_t count) {
  if (records == nullptr || count == 0) return false;
  std::vector<C> original(count);
  bool has_rtl = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    original[i] = GetBidiClass(records[i].codepoint);
    if (IsStrongRtl(original[i]) || original[i] == C::RLO) has_rtl = true;
  }
  if (!has_rtl) return false;

  constexpr int kParagraphLevel = 1;
  constexpr int kMaxDepth = 61;
  struct Status {
    int level;
    C override_class;  // ON: no override
  };
  std::vector<Status> stack;
  stack.push_back({kParagraphLevel, C::ON});
  std::vector<C> cls(count);
  std::vector<int> levels(count);
  std::vector<bool> removed(count, false);
  int overflow = 0;

  // X1-X9: explicit levels and overrides.
  for (std::uint32_t i = 0; i < count; ++i) {
    const C c = original[i];
    const Status& top = stack.back();
    if (c == C::RLE || c == C::LRE || c == C::RLO || c == C::LRO) {
      const bool rtl = c == C::RLE || c == C::RLO;
      const int next = rtl ? ((top.level + 1) | 1) : ((top.level + 2) & ~1);
      levels[i] = top.level;
      if (next <= kMaxDepth && overflow == 0) {
        const C override_class = c == C::RLO ? C::R : (c == C::LRO ? C::L : C::ON);
        stack.push_back({next, override_class});
      } else {
        ++overflow;
      }
      if (c == C::RLE || c == C::LRE) {
        removed[i] = true;
        cls[i] = C::BN;
        records[i].codepoint = kInvisibleCodepoint;
      } else {
        // Override marks stay as characters of their override's class.
        cls[i] = rtl ? C::R : C::L;
        levels[i] = stack.back().level;
      }
      continue;
    }
    if (c == C::PDF) {
      if (overflow > 0)
        --overflow;
      else if (stack.size() > 1)
        stack.pop_back();
      levels[i] = stack.back().level;
      removed[i] = true;
      cls[i] = C::BN;
      records[i].codepoint = kInvisibleCodepoint;
      continue;
    }
    if (c == C::BN) {
      levels[i] = top.level;
      removed[i] = true;
      cls[i] = C::BN;
      continue;
    }
    levels[i] = top.level;
    if (c == C::B) {
      cls[i] = c;
    } else if (c == C::S || c == C::WS) {
      cls[i] = top.override_class != C::ON ? top.override_class : C::ON;
    } else {
      cls[i] = top.override_class != C::ON ? top.override_class : c;
    }
  }

  // X10: level runs of the kept characters, resolved one by one.
  std::vector<std::size_t> kept;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!removed[i]) kept.push_back(i);
  }
  std::size_t k = 0;
  while (k < kept.size()) {
    std::size_t e = k + 1;
    while (e < kept.size() && levels[kept[e]] == levels[kept[k]]) ++e;
    const int level = levels[kept[k]];
    const int before = k == 0 ? kParagraphLevel : levels[kept[k - 1]];
    const int after = e == kept.size() ? kParagraphLevel : levels[kept[e]];
    std::vector<std::size_t> run(kept.begin() + static_cast<std::ptrdiff_t>(k),
                                 kept.begin() + static_cast<std::ptrdiff_t>(e));
    ResolveRun(run, cls, levels, DirectionOfLevel(std::max(level, before)), DirectionOfLevel(std::max(level, after)));
    k = e;
  }
  // Removed characters take the level of the character before them (the paragraph level first).
  int previous = kParagraphLevel;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (removed[i])
      levels[i] = previous;
    else
      previous = levels[i];
  }

  // L1: separators, and whitespace before them and at the end of the line, take the paragraph level.
  bool trailing = true;
  for (std::uint32_t j = count; j-- > 0;) {
    const C c = original[j];
    if (c == C::S || c == C::B) {
      levels[j] = kParagraphLevel;
      trailing = true;
    } else if (c == C::WS || removed[j]) {
      if (trailing) levels[j] = kParagraphLevel;
    } else {
      trailing = false;
    }
  }

  int highest = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (levels[i] & 1) {
      records[i].word |= kRecordRightToLeft;
    }
    highest = std::max(highest, levels[i]);
  }
  // L2: reverse every run at or above each level from the highest down to 1.
  for (int level = highest; level >= 1; --level) {
    std::uint32_t i = 0;
    while (i < count) {
      if (levels[i] < level) {
        ++i;
        continue;
      }
      std::uint32_t e = i;
      while (e < count && levels[e] >= level) ++e;
      std::reverse(records + i, records + e);
      std::reverse(levels.begin() + i, levels.begin() + e);
      i = e;
    }
  }
  return true;
}

bool ReorderBidiLines(CodepointRecord* records, std::uint32_t count) {
  bool any = false;
  std::uint32_t start = 0;
  for (std::uint32_t i = 0; i <= count; ++i) {
    if (i == count || records[i].codepoint == '\n') {
      if (i > start && ReorderBidiLine(records + start, i - start)) any = true;
      start = i + 1;
    }
  }
  return any;
}

}  // namespace kiv
