/*
 * Parses a "PelN" container into tables of segments, cues, playlists, states and transition rules,
 * and plays it through a sub-decoder that moves between states. Parsing fills local objects that
 * replace the decoder's own only after the last check, so cursors see a complete container or
 * none. Each cursor reads the shared container but walks its own copy of the playlists. State
 * requests wait in a mutex-guarded queue from which Decode takes one per call, and Decode
 * publishes the playing state and failure flag for the request methods to read. Two alternating
 * snapshots of the sub-decoder let Rewind go back by restoring one and skipping forward.
 */
#include "pell_decoder_native.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Truncate.h"
#include "pell_native_segment_readers.h"

namespace pell {

// ---- the container's tables ----

std::int32_t NativeContainer::Cue(std::int32_t segment, std::size_t i) const {
  // A segment or cue index out of range reads as position 0, so callers cannot tell a missing cue
  // from one at the start.
  if (segment < 0 || static_cast<std::size_t>(segment) >= cues.Size()) return 0;
  const NativeCueList& list = cues[static_cast<std::size_t>(segment)];
  return i < list.Size() ? list[i] : 0;
}

// Once Parser::Finish has run, the last entry of a list is the segment's final sample, sampleCount
// - 1.
std::int32_t NativeContainer::LastCue(std::int32_t segment) const {
  if (segment < 0 || static_cast<std::size_t>(segment) >= cues.Size()) return 0;
  const NativeCueList& list = cues[static_cast<std::size_t>(segment)];
  return list.Empty() ? 0 : list[list.Size() - 1];
}

// Binary search, which relies on InsertStateName keeping the names in strcmp order and free of
// duplicates. A null or unknown name gives -1.
std::int32_t NativeContainer::FindState(const char* name) const {
  if (!name) return -1;
  std::size_t lo = 0;
  std::size_t hi = stateNames.Size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const int c = std::strcmp(stateNames[mid].name.CStr(), name);
    if (c == 0) return stateNames[mid].state;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return -1;
}

// The list is ordered by name, not by state, hence the linear scan. A state whose name was taken
// over by a later one has no entry and gives null. The returned text belongs to the container.
const char* NativeContainer::StateName(std::int32_t state) const {
  for (const NativeStateName& entry : stateNames) {
    if (entry.state == state) return entry.name.CStr();
  }
  return nullptr;
}

// ---- parsing ----

namespace {

constexpr const char* kFile = "pell_decoder_native";
// A state matrix of this many states already takes 8 MiB; larger ones are refused.
constexpr std::int32_t kMaxStates = 1024;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Keeps the bit pattern, so FF FF FF FF reads as -1, the value Finish accepts for an element
// without a segment.
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }
// Copies the bits instead of casting the pointer, which would break the aliasing rules and need an
// aligned address. Bytes 00 00 80 3F give 1.0.
float F32(const std::uint8_t* p) {
  const std::uint32_t bits = U32(p);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// A table body: a count and that many entries of one size, filling the body exactly.
struct Table {
  std::uint32_t count = 0;
  std::uint32_t entrySize = 0;
  const std::uint8_t* entries = nullptr;
  // The index is widened before the multiplication so that a large table cannot wrap the offset.
  // There is no range check: i must be below count.
  const std::uint8_t* Entry(std::uint32_t i) const { return entries + static_cast<std::size_t>(i) * entrySize; }
};

// False unless the body is a table whose entries are between `min_size` and `max_size` bytes.
bool ReadTable(const std::uint8_t* body, std::uint32_t length, std::uint32_t minSize, std::uint32_t maxSize,
               Table& table) {
  if (length < 4) return false;
  table.count = U32(body);
  table.entries = body + 4;
  const std::uint32_t rest = length - 4;
  // An empty table must have nothing after its count; returning here also avoids dividing by zero
  // below.
  if (table.count == 0) return rest == 0;
  // The file does not store the entry size, so it is derived. A length of 52 with 2 entries leaves
  // 48 bytes, 24 for each; a length of 53 leaves 49, which also divides to 24, but 2 x 24 is not
  // 49 and the table is refused.
  table.entrySize = rest / table.count;
  return table.entrySize >= minSize && table.entrySize <= maxSize &&
         static_cast<std::uint64_t>(table.entrySize) * table.count == rest;
}

// Keeps the list sorted for FindState. False means that memory ran out.
bool InsertStateName(PellArray<NativeStateName>& names, const char* name, std::int32_t state) {
  std::size_t at = 0;
  while (at < names.Size() && std::strcmp(names[at].name.CStr(), name) < 0) ++at;
  if (at < names.Size() && std::strcmp(names[at].name.CStr(), name) == 0) {
    names[at].state = state;  // a later state of the same name takes it over
    return true;
  }
  NativeStateName entry;
  entry.state = state;
  if (!entry.name.Assign(name) || !names.PushBack(std::move(entry))) return false;
  // Moves the appended entry down to its place: adding "b" to "a", "c" gives "a", "c", "b", and
  // one swap makes it "a", "b", "c".
  for (std::size_t i = names.Size() - 1; i > at; --i) std::swap(names[i], names[i - 1]);
  return true;
}

// State of one pass over the chunk area. The flags enforce which chunks must come before others
// and which may come once; Finish then checks what can be judged only when all chunks are in. It
// fills the objects it refers to in place, so after a failure the caller must discard them.
struct Parser {
  NativeContainer& c;
  NativePlaylistsManager& playlists;
  bool seenFormat = false;
  bool seenSegments = false;
  bool seenPlaylists = false;
  bool seenGroups = false;
  bool seenStates = false;
  bool seenRules = false;

  bool Chunk(const char* id, const std::uint8_t* body, std::uint32_t length);
  bool Finish();
};

// Takes one chunk whose `length` bytes the caller has already found to lie inside the area. False
// refuses the whole file, not just the chunk.
bool Parser::Chunk(const char* id, const std::uint8_t* body, std::uint32_t length) {
  Table t;
  if (std::memcmp(id, "Afmt", 4) == 0) {
    // The exact length makes the fixed offsets below valid without further checks.
    if (seenFormat || length != sizeof(NativeFormat)) return false;
    seenFormat = true;
    std::memcpy(c.header.formatId, id, 4);
    c.header.formatLength = length;
    NativeFormat& f = c.header.format;
    f.formatTag = U16(body);
    f.channels = U16(body + 2);
    f.sampleRate = U32(body + 4);
    f.blockAlign = U16(body + 8);
    f.bitsPerSample = 16;  // every coding is delivered as 16-bit samples
    f.unused = U32(body + 12);
    return true;
  }
  if (std::memcmp(id, "Segm", 4) == 0) {
    // Cues, Grps, Grpe and Trsn may be repeated and add to what is there; a second Segm is
    // refused, as its entries would shift the segment numbering.
    if (seenSegments || !ReadTable(body, length, 24, 24, t)) return false;
    seenSegments = true;
    if (!c.segments.Reserve(t.count) || !c.cues.Reserve(t.count)) return false;
    for (std::uint32_t i = 0; i < t.count; ++i) {
      const std::uint8_t* e = t.Entry(i);
      SegmentInfo s;
      s.dataOffset = I32(e);
      s.dataSize = I32(e + 4);
      s.sampleCount = I32(e + 8);
      // Segment offsets count from the container's data offset. The sum is formed in 64 bits and
      // must fit in 32, so that absolute stream positions can be held as int32.
      if (s.dataOffset < 0 || s.dataSize < 0 || s.sampleCount < 0 ||
          static_cast<std::int64_t>(c.dataOffset) + s.dataOffset + s.dataSize > INT32_MAX) {
        return false;
      }
      NativeCueList cues;
      // Every cue list begins with the start cue 0, so the list of a segment without cues has size
      // 1 here. Finish depends on that.
      if (!cues.PushBack(0)) return false;
      c.segments.PushBack(s);
      c.cues.PushBack(std::move(cues));
    }
    return true;
  }
  if (std::memcmp(id, "Cues", 4) == 0) {
    if (!seenSegments || !ReadTable(body, length, 12, 12, t)) return false;
    for (std::uint32_t i = 0; i < t.count; ++i) {
      const std::uint8_t* e = t.Entry(i);
      const std::int32_t kind = I32(e);
      const std::int32_t segment = I32(e + 4);
      const std::int32_t position = I32(e + 8);
      // The segment number indexes the cue lists directly, which is why Segm has to come first.
      if (segment < 0 || segment >= c.SegmentCount() || position < 0) return false;
      NativeCueList& list = c.cues[static_cast<std::size_t>(segment)];
      // An exit cue without an entry cue before it gets entry 0.
      if (kind == 2 && list.Size() < 2 && !list.PushBack(0)) return false;
      // Cues are kept in file order, because their place in the list decides their role. With an
      // exit at 500 as its first cue, a segment's list becomes 0, 0, 500.
      if (!list.PushBack(position)) return false;
    }
    return true;
  }
  if (std::memcmp(id, "Plst", 4) == 0) {
    if (seenPlaylists || !ReadTable(body, length, 8, 8, t)) return false;
    seenPlaylists = true;
    if (!playlists.Init(static_cast<std::int32_t>(std::min<std::uint32_t>(t.count, INT32_MAX)))) return false;
    for (std::uint32_t i = 0; i < t.count; ++i) {
      // An entry's place in the table is the playlist's index, the number that the entries of Stat
      // refer to.
      const PlaylistEntry entry{I32(t.Entry(i)), I32(t.Entry(i) + 4)};
      if (!playlists.AddPlaylist(static_cast<std::int32_t>(i), entry)) return false;
    }
    return true;
  }
  if (std::memcmp(id, "Grps", 4) == 0) {
    if (!seenPlaylists || !ReadTable(body, length, 24, 24, t)) return false;
    seenGroups = true;
    for (std::uint32_t i = 0; i < t.count; ++i) {
      const std::uint8_t* e = t.Entry(i);
      // The values are matched to the fields by order alone, so a change in the struct's field
      // order has to be repeated here.
      const PlaylistGroupEntry entry{I32(e), I32(e + 4), U32(e + 8), I32(e + 12), I32(e + 16), I32(e + 20)};
      if (!playlists.AddGroup(entry)) return false;
    }
    return true;
  }
  if (std::memcmp(id, "Grpe", 4) == 0) {
    if (!seenGroups || !ReadTable(body, length, 32, 32, t)) return false;
    for (std::uint32_t i = 0; i < t.count; ++i) {
      const std::uint8_t* e = t.Entry(i);
      const PlaylistElementEntry entry{I32(e),      I32(e + 4),  I32(e + 8),  I32(e + 12),
                                       I32(e + 16), I32(e + 20), I32(e + 24), I32(e + 28)};
      // One negative weight refuses the whole file.
      if (entry.weight < 0 || !playlists.AddPlaylistElement(entry)) return false;
    }
    return true;
  }
  if (std::memcmp(id, "Stat", 4) == 0) {
    // Entries of up to 32 bytes: the playlist index and a NUL-terminated name.
    if (seenStates || !ReadTable(body, length, 5, 32, t) || t.count > static_cast<std::uint32_t>(kMaxStates)) {
      return false;
    }
    seenStates = true;
    if (!c.statePlaylists.Reserve(t.count)) return false;
    for (std::uint32_t i = 0; i < t.count; ++i) {
      const std::uint8_t* e = t.Entry(i);
      const char* name = reinterpret_cast<const char*>(e + 4);
      // The search is confined to the entry, so the string functions used on the name later cannot
      // run on into the next one.
      if (!std::memchr(name, 0, t.entrySize - 4)) return false;  // unterminated name
      c.statePlaylists.PushBack(I32(e));
      // A state's number is its place in this table; Trsn and the playing state use the same
      // numbers.
      if (!InsertStateName(c.stateNames, name, static_cast<std::int32_t>(i))) return false;
    }
    // One cell for each ordered pair of states, filled with default cells that Trsn then
    // overwrites. The limit on the state count keeps this product small.
    const std::size_t cells = static_cast<std::size_t>(t.count) * t.count;
    if (!c.matrix.Reserve(cells)) return false;
    for (std::size_t i = 0; i < cells; ++i) c.matrix.PushBack(StateTransition{});
    return true;
  }
  if (std::memcmp(id, "Trsn", 4) == 0) {
    if (!seenStates || !ReadTable(body, length, 16, 16, t)) return false;
    const std::int32_t states = c.StateCount();
    for (std::uint32_t i = 0; i < t.count; ++i) {
      const std::uint8_t* e = t.Entry(i);
      const std::int32_t from = I32(e);
      const std::int32_t to = I32(e + 4);
      if (from < 0 || from >= states || to < 0 || to >= states) return false;
      // Rows are the state being left and columns the state being entered: with 4 states, going
      // from 2 to 3 uses cell 2 x 4 + 3 = 11. A later entry for the same pair replaces the earlier
      // one. Rule numbers are left to Finish, since the Rule chunk may come after this one.
      c.matrix[static_cast<std::size_t>(from) * static_cast<std::size_t>(states) + static_cast<std::size_t>(to)] =
          StateTransition{I32(e + 8), I32(e + 12)};
    }
    return true;
  }
  if (std::memcmp(id, "Rule", 4) == 0) {
    // The chunk is optional, but without it the rule list is empty and Finish refuses every cell
    // that names a rule.
    if (seenRules || !ReadTable(body, length, 36, 36, t)) return false;
    seenRules = true;
    if (!c.rules.Reserve(t.count)) return false;
    for (std::uint32_t i = 0; i < t.count; ++i) {
      const std::uint8_t* e = t.Entry(i);
      TransitionRule r;
      r.jumpMode = U32(e);
      r.syncType = U32(e + 4);
      r.preEntry = U32(e + 8);
      r.postExit = U32(e + 12);
      r.fadeInTime = F32(e + 16);
      r.fadeInOffset = F32(e + 20);
      r.fadeOutTime = F32(e + 24);
      r.fadeOutOffset = F32(e + 28);
      r.unused = U32(e + 32);
      c.rules.PushBack(r);
    }
    return true;
  }
  if (std::memcmp(id, "Msae", 4) == 0) {
    if (c.msadpcm || length < 4) return false;
    const std::uint16_t count = U16(body + 2);
    // The length must match the count exactly, so 7 pairs need 4 + 28 = 32 bytes. This keeps the
    // loop below inside the body.
    if (count > kMaxMsAdpcmCoefficients || length != 4u + 4u * count) return false;
    c.msadpcm = PellMakeUnique<FmtExtendedInfos>(PELL_SITE(kFile, "CreateFmtExtendedInfosContainer"));
    if (!c.msadpcm) return false;
    c.msadpcm->chunkLength = static_cast<std::uint16_t>(length & 0xFFFF);
    c.msadpcm->samplesPerBlock = U16(body);
    c.msadpcm->coefficientCount = count;
    for (std::uint16_t i = 0; i < count; ++i) {
      // Each pair takes 4 bytes after the two leading words: pair 1 has c1 at offset 8 and c2 at
      // 10.
      c.msadpcm->coefficients[i].c1 = static_cast<std::int16_t>(U16(body + 4 + 4 * i));
      c.msadpcm->coefficients[i].c2 = static_cast<std::int16_t>(U16(body + 6 + 4 * i));
    }
    return true;
  }
  return true;  // other chunks are skipped
}

// Runs once after the last chunk, since chunks may refer to tables that come later in the file. It
// also completes the cue lists, so a second run would append to them again.
bool Parser::Finish() {
  if (!seenFormat || !seenSegments || !seenPlaylists || !seenStates || c.StateCount() == 0 || !playlists.IsSound()) {
    return false;
  }
  if (c.Format().formatTag == kNativeFormatMsAdpcm && !c.msadpcm) return false;
  // Every index the sub-decoder follows must name something.
  for (std::int32_t p = 0; p < playlists.GetCount(); ++p) {
    const NativePlaylist* playlist = playlists.Playlist(p);
    if (!playlist) return false;
    for (std::size_t i = 0; i < playlist->ElementCount(); ++i) {
      const std::int32_t segment = playlist->Element(i).segment;
      // -1 is allowed as an element without a segment; any other negative number is refused.
      if (segment < -1 || segment >= c.SegmentCount()) return false;
    }
  }
  for (std::int32_t playlist : c.statePlaylists) {
    if (playlist < 0 || playlist >= playlists.GetCount()) return false;
  }
  for (const StateTransition& cell : c.matrix) {
    // A negative rule passes: it marks a pair with no transition, which IsStateTransitionAllowed
    // answers with false.
    if (cell.rule >= static_cast<std::int32_t>(c.rules.Size())) return false;
  }
  // Cue lists end as: start, entry, exit, custom cues, end.
  for (std::size_t s = 0; s < c.segments.Size(); ++s) {
    NativeCueList& list = c.cues[s];
    // The size is taken before anything is added, so a list holding just the start cue gets all
    // three additions. For 48000 samples it becomes 0, 0, 47999, 47999; a list with an entry cue
    // gets the last two, and a longer one only the end.
    const std::size_t size = list.Size();
    const std::int32_t end = c.segments[s].sampleCount - 1;
    if (size == 1 && !list.PushBack(0)) return false;
    if (size < 3 && !list.PushBack(end)) return false;
    if (!list.PushBack(end)) return false;
  }
  return true;
}

}  // namespace

// Does nothing once a parse has succeeded. After a failure the decoder holds an empty container
// and no playlists, and the next cursor's parse starts afresh.
bool DecoderNative::ParseFile(StreamCursorInterface* stream) {
  if (!needsParse_) return true;
  container_ = NativeContainer{};
  playlists_ = PellUnique<NativePlaylistsManager>();
  if (!stream) return false;
  // Seeks only when needed, so a stream already at its start is parsed without a seek.
  if (stream->Tell() != 0 && stream->Seek(0, 0) != 0) return false;
  std::uint8_t head[8];
  if (stream->Read(head, 8) != 8 || std::memcmp(head, "PelN", 4) != 0) return false;
  NativeContainer parsed;
  std::memcpy(parsed.header.magic, head, 4);
  parsed.header.headerLength = U32(head + 4);
  if (parsed.header.headerLength != sizeof(parsed.header.body)) return false;
  if (stream->Read(parsed.header.body, sizeof(parsed.header.body)) !=
      static_cast<std::int32_t>(sizeof(parsed.header.body))) {
    return false;
  }
  const std::uint32_t dataOffset = U32(parsed.header.body + 12);
  // The magic and length word take 8 bytes and the header body follows, so the chunk area starts
  // at 8 + headerLength. It ends 8 bytes before the data offset, which makes 16 bytes to subtract
  // in all: a data offset of headerLength + 116 leaves 100 bytes of chunks.
  const std::int64_t chunkBytes = static_cast<std::int64_t>(dataOffset) - 16 - parsed.header.headerLength;
  // A data offset inside the header, or a chunk area larger than the file, is refused.
  if (dataOffset > INT32_MAX || chunkBytes < 0 || chunkBytes > stream->GetSize()) return false;
  parsed.dataOffset = static_cast<std::int32_t>(dataOffset);
  auto* area = static_cast<std::uint8_t*>(
      PellAlloc(static_cast<std::size_t>(std::max<std::int64_t>(chunkBytes, 1)), 0, kFile, "ParseFile", __LINE__));
  if (!area) return false;
  PellUnique<NativePlaylistsManager> playlists = PellMakeUnique<NativePlaylistsManager>(PELL_SITE(kFile, "ParseFile"));
  bool ok = playlists && stream->Read(area, static_cast<std::int32_t>(chunkBytes)) == chunkBytes;
  // An empty area needs no read, but it is still refused, because Finish finds none of the
  // required chunks.
  if (chunkBytes == 0) ok = playlists != nullptr;
  if (ok) {
    Parser parser{parsed, *playlists};
    std::uint32_t pos = 0;
    const auto size = static_cast<std::uint32_t>(chunkBytes);
    while (ok && pos < size) {
      if (size - pos < 8) {
        ok = false;
        break;
      }
      char id[4];
      std::memcpy(id, area + pos, 4);
      const std::uint32_t length = U32(area + pos + 4);
      pos += 8;
      // `pos` is at most `size` here, so the subtraction cannot wrap, and the length is tested
      // before Chunk touches the body. Chunks follow each other without padding, so a body may
      // start at any address; that is why numbers are read byte by byte.
      ok = length <= size - pos && parser.Chunk(id, area + pos, length);
      pos += length;
    }
    ok = ok && parser.Finish();
  }
  // Freed on success and failure alike, so nothing in the parsed container may point into the
  // area.
  PellFree(area);
  if (!ok) return false;
  container_ = std::move(parsed);
  playlists_ = std::move(playlists);
  needsParse_ = false;
  return true;
}

DecoderCursorInterface* DecoderNative::CreateNewCursor(StreamCursorInterface* stream) {
  return PellNew<DecoderNativeCursor>(PELL_SITE(kFile, "CreateNewCursor"), this, stream);
}

PellUnique<DecoderInterface> DecoderNativeFactory(const void*) {
  return PellMakeUnique<DecoderNative>(PELL_SITE(kFile, "DecoderNativeFactory"));
}

// ---- the cursor ----

DecoderNativeCursor::DecoderNativeCursor(DecoderNative* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream) {
  if (!decoder) return;
  // Each early return leaves track_ at zero, which Ready reads as a cursor that cannot play.
  if (decoder->NeedsParse() && !decoder->ParseFile(stream)) return;
  if (!decoder->Playlists()) return;
  // Points into the decoder, which therefore has to outlive its cursors.
  container_ = &decoder->Container();
  const PellSite site = PELL_SITE(kFile, "DecoderNativeCursor");
  // Every cursor walks its own copy of the playlists.
  playlists_ = PellNew<NativePlaylistsManager>(site, *decoder->Playlists());
  if (!playlists_ || !playlists_->IsSound()) return;
  sub_ = CreateNativeSubDecoder(stream, *container_, playlists_);
  if (!sub_ || !sub_->HasFormat()) {
    sub_.reset();
    return;
  }
  older_ = PellNew<NativeSubDecoderState>(site, *playlists_);
  newer_ = PellNew<NativeSubDecoderState>(site, *playlists_);
  if (!older_ || !newer_ || !older_->IsSound() || !newer_->IsSound()) return;
  track_ = sub_->GetTrackParams();
  // One second of output between snapshots.
  snapshotInterval_ = kiv::TruncateToInt32(static_cast<double>(1000.0f * static_cast<float>(track_.sampleRate) *
                                                               static_cast<float>(track_.channels) / 500.0f));
  Publish();
}

DecoderNativeCursor::~DecoderNativeCursor() {
  // The sub-decoder was given playlists_ to work with, so it goes before them.
  sub_.reset();
  PellDelete(older_);
  PellDelete(newer_);
  PellDelete(playlists_);
}

// The constructor sets track_ only after everything else has been created, so a channel count
// other than 0 vouches for the snapshots and playlists as well.
bool DecoderNativeCursor::Ready() const { return sub_ && track_.channels != 0; }

// Copies what the request methods need into atomics, so that they do not have to call into the
// sub-decoder while Decode may be running.
void DecoderNativeCursor::Publish() {
  playingState_.store(sub_ ? sub_->GetCurrentState() : -1);
  failed_.store(!sub_ || sub_->HasError());
}

std::int32_t DecoderNativeCursor::Decode(void* buffer, std::int32_t bytes) {
  if (!Ready() || sub_->HasError() || !buffer || bytes <= 0) return 0;
  // The snapshot is taken before decoding, once this request would carry the output past the
  // interval: with 192000, 190000 bytes since the last snapshot and a request for 4096 trigger
  // one. The sum is 64-bit so that it cannot overflow.
  if (snapshotPending_ || snapshotInterval_ < static_cast<std::int64_t>(bytes) + bytesSinceNewer_) {
    // The former newer snapshot becomes the older one, and the oldest is overwritten. The byte
    // counters have to move along with them.
    std::swap(older_, newer_);
    sub_->SaveState(*newer_);
    bytesSinceOlder_ = bytesSinceNewer_;
    bytesSinceNewer_ = 0;
  }
  std::int32_t request = -1;
  // The lock covers only the queue, so a caller of RequestState does not wait for a block to be
  // decoded.
  mutex_.Lock();
  if (!requests_.Empty()) {
    request = requests_[0];
    requests_.Erase(0);
  }
  mutex_.Unlock();
  bool accepted = false;
  if (request < 0) {
    // With no request waiting, the first call after construction or Reset enters state 0.
    if (decodeCalls_ == 0) accepted = sub_->SetState(0);
  } else {
    accepted = sub_->SetState(request);
    if (accepted) bytesSinceStateChange_ = 0;
  }
  const std::int32_t n = sub_->Decode(static_cast<std::int16_t*>(buffer), bytes);
  // The first call's output is left out of the counters, which measure from the second call on.
  if (decodeCalls_ != 0) {
    const auto add = [n](std::int32_t& counter) {
      // Held at INT32_MAX, so that long playback cannot turn a counter negative.
      counter = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(counter) + n, INT32_MAX));
    };
    add(bytesSinceOlder_);
    add(bytesSinceNewer_);
    add(bytesSinceStateChange_);
  }
  // Stops at its maximum, because wrapping to 0 would make Decode take the call for a first one
  // and enter state 0 again.
  if (decodeCalls_ != UINT32_MAX) ++decodeCalls_;
  // After an accepted change the next call takes a snapshot whatever the interval, which gives
  // Rewind a point inside the new state.
  snapshotPending_ = accepted;
  Publish();
  return n;
}

bool DecoderNativeCursor::HasData() { return Ready() && sub_->IsActive(); }

// With the call count at 0, the next Decode enters state 0 unless a new request arrives first;
// requests still waiting are dropped.
void DecoderNativeCursor::Reset() {
  if (sub_) sub_->Reset();
  decodeCalls_ = 0;
  snapshotPending_ = false;
  bytesSinceOlder_ = 0;
  bytesSinceNewer_ = 0;
  bytesSinceStateChange_ = 0;
  mutex_.Lock();
  requests_.Clear();
  mutex_.Unlock();
  Publish();
}

std::int32_t DecoderNativeCursor::GetRewindableBytes() {
  if (!Ready() || sub_->HasError()) return 0;
  // A rewind never reaches back across an accepted state change.
  if (bytesSinceNewer_ < bytesSinceStateChange_) {
    // The older snapshot counts only if it too was taken after the state change. With 300000 bytes
    // since the older and 100000 since the newer, a change 400000 bytes ago gives 300000, and one
    // 250000 bytes ago gives 100000.
    return bytesSinceOlder_ < bytesSinceStateChange_ ? bytesSinceOlder_ : bytesSinceNewer_;
  }
  return 0;
}

void DecoderNativeCursor::Rewind(std::int32_t bytes) {
  if (!Ready() || sub_->HasError() || bytes < 0) return;
  if (bytes > bytesSinceNewer_ && bytes > bytesSinceOlder_) return;
  std::int32_t c = 0;
  // The sub-decoder cannot step backwards, so a snapshot is restored and the difference skipped.
  // With 300000 and 100000 bytes since the two snapshots, a rewind of 250000 restores the older
  // and skips 50000.
  if (bytes > bytesSinceNewer_) {
    sub_->RestoreState(*older_);
    c = bytesSinceOlder_ - bytes;
    if (c > 0) sub_->Skip(c);
    bytesSinceOlder_ = c;
  } else {
    sub_->RestoreState(*newer_);
    c = bytesSinceNewer_ - bytes;
    if (c > 0) sub_->Skip(c);
    // Amounts to subtracting `bytes`: rewinding 40000 with the same counters skips 60000 from the
    // newer snapshot, and the older counter becomes 300000 + 60000 - 100000 = 260000.
    bytesSinceOlder_ += c - bytesSinceNewer_;
  }
  bytesSinceNewer_ = c;
  Publish();
}

std::int32_t DecoderNativeCursor::Seek(std::int32_t sample) {
  if (!Ready() || sub_->HasError()) return -1;
  return sub_->Seek(sample);
}

std::int32_t DecoderNativeCursor::Describe(JsonDebugWriter* writer, std::uint64_t flags) {
  if (!writer || (sub_ && sub_->HasError())) return -1;
  // A cursor whose parse failed has no container and is described with a default format.
  const NativeFormat format = container_ ? container_->Format() : NativeFormat{};
  writer->BeginObject();
  writer->KeyValue("type", "PLN");
  if (flags & kDescribeCompression) {
    const char* compression = "Unsupported";
    if (format.formatTag == kNativeFormatPcm) compression = "PCM";
    if (format.formatTag == kNativeFormatMsAdpcm) compression = "MSADPCM";
    if (format.formatTag == kNativeFormatImaAdpcm) compression = "IMAADPCM";
    writer->KeyValue("compression", compression);
  }
  if (flags & kDescribeChannel)
    writer->KeyValue("channel", static_cast<std::int32_t>(static_cast<std::int16_t>(format.channels)));
  if (flags & kDescribeSampleRate) writer->KeyValue("sample_rate", format.sampleRate);
  // Reported as -1 whatever the track holds.
  if (flags & kDescribeSampleCount) writer->KeyValue("sample_count", static_cast<std::int32_t>(-1));
  if (flags & kDescribeBitPerSample) {
    writer->KeyValue("bit_per_sample", static_cast<std::int32_t>(static_cast<std::int16_t>(format.bitsPerSample)));
  }
  if (sub_ && container_) {
    // The key is left out when the current state has no name.
    if (const char* name = container_->StateName(sub_->GetCurrentState())) writer->KeyValue("state", name);
  }
  writer->EndObject();
  return 0;
}

bool DecoderNativeCursor::IsStateTransitionAllowed(const char* name) {
  if (!Ready() || failed_.load()) return false;
  const std::int32_t target = container_->FindState(name);
  mutex_.Lock();
  const std::int32_t from = requests_.Empty() ? playingState_.load() : requests_[0];
  mutex_.Unlock();
  // Without a state to leave there is no matrix row to look in, so the answer is yes. This has to
  // come before the lookup, which needs both numbers to be valid.
  if (from < 0) return true;
  if (target < 0) return false;
  return container_->Transition(from, target).rule >= 0;
}

// Only queues the state. Whether the change is possible is decided when Decode passes it to
// SetState, and an unknown name is dropped without notice.
void DecoderNativeCursor::RequestState(const char* name) {
  if (!Ready()) return;
  const std::int32_t state = container_->FindState(name);
  ScopedLock lock(mutex_);
  if (failed_.load() || state < 0) return;
  requests_.PushBack(state);
}

}  // namespace pell
