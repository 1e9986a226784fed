/*
 * Fills `gl`, the table of OpenGL ES entry points, and can count the calls made through it.
 * `LoadGlApi` resolves the pointers into `real_api`; `Publish` then copies them to `gl` or puts a
 * counting thunk in front of each one. Loading and `SetCounting` may come in either order, since
 * both end in `Publish`. Only the counters are atomic, so neither may overlap with GL calls on
 * another thread.
 */
#include "video/GLES20/GlApi.h"

#include <atomic>
#include <cstring>

namespace kiv::video {

GlApi gl;

namespace {

// The lists expand in the same order here and in `kSlotNames`, so one index serves both the name
// and the counter.
enum Slot : std::size_t {
#define KIV_GL_SLOT_(type, name, ...) kSlot_##name,
  KIV_GL_CORE2(KIV_GL_SLOT_) KIV_GL_CORE3(KIV_GL_SLOT_) KIV_GL_EXT(KIV_GL_SLOT_)
#undef KIV_GL_SLOT_
      kSlotCount
};

const char* const kSlotNames[kSlotCount] = {
#define KIV_GL_NAME_(type, name, ...) "gl" #name,
    KIV_GL_CORE2(KIV_GL_NAME_) KIV_GL_CORE3(KIV_GL_NAME_) KIV_GL_EXT(KIV_GL_NAME_)
#undef KIV_GL_NAME_
};

// The entry points as loaded; `gl` holds either these or the counting thunks.
GlApi real_api;
bool counting = false;
std::atomic<std::uint64_t> call_counts[kSlotCount];

template <std::size_t Index, class Fn>
struct CountingThunk;

// `Index` gives functions with the same signature separate targets and counters.
template <std::size_t Index, class R, class... Args>
struct CountingThunk<Index, R (*)(Args...)> {
  using Fn = R (*)(Args...);
  static Fn target;
  static R Call(Args... args) {
    call_counts[Index].fetch_add(1, std::memory_order_relaxed);
    return target(args...);
  }
};
template <std::size_t Index, class R, class... Args>
typename CountingThunk<Index, R (*)(Args...)>::Fn CountingThunk<Index, R (*)(Args...)>::target = nullptr;

void Publish() {
  if (!counting) {
    gl = real_api;
    return;
  }
// An entry that was not loaded stays null, so a null test on `gl` gives the same answer with
// counting on.
#define KIV_GL_THUNK_(type, name, ...)                       \
  CountingThunk<kSlot_##name, type>::target = real_api.name; \
  gl.name = real_api.name ? &CountingThunk<kSlot_##name, type>::Call : nullptr;
  KIV_GL_CORE2(KIV_GL_THUNK_) KIV_GL_CORE3(KIV_GL_THUNK_) KIV_GL_EXT(KIV_GL_THUNK_)
#undef KIV_GL_THUNK_
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesAt(const char* at, const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (Lower(at[i]) != Lower(text[i])) return false;
  }
  return true;
}

}  // namespace

// Matches whole space-separated words, ignoring ASCII case: "GL_A" is not found in "GL_AB",
// because 'B' follows the match.
bool ExtensionListed(const char* list, const char* name) {
  if (!list || !name || !*name) return false;
  const std::size_t n = std::strlen(name);
  const std::size_t length = std::strlen(list);
  for (std::size_t i = 0; i + n <= length; ++i) {
    if (!MatchesAt(list + i, name, n)) continue;
    const bool starts = i == 0 || list[i - 1] == ' ';
    const bool ends = list[i + n] == '\0' || list[i + n] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// Matches anywhere, even inside a word; an empty text is found in any non-null list.
bool ExtensionTextListed(const char* list, const char* text) {
  if (!list || !text) return false;
  const std::size_t n = std::strlen(text);
  const std::size_t length = std::strlen(list);
  for (std::size_t i = 0; i + n <= length; ++i) {
    if (MatchesAt(list + i, text, n)) return true;
  }
  return false;
}

void LoadGlApi(GlProcLoader loader, int majorVersion, const char* extensions) {
  // Clearing first keeps pointers of an earlier load from surviving; a null loader leaves the
  // table empty.
  real_api = GlApi{};
  if (loader) {
#define KIV_GL_LOAD2_(type, name) real_api.name = reinterpret_cast<type>(loader("gl" #name));
    KIV_GL_CORE2(KIV_GL_LOAD2_)
#undef KIV_GL_LOAD2_
    if (majorVersion >= 3) {
#define KIV_GL_LOAD3_(type, name) real_api.name = reinterpret_cast<type>(loader("gl" #name));
      KIV_GL_CORE3(KIV_GL_LOAD3_)
#undef KIV_GL_LOAD3_
    }
// The extension list decides, because a loader may return a non-null pointer for an unsupported
// function.
#define KIV_GL_LOADX_(type, name, ext) \
  if (ExtensionListed(extensions, ext)) real_api.name = reinterpret_cast<type>(loader("gl" #name));
    KIV_GL_EXT(KIV_GL_LOADX_)
#undef KIV_GL_LOADX_
  }
  Publish();
}

namespace glcalls {

void SetCounting(bool on) {
  counting = on;
  Publish();
}

void Reset() {
  for (auto& c : call_counts) c.store(0, std::memory_order_relaxed);
}

// Takes the full name with its "gl" prefix, case-sensitive; an unknown name gives 0.
std::uint64_t Count(const char* glName) {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (std::strcmp(kSlotNames[i], glName) == 0) return call_counts[i].load(std::memory_order_relaxed);
  }
  return 0;
}

std::uint64_t Total() {
  std::uint64_t total = 0;
  for (const auto& c : call_counts) total += c.load(std::memory_order_relaxed);
  return total;
}

}  // namespace glcalls
}  // namespace kiv::video
