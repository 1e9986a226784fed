/*
 * Parses animation files in two passes over one kept stream and samples the resulting channels.
 * ReadHeader takes the names and counts and gives each channel a constant default; Load walks the
 * names again to reach the key data, which follows either plain or LZ4-packed. The samplers load
 * on demand, find the key at or before the time, and blend towards the next one. A failed load
 * leaves the defaults in place and sets loadFailed_, which stops further attempts until Unload
 * clears it.
 */
#include "scene/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "stream/StreamLz4.h"
#include "scene/CheckedReader.h"
#include "stream/MemoryStream.h"

namespace kiv::anim {

namespace {

constexpr float kInv32767 = 1.0f / 32767.0f;
constexpr float kInv127 = 1.0f / 127.0f;
constexpr std::uint8_t kQuantisedData = 1;
constexpr std::uint8_t kPackedData = 2;
// Smallest bytes of key data per texture layer (three tracks, each a count and a constant) and per
// node track (positions, rotations, scales); used to refuse counts the file cannot hold.
constexpr std::uint64_t kMinLayerBytes = 2 + 8 + 2 + 4 + 2 + 8;
// Position count and constant, rotation count and three int16, scale flag, count and constant: 37
// bytes, the size of a track without keys.
constexpr std::uint64_t kMinTrackBytes = 2 + 12 + 2 + 6 + 1 + 2 + 12;
// One LZ4 length byte stands for at most 255 output bytes, so packed data cannot grow by more than
// this factor.
constexpr std::uint64_t kMaxLz4Ratio = 255;

// Strips the hold flag in bit 15, so 0x8005 is tick 5, or 40 ms. Times have to pass through here
// before they are compared, or a held key would look later than its successors.
std::uint16_t Tick(std::uint16_t time) { return time & 0x7FFF; }

// Turns stored int16 components into floats. The compressed form has no w: it is rebuilt as the
// non-negative root that completes a unit quaternion, so a z of about 0.6 alone gives a w of about
// 0.8. Full rotations are scaled but not normalised.
void DecodeRotation(const std::int16_t* q, bool compressed, float* out) {
  const float x = static_cast<float>(q[0]) * kInv32767;
  const float y = static_cast<float>(q[1]) * kInv32767;
  const float z = static_cast<float>(q[2]) * kInv32767;
  if (!compressed) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = static_cast<float>(q[3]) * kInv32767;
    return;
  }
  // Rounding can push the sum of squares above 1; the clamp keeps the root from becoming NaN, and
  // the division below restores unit length.
  const float w = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y - z * z));
  const float length = std::sqrt(x * x + y * y + z * z + w * w);
  const float inv = length > 0 ? 1.0f / length : 0.0f;
  out[0] = x * inv;
  out[1] = y * inv;
  out[2] = z * inv;
  out[3] = w * inv;
}

// Turns the channel into a keyless constant and lets go of its shared times and values. It copies
// four floats whatever the component count, so value must point to four.
void SetDefault(Animation::Channel& channel, std::uint32_t components, const float* value) {
  channel = Animation::Channel();
  channel.components = static_cast<std::uint8_t>(components);
  std::memcpy(channel.constant, value, 4 * sizeof(float));
}

constexpr float kZero[4] = {0, 0, 0, 0};
constexpr float kIdentity[4] = {0, 0, 0, 1};
constexpr float kOne[4] = {1, 1, 1, 1};

}  // namespace

bool Animation::AttachSource(std::unique_ptr<IStream> stream) {
  source = std::move(stream);
  return source != nullptr;
}

// Shared by both passes, and leaves the stream at the flags byte that Load reads next. Only
// ReadHeader fills the track index; a negative count is taken as zero.
bool Animation::ReadNames(scene::CheckedReader& in, bool fillIndex) {
  in.U32(headerWord);
  std::int16_t count = 0;
  in.I16(count);
  const std::uint32_t tracks = count > 0 ? static_cast<std::uint32_t>(count) : 0;
  // Refuses a count the remaining bytes cannot hold before the resize allocates for it.
  if (!in.Has(3ull * tracks)) return false;
  nodeTrackCount = static_cast<std::int32_t>(tracks);
  nodeTracks.resize(tracks);
  for (std::uint32_t i = 0; i < tracks; ++i) {
    in.Str(nodeTracks[i].name);
    in.U8(nodeTracks[i].flags);
    // With duplicate names the first track keeps the index entry. The Ok test keeps a name from a
    // failed read out of the map.
    if (fillIndex && in.Ok() && !trackIndex.Find(nodeTracks[i].name))
      trackIndex.Set(nodeTracks[i].name, static_cast<std::int32_t>(i));
  }
  if (!in.Ok()) return false;
  if (!fillIndex) ++nodeTableVersion;  // Load counts its reads of the names
  in.I16(count);
  const std::uint32_t entries = count > 0 ? static_cast<std::uint32_t>(count) : 0;
  if (!in.Has(4ull * entries)) return false;
  uvEntries.resize(entries);
  uvLayerCounts.Reserve(4ull * entries, true);
  uvLayerCounts.size = 4ull * entries;
  std::uint64_t layersTotal = 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::int16_t layers = 0;
    in.Str(uvEntries[i].name);
    in.I16(layers);
    const std::uint32_t n = layers > 0 ? static_cast<std::uint32_t>(layers) : 0;
    std::memcpy(uvLayerCounts.data + 4ull * i, &n, 4);
    layersTotal += n;
  }
  if (!in.Ok()) return false;
  // Every layer and track has key data after the header; the rest of the file (unpacked, at most)
  // must be able to hold it before anything is sized for it.
  const std::uint64_t room = in.Remaining() * kMaxLz4Ratio + 64;
  // With 100 bytes left, room is 25564, enough for 690 tracks of 37 bytes or 983 layers of 26. The
  // layer vectors are sized only after this test, since a few bytes of header could otherwise ask
  // for a huge allocation.
  if (layersTotal * kMinLayerBytes > room || tracks * kMinTrackBytes > room) return false;
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::uint32_t n;
    std::memcpy(&n, uvLayerCounts.data + 4ull * i, 4);
    uvEntries[i].layers.resize(n);
  }
  if (!fillIndex) ++uvTableVersion;
  return true;
}

bool Animation::ReadHeader(std::unique_ptr<IStream> stream) {
  if (!stream) return false;
  source = std::move(stream);
  if (!source->Open()) return false;
  source->Seek(0);
  scene::CheckedReader in(*source);
  trackIndex.Clear();
  const bool ok = ReadNames(in, true);
  source->Close();
  // Has to come before the failure branch, because Unload also clears loadFailed_.
  Unload();  // every channel at its default until the key data is read
  if (!ok) {
    KIV_LOG(kLogError, "Animation file \"%s\" is truncated or damaged", name.CStr());
    nodeTracks.clear();
    uvEntries.clear();
    nodeTrackCount = 0;
    loadFailed_ = true;
  }
  return ok;
}

// Reads a key count, then either one constant or all key times followed by all values. Rotations
// are decoded to four floats here, so sampling never sees the stored form.
bool Animation::ReadChannel(scene::CheckedReader& in, Channel& channel, std::uint32_t components, Encoding encoding) {
  const bool rotation = encoding == Encoding::kRotation || encoding == Encoding::kCompressedRotation;
  const bool compressed = encoding == Encoding::kCompressedRotation;
  const std::uint32_t stored = rotation ? (compressed ? 3 : 4) : components;
  std::uint16_t count = 0;
  if (!in.U16(count)) return false;
  channel.count = count;
  channel.components = static_cast<std::uint8_t>(rotation ? 4 : components);
  // A channel without keys carries a single plain value. Even for a quantisable channel there is
  // no kind byte, scale or offset in this case.
  if (count == 0) {
    std::int16_t q[4] = {0, 0, 0, 0};
    if (rotation) {
      in.Bytes(q, 2ull * stored);
      DecodeRotation(q, compressed, channel.constant);
    } else {
      in.Floats(channel.constant, components);
    }
    return in.Ok();
  }
  // One byte per stored component is the narrowest encoding (int8), so this is a lower bound that
  // holds for every kind: 10 keys of 3 components need at least 20 + 30 bytes. The exact width is
  // tested once the kind is known.
  if (!in.Has(2ull * count + static_cast<std::uint64_t>(count) * stored)) return false;
  auto times = std::make_shared<std::vector<std::uint16_t>>(count);
  in.Bytes(times->data(), 2ull * count);
  auto values = std::make_shared<std::vector<float>>(static_cast<std::size_t>(count) * channel.components);
  float* out = values->data();
  if (rotation) {
    for (std::uint32_t k = 0; k < count && in.Ok(); ++k) {
      std::int16_t q[4] = {0, 0, 0, 0};
      in.Bytes(q, 2ull * stored);
      DecodeRotation(q, compressed, out + 4ull * k);
    }
  } else if (encoding == Encoding::kQuantisable) {
    std::uint8_t kind = 0;
    float scale[3] = {1, 1, 1}, offset[3] = {0, 0, 0};
    in.U8(kind);
    in.Floats(scale, 3);
    in.Floats(offset, 3);
    const float factor = kind == 1 ? kInv32767 : kInv127;
    // Folding the integer range into the scale leaves one multiply and add per value. For kind 2
    // with scale 10 and offset 5, a stored 127 becomes 15 and -127 becomes -5. Other kinds hold
    // plain floats, and scale and offset are read but not applied.
    if (kind == 1 || kind == 2) {
      for (float& s : scale) s *= factor;
    }
    const std::uint64_t width = kind == 1 ? 2 : (kind == 2 ? 1 : 4);
    if (!in.Has(width * 3 * count)) return false;
    for (std::uint32_t k = 0; k < count * 3u && in.Ok(); ++k) {
      const std::uint32_t c = k % 3;
      if (kind == 1) {
        std::int16_t q = 0;
        in.I16(q);
        out[k] = scale[c] * static_cast<float>(q) + offset[c];
      } else if (kind == 2) {
        std::int8_t q = 0;
        in.Bytes(&q, 1);
        out[k] = scale[c] * static_cast<float>(q) + offset[c];
      } else {
        in.F32(out[k]);
      }
    }
  } else {
    in.Floats(out, count * components);
  }
  if (!in.Ok()) return false;
  // The duration is the latest last key over all channels: a final time of 0x807D is tick 125, or
  // 1000 ms. The count is above zero here, so back() is valid.
  duration = std::max<std::uint32_t>(duration, static_cast<std::uint32_t>(Tick(times->back())) * kTickMs);
  // Attached only after everything was read. Until then count may be set without vectors, which
  // KeyAt treats as a channel without keys.
  channel.times = std::move(times);
  channel.values = std::move(values);
  return true;
}

// The order is fixed by the file: positions of all tracks, then all rotations, then all scales;
// after that, for each UV entry, the offsets, rotations and scales of its layers. Positions follow
// one file-wide quantised flag, while each scale track brings its own.
bool Animation::ReadKeys(scene::CheckedReader& in, bool quantised) {
  for (NodeTrack& track : nodeTracks) {
    if (!ReadChannel(in, track.position, 3, quantised ? Encoding::kQuantisable : Encoding::kFloats)) return false;
  }
  for (NodeTrack& track : nodeTracks) {
    const Encoding encoding =
        (track.flags & kCompressedRotations) ? Encoding::kCompressedRotation : Encoding::kRotation;
    if (!ReadChannel(in, track.rotation, 4, encoding)) return false;
  }
  for (NodeTrack& track : nodeTracks) {
    std::uint8_t flag = 0;
    if (!in.U8(flag) || !ReadChannel(in, track.scale, 3, flag ? Encoding::kQuantisable : Encoding::kFloats))
      return false;
  }
  for (UVEntry& entry : uvEntries) {
    for (UVLayer& layer : entry.layers) {
      if (!ReadChannel(in, layer.offset, 2, Encoding::kFloats)) return false;
    }
    for (UVLayer& layer : entry.layers) {
      if (!ReadChannel(in, layer.rotation, 1, Encoding::kFloats)) return false;
    }
    for (UVLayer& layer : entry.layers) {
      if (!ReadChannel(in, layer.scale, 2, Encoding::kFloats)) return false;
    }
  }
  std::uint8_t trailing = 0;
  if (!in.AtEnd()) in.U8(trailing);
  return in.Ok();
}

// The names have variable length, so they are read again to find where the key data starts. The
// stream is closed on both outcomes and kept for a later reload.
bool Animation::Load() {
  if (loaded) return true;
  if (!source || loadFailed_ || !source->Open()) return false;
  source->Seek(0);
  scene::CheckedReader in(*source);
  // ReadChannel only ever raises the duration, so a reload has to start from zero.
  duration = 0;
  bool ok = ReadNames(in, false);
  std::uint8_t flags = 0;
  if (ok) ok = in.U8(flags);
  if (ok && (flags & kPackedData)) {
    Buffer unpacked;
    // The unpacker continues on the source itself, right after the flags byte. The size limit
    // keeps the 32-bit cast for the view from cutting the length.
    ok = ReadLz4Buffer(*source, unpacked) && unpacked.size <= 0xFFFFFFFFu;
    if (ok) {
      MemoryViewStream view(static_cast<const void*>(unpacked.data), static_cast<std::uint32_t>(unpacked.size));
      view.Open();
      scene::CheckedReader packed(view);
      ok = ReadKeys(packed, (flags & kQuantisedData) != 0);
      view.Close();
    }
  } else if (ok) {
    ok = ReadKeys(in, (flags & kQuantisedData) != 0);
  }
  if (source->IsOpen()) source->Close();
  if (!ok) {
    KIV_LOG(kLogError, "Animation file \"%s\" is truncated or damaged", name.CStr());
    // Puts channels that were already read back to their defaults. The failure flag is set
    // afterwards because Unload resets it.
    Unload();
    loadFailed_ = true;
    return false;
  }
  loaded = true;
  return true;
}

// Leaves every channel sampling as a constant: zero position, identity rotation, unit scale. The
// duration stays as it was, and clearing loadFailed_ lets the next sample try the file again.
void Animation::Unload() {
  for (NodeTrack& track : nodeTracks) {
    SetDefault(track.position, 3, kZero);
    SetDefault(track.rotation, 4, kIdentity);
    SetDefault(track.scale, 3, kOne);
  }
  for (UVEntry& entry : uvEntries) {
    for (UVLayer& layer : entry.layers) {
      SetDefault(layer.offset, 2, kZero);
      SetDefault(layer.rotation, 1, kZero);
      SetDefault(layer.scale, 2, kOne);
    }
  }
  loaded = false;
  loadFailed_ = false;
}

// The -1 for an unknown name can go straight to the samplers, which reject it and write nothing.
std::int32_t Animation::FindTrack(const String& trackName) {
  StringMapNode* node = trackIndex.Find(trackName);
  return node ? node->value : -1;
}

std::int32_t Animation::FindUVEntry(const String& entryName) const {
  for (std::size_t i = 0; i < uvEntries.size(); ++i) {
    if (uvEntries[i].name == entryName) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// Returns the last key whose tick is not after time, so of several keys at one tick the last wins;
// a time before the first key, or a count of 0, gives 0. With ticks 0, 10, 20, 30 and time 200,
// tick 25 gives index 2. The times must be in ascending order.
std::uint32_t Animation::FindKey(std::uint32_t time, const std::uint16_t* times, std::uint32_t count,
                                 std::uint32_t* cursor) {
  // Without a cursor this start value lies beyond the count, which sends the call to the binary
  // search.
  std::uint32_t local = 999999999;
  std::uint32_t& c = cursor ? *cursor : local;
  const std::uint32_t tick = time / kTickMs;
  std::uint32_t start = 0;
  // Playing forwards resumes at the remembered key and walks on a few steps. After a jump back the
  // remembered key is too late, and the search runs instead.
  if (c < count && tick >= Tick(times[c])) {
    start = c;
  } else if (count != 0) {
    std::uint32_t lo = 0, hi = count, m = 0;
    while (lo < hi) {
      m = lo + (hi - lo) / 2;
      if (tick < Tick(times[m])) {
        hi = m;
      } else {
        lo = m + 1;
        if (lo >= hi || Tick(times[lo]) >= tick) break;
      }
    }
    start = m;
    while (start > 0 && tick < Tick(times[start])) --start;
  }
  // The search may stop one key early, when the following key has exactly this tick; the walk
  // below completes it.
  std::uint32_t i = start;
  while (i + 1 < count && tick >= Tick(times[i + 1])) ++i;
  c = i;
  return i;
}

void Animation::BlendRotation(const float q1[4], const float q2[4], float f, float out[4]) {
  const float d = q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3];
  float q[4];
  // NaN would fail every comparison below and spread into the node's matrix, so it yields the
  // identity rotation.
  if (std::isnan(d)) {
    q[0] = q[1] = q[2] = 0;
    q[3] = 1;
  } else if (d >= 0) {
    for (int c = 0; c < 4; ++c) q[c] = q1[c] * (1 - f) + q2[c] * f;
  } else if (static_cast<double>(d) <= -0.9999) {
    // Here q1 is nearly -q2, and both describe almost the same rotation, so the switch hardly
    // shows. Blending is left to the other branches.
    const float* pick = f < 0.5f ? q1 : q2;
    for (int c = 0; c < 4; ++c) q[c] = pick[c];
  } else {
    // A quaternion and its negative are the same rotation; subtracting q2 blends towards the
    // nearer of the two.
    for (int c = 0; c < 4; ++c) q[c] = q1[c] * (1 - f) - q2[c] * f;
  }
  // A linear blend falls short of unit length. Halfway from identity to 90 degrees about z the sum
  // is (0, 0, 0.354, 0.854) with length 0.924, which scales to (0, 0, 0.383, 0.924), or 45
  // degrees.
  const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  const float inv = length > 0 ? 1.0f / length : 0.0f;
  for (int c = 0; c < 4; ++c) out[c] = q[c] * inv;
}

namespace {

// Key index and blend factor at time; false when the key's value stands as it is (hold flag, last
// key, or a time before the key).
bool Factor(const std::vector<std::uint16_t>& times, std::uint32_t i, std::uint32_t time, float& f) {
  if (i + 1 >= times.size() || (times[i] & Animation::kHoldFlag)) return false;
  const std::uint32_t from = static_cast<std::uint32_t>(Tick(times[i])) * Animation::kTickMs;
  const std::uint32_t to = static_cast<std::uint32_t>(Tick(times[i + 1])) * Animation::kTickMs;
  // A time before the first key and two keys at one time stand at the earlier key.
  if (time < from || to <= from) return false;
  // Uses milliseconds rather than ticks, so motion stays smooth within a tick: between ticks 10
  // and 20 (80 and 160 ms), time 100 gives 0.25.
  f = static_cast<float>(time - from) / static_cast<float>(to - from);
  return true;
}

}  // namespace

const float* Animation::KeyAt(const Channel& channel, std::uint32_t time, std::uint32_t* cursor, float& f) const {
  if (channel.count == 0 || !channel.times || !channel.values) return nullptr;
  const std::vector<std::uint16_t>& times = *channel.times;
  const std::uint32_t i = FindKey(time, times.data(), static_cast<std::uint32_t>(times.size()), cursor);
  // Real factors are never negative, so -1 tells the samplers to copy the key unblended.
  if (!Factor(times, i, time, f)) f = -1;
  return channel.values->data() + static_cast<std::size_t>(i) * channel.components;
}

void Animation::SampleChannel(const Channel& channel, std::uint32_t time, std::uint32_t* cursor, float* out) const {
  const std::uint32_t n = channel.components;
  float f = 0;
  const float* a = KeyAt(channel, time, cursor, f);
  if (!a) {
    std::memcpy(out, channel.constant, n * sizeof(float));
  } else if (f < 0) {
    std::memcpy(out, a, n * sizeof(float));
  } else {
    // Keys lie back to back, so the next one starts n floats on. It exists, because Factor refuses
    // to blend from the last key.
    const float* b = a + n;
    for (std::uint32_t c = 0; c < n; ++c) out[c] = a[c] + (b[c] - a[c]) * f;
  }
}

void Animation::SampleRotationChannel(const Channel& channel, std::uint32_t time, std::uint32_t* cursor,
                                      float* out) const {
  float f = 0;
  const float* a = KeyAt(channel, time, cursor, f);
  if (!a) {
    std::memcpy(out, channel.constant, 4 * sizeof(float));
  } else if (f < 0) {
    std::memcpy(out, a, 4 * sizeof(float));  // a held or last key stands as decoded
  } else {
    BlendRotation(a, a + 4, f, out);
  }
}

bool Animation::EnsureLoaded() { return loaded || Load(); }

const Animation::NodeTrack* Animation::LoadedTrack(std::int32_t track) {
  // The result is not needed: after a failed load the channels hold defaults. The index is tested
  // afterwards because loading may resize the tracks.
  EnsureLoaded();
  if (track < 0 || static_cast<std::size_t>(track) >= nodeTracks.size()) return nullptr;
  return &nodeTracks[static_cast<std::size_t>(track)];
}

// Slots 0, 1 and 2 serve position, rotation and scale, so the caller's array needs three entries.
// A cursor left by another track costs time but does not change the result, since FindKey tests it
// first.
std::uint32_t* Animation::Cursor(std::uint32_t kind) const { return cursors ? &cursors[kind] : nullptr; }

std::uint32_t Animation::Sample(float position[3], float rotation[4], std::int32_t track, std::uint32_t time) {
  const NodeTrack* t = LoadedTrack(track);
  if (!t) return 0;
  SampleChannel(t->position, time, Cursor(0), position);
  SampleRotationChannel(t->rotation, time, Cursor(1), rotation);
  return 3;
}

std::uint32_t Animation::SamplePosition(float position[3], std::int32_t track, std::uint32_t time) {
  const NodeTrack* t = LoadedTrack(track);
  if (!t) return 0;
  SampleChannel(t->position, time, Cursor(0), position);
  return 1;
}

std::uint32_t Animation::SampleScale(float scale[3], std::int32_t track, std::uint32_t time) {
  const NodeTrack* t = LoadedTrack(track);
  if (!t) return 0;
  SampleChannel(t->scale, time, Cursor(2), scale);
  return 1;
}

std::uint32_t Animation::SampleUVOffset(float offset[2], std::int32_t entry, std::int32_t layer, std::uint32_t time) {
  EnsureLoaded();
  if (entry < 0 || static_cast<std::size_t>(entry) >= uvEntries.size()) return 0;
  const UVEntry& e = uvEntries[static_cast<std::size_t>(entry)];
  if (layer < 0 || static_cast<std::size_t>(layer) >= e.layers.size()) return 0;
  SampleChannel(e.layers[static_cast<std::size_t>(layer)].offset, time, Cursor(0), offset);
  return 1;
}

}  // namespace kiv::anim
