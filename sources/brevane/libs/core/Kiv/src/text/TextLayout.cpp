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

// The lowest code point whose class can turn a line right to left (R, AL or RLO): lines below it
// need no lookup.
constexpr std::uint32_t FirstRightToLeft() {
  std::uint32_t lowest = 0x110000;
  for (const BidiRange& r : kBidiRanges) {
    if ((r.cls == BidiClass::R || r.cls == BidiClass::AL || r.cls == BidiClass::RLO) && r.first < lowest)
      lowest = r.first;
  }
  return lowest;
}
constexpr std::uint32_t kFirstRightToLeft = FirstRightToLeft();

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

std::uint32_t WrapRecordLines(std::vector<CodepointRecord>& records, float wrapWidth, float scale, float spaceWidth,
                              bool characterWrapping) {
  const std::int64_t limit = static_cast<std::int64_t>(wrapWidth);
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
        allowed = characterWrapping;
      else
        allowed = true;
    } else {
      allowed = characterWrapping && !((IsWordChar(p) && IsWordChar(c)) || IsNoBreakBefore(c));
    }
    if (allowed) brk = static_cast<std::int64_t>(i);
    x += scale * static_cast<float>(records[i].advance);
    if (c == '\t') x += 4.0f * spaceWidth * scale * scale;
    if (x >= static_cast<float>(limit) && brk >= 1) {
      const std::size_t b = static_cast<std::size_t>(brk);
      CodepointRecord lineBreak;
      lineBreak.codepoint = '\n';
      records.insert(records.begin() + static_cast<std::ptrdiff_t>(b), lineBreak);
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

bool IsStrongRtl(BidiClass c) { return c == BidiClass::R || c == BidiClass::AL; }
bool IsNeutral(BidiClass c) {
  return c == BidiClass::B || c == BidiClass::S || c == BidiClass::WS || c == BidiClass::ON;
}
BidiClass DirectionOfLevel(int level) { return (level & 1) ? BidiClass::R : BidiClass::L; }

// Resolves weak and neutral types and implicit levels of one level run (indices into the line of
// the characters that X9 keeps), with the start and end of sequence types.
void ResolveRun(const std::vector<std::size_t>& run, std::vector<BidiClass>& cls, std::vector<int>& levels,
                BidiClass sos, BidiClass eos) {
  const std::size_t n = run.size();
  if (n == 0) return;
  auto at = [&](std::size_t k) -> BidiClass& { return cls[run[k]]; };
  // W1: NSM takes the type of the previous character (ON after an isolate is not handled).
  for (std::size_t k = 0; k < n; ++k) {
    if (at(k) == BidiClass::NSM) at(k) = k == 0 ? sos : at(k - 1);
  }
  // W2: EN after AL (looking back to the first strong type) becomes AN.
  BidiClass lastStrong = sos;
  for (std::size_t k = 0; k < n; ++k) {
    const BidiClass c = at(k);
    if (c == BidiClass::L || c == BidiClass::R || c == BidiClass::AL)
      lastStrong = c;
    else if (c == BidiClass::EN && lastStrong == BidiClass::AL)
      at(k) = BidiClass::AN;
  }
  // W3: AL becomes R.
  for (std::size_t k = 0; k < n; ++k) {
    if (at(k) == BidiClass::AL) at(k) = BidiClass::R;
  }
  // W4: a single ES between ENs becomes EN; a single CS between two numbers of one type takes it.
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const BidiClass before = at(k - 1), after = at(k + 1);
    if (at(k) == BidiClass::ES && before == BidiClass::EN && after == BidiClass::EN)
      at(k) = BidiClass::EN;
    else if (at(k) == BidiClass::CS && before == after && (before == BidiClass::EN || before == BidiClass::AN))
      at(k) = before;
  }
  // W5: a sequence of ETs next to an EN becomes EN.
  for (std::size_t k = 0; k < n; ++k) {
    if (at(k) != BidiClass::ET) continue;
    std::size_t e = k;
    while (e < n && at(e) == BidiClass::ET) ++e;
    const bool touches = (k > 0 && at(k - 1) == BidiClass::EN) || (e < n && at(e) == BidiClass::EN);
    if (touches) {
      for (std::size_t j = k; j < e; ++j) at(j) = BidiClass::EN;
    }
    k = e - 1;
  }
  // W6: remaining separators and terminators become ON.
  for (std::size_t k = 0; k < n; ++k) {
    const BidiClass c = at(k);
    if (c == BidiClass::ES || c == BidiClass::ET || c == BidiClass::CS) at(k) = BidiClass::ON;
  }
  // W7: EN after L (looking back to the first strong type) becomes L.
  lastStrong = sos;
  for (std::size_t k = 0; k < n; ++k) {
    const BidiClass c = at(k);
    if (c == BidiClass::L || c == BidiClass::R)
      lastStrong = c;
    else if (c == BidiClass::EN && lastStrong == BidiClass::L)
      at(k) = BidiClass::L;
  }
  // N1, N2: a sequence of neutrals between two strong types of one direction takes it (numbers
  // count as R); otherwise the embedding direction.
  const BidiClass embedding = DirectionOfLevel(levels[run[0]]);
  for (std::size_t k = 0; k < n; ++k) {
    if (!IsNeutral(at(k))) continue;
    std::size_t e = k;
    while (e < n && IsNeutral(at(e))) ++e;
    auto strong = [](BidiClass c) { return (c == BidiClass::EN || c == BidiClass::AN) ? BidiClass::R : c; };
    const BidiClass before = k == 0 ? sos : strong(at(k - 1));
    const BidiClass after = e == n ? eos : strong(at(e));
    const BidiClass resolved = before == after ? before : embedding;
    for (std::size_t j = k; j < e; ++j) at(j) = resolved;
    k = e - 1;
  }
  // I1, I2: implicit levels.
  for (std::size_t k = 0; k < n; ++k) {
    int& level = levels[run[k]];
    const BidiClass c = at(k);
    if ((level & 1) == 0) {
      if (c == BidiClass::R)
        level += 1;
      else if (c == BidiClass::AN || c == BidiClass::EN)
        level += 2;
    } else if (c == BidiClass::L || c == BidiClass::EN || c == BidiClass::AN) {
      level += 1;
    }
  }
}

}  // namespace

bool ReorderBidiLine(CodepointRecord* records, std::uint32_t count) {
  if (records == nullptr || count == 0) return false;
  // Most lines hold nothing that reads right to left: they are told apart without a table lookup
  // or an allocation.
  bool mayTurn = false;
  for (std::uint32_t i = 0; i < count && !mayTurn; ++i) mayTurn = records[i].codepoint >= kFirstRightToLeft;
  if (!mayTurn) return false;
  std::vector<BidiClass> original(count);
  bool hasRtl = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    original[i] = GetBidiClass(records[i].codepoint);
    if (IsStrongRtl(original[i]) || original[i] == BidiClass::RLO) hasRtl = true;
  }
  if (!hasRtl) return false;

  constexpr int kParagraphLevel = 1;
  constexpr int kMaxDepth = 61;
  struct Status {
    int level;
    BidiClass overrideClass;  // ON: no override
  };
  std::vector<Status> stack;
  stack.push_back({kParagraphLevel, BidiClass::ON});
  std::vector<BidiClass> cls(count);
  std::vector<int> levels(count);
  std::vector<bool> removed(count, false);
  int overflow = 0;

  // X1-X9: explicit levels and overrides.
  for (std::uint32_t i = 0; i < count; ++i) {
    const BidiClass c = original[i];
    const Status& top = stack.back();
    if (c == BidiClass::RLE || c == BidiClass::LRE || c == BidiClass::RLO || c == BidiClass::LRO) {
      const bool rtl = c == BidiClass::RLE || c == BidiClass::RLO;
      const int next = rtl ? ((top.level + 1) | 1) : ((top.level + 2) & ~1);
      levels[i] = top.level;
      if (next <= kMaxDepth && overflow == 0) {
        const BidiClass overrideClass =
            c == BidiClass::RLO ? BidiClass::R : (c == BidiClass::LRO ? BidiClass::L : BidiClass::ON);
        stack.push_back({next, overrideClass});
      } else {
        ++overflow;
      }
      if (c == BidiClass::RLE || c == BidiClass::LRE) {
        removed[i] = true;
        cls[i] = BidiClass::BN;
        records[i].codepoint = kInvisibleCodepoint;
      } else {
        // Override marks stay as characters of their override's class.
        cls[i] = rtl ? BidiClass::R : BidiClass::L;
        levels[i] = stack.back().level;
      }
      continue;
    }
    if (c == BidiClass::PDF) {
      if (overflow > 0)
        --overflow;
      else if (stack.size() > 1)
        stack.pop_back();
      levels[i] = stack.back().level;
      removed[i] = true;
      cls[i] = BidiClass::BN;
      records[i].codepoint = kInvisibleCodepoint;
      continue;
    }
    if (c == BidiClass::BN) {
      levels[i] = top.level;
      removed[i] = true;
      cls[i] = BidiClass::BN;
      continue;
    }
    levels[i] = top.level;
    if (c == BidiClass::B) {
      cls[i] = c;
    } else if (c == BidiClass::S || c == BidiClass::WS) {
      cls[i] = top.overrideClass != BidiClass::ON ? top.overrideClass : BidiClass::ON;
    } else {
      cls[i] = top.overrideClass != BidiClass::ON ? top.overrideClass : c;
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
    const BidiClass c = original[j];
    if (c == BidiClass::S || c == BidiClass::B) {
      levels[j] = kParagraphLevel;
      trailing = true;
    } else if (c == BidiClass::WS || removed[j]) {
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
