/*
 * Runs the sound engine: it loads sources, plays them through emitters and keeps groups, banks,
 * parameters and events. A load call builds a stream and a decoder from registered factories and
 * wraps them in a source; an emitter then gets a voice from the driver and cursors on that source.
 * Callers hold counted handles, and dropping the last one destroys nothing by itself:
 * UpdateSources and UpdateEmitters collect what is no longer used. Objects are used under their
 * map's lock, which those steps take exclusively to remove them. Event callbacks run last in
 * UpdateEmitters, after its locks are released.
 */
#include "pell_internal.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "pell_clock.h"
#include "pell_decoder_raw.h"
#include "pell_stream_memorybuffer.h"

namespace pell {
namespace {

// Handles keep the address of this pointer rather than its value, so clearing it turns all their
// later retains and releases into no-ops.
PellEngineInternal* g_internal = nullptr;

constexpr std::int64_t kMaxEngineSize = 0x7FFFFFFF;

// The bytes of the whole decoded sound, in 64 bits; -1 when that does not fit the engine's
// 32-bit sizes (and 0 or less when the track gives no bytes).
std::int64_t PcmBytes(const TrackParams& track) {
  // The first factor is widened so that the product cannot wrap in 32 bits. 48000 samples of
  // 16-bit stereo give 192000 bytes; 600000000 such samples give 2400000000, which is above the
  // limit and returns -1.
  const std::int64_t bytes = static_cast<std::int64_t>(track.sampleCount) * track.channels * (track.bitsPerSample / 8);
  return bytes > kMaxEngineSize ? -1 : bytes;
}

// A stream cursor and a decoder cursor over it, closed at the end of the scope.
class SourceCursors {
 public:
  // The stream and decoder are borrowed and must outlive this object or its Close. When either
  // cursor cannot be opened, Decoder() is null, and a stream cursor that did open is still closed.
  SourceCursors(StreamInterface* stream, DecoderInterface* decoder) : stream_(stream), decoder_(decoder) {
    if (!stream_ || !decoder_) return;
    streamCursor_ = stream_->CreateNewCursor();
    if (streamCursor_) decoderCursor_ = decoder_->CreateNewCursor(streamCursor_);
  }
  ~SourceCursors() { Close(); }
  SourceCursors(const SourceCursors&) = delete;
  SourceCursors& operator=(const SourceCursors&) = delete;

  void Close() {
    // The decoder cursor reads through the stream cursor, so it goes first. Clearing the pointers
    // lets the destructor run after an explicit Close without destroying anything twice.
    if (decoderCursor_) decoder_->DestroyCursor(decoderCursor_);
    decoderCursor_ = nullptr;
    if (streamCursor_) stream_->DestroyCursor(streamCursor_);
    streamCursor_ = nullptr;
  }
  DecoderCursorInterface* Decoder() const { return decoderCursor_; }
  // The cursor's track; zero without a cursor.
  TrackParams Track() const { return decoderCursor_ ? decoderCursor_->GetTrackParams() : TrackParams{}; }

 private:
  StreamInterface* stream_;
  DecoderInterface* decoder_;
  StreamCursorInterface* streamCursor_ = nullptr;
  DecoderCursorInterface* decoderCursor_ = nullptr;
};

// Decodes the whole sound from its start into a new buffer of `size` bytes; the bytes decoded
// (the buffer is null when it could not be had).
std::int32_t DecodeWhole(DecoderCursorInterface* cursor, std::int32_t size, void** buffer, const char* function) {
  *buffer = PellAlloc(static_cast<std::size_t>(size), 0, "pell_internal", function, __LINE__);
  if (!*buffer) return 0;
  cursor->Seek(0);
  auto* out = static_cast<std::uint8_t*>(*buffer);
  std::int32_t total = 0;
  while (total < size) {
    // One call may give fewer bytes than asked for, so decoding goes on until the buffer is full
    // or a call gives nothing or fails. The total may therefore be short of the size, and the
    // caller decides whether that is acceptable.
    const std::int32_t n = cursor->Decode(out + total, size - total);
    if (n <= 0) break;
    total += n;
  }
  return total;
}

// Reads the whole stream into a new buffer; the buffer when all of its `size` bytes arrived, else
// null (and nothing kept).
void* ReadWhole(StreamCursorInterface* cursor, std::int32_t size, const char* function) {
  void* buffer = PellAlloc(static_cast<std::size_t>(size), 0, "pell_internal", function, __LINE__);
  if (!buffer) return nullptr;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t total = 0;
  // A failed seek leaves the total at 0 and so ends in the same cleanup as a short read.
  if (cursor->Seek(0, 0) == 0) {
    while (total < size) {
      const std::int32_t n = cursor->Read(out + total, size - total);
      if (n <= 0) break;
      total += n;
    }
  }
  if (total != size) {
    // A short read would leave bytes that were never written inside the sound.
    PellFree(buffer);
    return nullptr;
  }
  return buffer;
}

// A memory stream that owns `buffer` (freed with it, also when the stream cannot be made).
PellUnique<StreamInterface> OwningMemoryStream(void* buffer, std::int32_t size) {
  const StreamMemoryBufferParams memory{buffer, size, false, true};
  PellUnique<StreamInterface> stream = StreamMemoryBufferFactory(&memory);
  if (!stream) PellFree(buffer);
  return stream;
}

}  // namespace

// ---- handles ----

template <class Object>
CountedHandle<Object>::CountedHandle(const CountedHandle& other)
    : id_(other.id_),
      generation_(other.generation_),
      slot_(other.slot_),
      object_(other.object_),
      engine_(other.engine_) {
  // Fields are copied first because RetainHandle resolves the object from this handle. If the
  // object is already gone, nothing is counted, and the later release finds nothing either, so the
  // two stay balanced.
  if (id_ != -1 && engine_ && *engine_) (*engine_)->RetainHandle(*this);
}

template <class Object>
CountedHandle<Object>::CountedHandle(CountedHandle&& other) noexcept
    : id_(other.id_),
      generation_(other.generation_),
      slot_(other.slot_),
      object_(other.object_),
      engine_(other.engine_) {
  // The reference changes hands without touching the count. The emptied handle has id -1, so its
  // destructor releases nothing.
  other.Clear();
}

template <class Object>
CountedHandle<Object>& CountedHandle<Object>::operator=(const CountedHandle& other) {
  if (this == &other) return *this;
  // The new object is held before the old one is let go, so assigning a handle of the same
  // object never leaves it without a reference in between.
  CountedHandle copy(other);
  Release();
  id_ = copy.id_;
  generation_ = copy.generation_;
  slot_ = copy.slot_;
  object_ = copy.object_;
  engine_ = copy.engine_;
  // The reference taken by the temporary now belongs to this handle; without the clear, the
  // temporary's destructor would give it back.
  copy.Clear();
  return *this;
}

template <class Object>
CountedHandle<Object>& CountedHandle<Object>::operator=(CountedHandle&& other) noexcept {
  // Without this test, moving a handle onto itself would release its reference and then empty it.
  if (this == &other) return *this;
  Release();
  id_ = other.id_;
  generation_ = other.generation_;
  slot_ = other.slot_;
  object_ = other.object_;
  engine_ = other.engine_;
  other.Clear();
  return *this;
}

template <class Object>
CountedHandle<Object>::~CountedHandle() {
  Release();
}

template <class Object>
void CountedHandle<Object>::Release() {
  // The fields are left as they were, so whoever calls this must overwrite them or let the handle
  // end; a second call would release twice.
  if (id_ != -1 && engine_ && *engine_) (*engine_)->ReleaseHandle(*this);
}

template <class Object>
void CountedHandle<Object>::Clear() {
  id_ = -1;
  generation_ = 0;
  slot_ = 0;
  object_ = nullptr;
  engine_ = nullptr;
}

// The member definitions live in this source file, so the two handle types that other files use
// are instantiated here.
template class CountedHandle<DataSourceObj>;
template class CountedHandle<EmitterObj>;

// ---- objects ----

void EngineObject::AddRef() {
  ScopedLock lock(mutex_);
  ++refs_;
}

void EngineObject::Release() {
  ScopedLock lock(mutex_);
  // Reaching zero destroys nothing. It only makes the object eligible for collection by the step
  // that owns its map.
  if (refs_ > 0) --refs_;
}

std::int32_t EngineObject::GetRefCount() {
  ScopedLock lock(mutex_);
  return refs_;
}

DataSourceObj::DataSourceObj(std::int64_t id, PellUnique<StreamInterface> stream, PellUnique<DecoderInterface> decoder,
                             const TrackParams& track, std::int32_t defaultGroup, std::int32_t state,
                             std::int32_t conversionMode)
    : EngineObject(id),
      state_(state),
      conversionMode_(conversionMode),
      defaultGroup_(defaultGroup),
      track_(track),
      stream_(std::move(stream)),
      decoder_(std::move(decoder)) {}

std::int32_t DataSourceObj::GetState() {
  ScopedLock lock(stateMutex_);
  return state_;
}

float DataSourceObj::GetDuration() {
  ScopedLock lock(stateMutex_);
  // A track without a rate (a source made ready without reading one) has no length.
  if (state_ != kSourceReady || track_.sampleRate <= 0) return 0.0f;
  // 88200 samples at 44100 per second give 2 seconds.
  return static_cast<float>(track_.sampleCount) / static_cast<float>(track_.sampleRate);
}

TrackParams DataSourceObj::GetTrack() {
  ScopedLock lock(stateMutex_);
  return track_;
}

std::int32_t DataSourceObj::GetUserId() {
  ScopedLock lock(stateMutex_);
  return userId_;
}

void DataSourceObj::SetUserId(std::int32_t userId) {
  ScopedLock lock(stateMutex_);
  userId_ = userId;
}

// The pointers stay owned by the source, and both are null until it is ready. A caller must keep
// the source alive while it uses them, which the callers here do by holding the source map's lock.
bool DataSourceObj::GetStreamAndDecoder(StreamInterface** stream, DecoderInterface** decoder) {
  ScopedLock lock(stateMutex_);
  const bool ready = state_ == kSourceReady;
  *stream = ready ? stream_.get() : nullptr;
  *decoder = ready ? decoder_.get() : nullptr;
  return ready && *stream && *decoder;
}

bool DataSourceObj::IsDestroyable() {
  ScopedLock state(stateMutex_);
  // A failed source may go even while handles and emitters still refer to it: the handles then
  // find nothing, and DestroySource takes the emitters along. Any other source has to be free of
  // both.
  if (state_ == kSourceLoadFailed) return true;
  if (GetRefCount() != 0) return false;
  ScopedLock object(ObjectMutex());
  return emitterIds_.Empty();
}

void DataSourceObj::RegisterEmitter(std::int64_t id) {
  ScopedLock lock(ObjectMutex());
  emitterIds_.PushBack(id);
}

void DataSourceObj::UnregisterEmitter(std::int64_t id) {
  ScopedLock lock(ObjectMutex());
  for (std::size_t i = 0; i < emitterIds_.Size(); ++i) {
    if (emitterIds_[i] == id) {
      emitterIds_.Erase(i);
      return;
    }
  }
}

PellArray<std::int64_t> DataSourceObj::TakeEmitterIds() {
  ScopedLock lock(ObjectMutex());
  return std::move(emitterIds_);
}

// Settles a pending source once: it becomes ready or failed, and later calls just repeat the
// result. The state mutex is held throughout, so a getter that needs it waits until a long read or
// conversion is over. UpdateSources queues a source again on -1, and a later pass destroys it.
std::int32_t DataSourceObj::Update() {
  ScopedLock lock(stateMutex_);
  if (state_ == kSourceReady) return 0;
  if (state_ == kSourceLoadFailed) return -1;
  state_ = stream_ && decoder_ && Complete() ? kSourceReady : kSourceLoadFailed;
  return state_ == kSourceReady ? 0 : -1;
}

bool DataSourceObj::Complete() {
  switch (conversionMode_) {
    case kConvertNone: {
      SourceCursors cursors(stream_.get(), decoder_.get());
      // The cursors are opened just to read the track. If they cannot be opened the track is all
      // zero, and its 0 channels mark the source as failed.
      track_ = cursors.Track();
      return track_.channels >= 1;
    }
    case kConvertRamBuffer:
      return ConvertToRamBuffer();
    case kConvertRaw:
      return ConvertToRaw();
    default:
      // An unknown mode makes the source ready without examining it, so its track stays as it was
      // constructed.
      return true;
  }
}

// Keeps the sound in its encoded form but moves the bytes from the stream into memory. The decoder
// stays and from then on reads from the memory stream; the track is read through that new pair,
// which also proves that it works.
bool DataSourceObj::ConvertToRamBuffer() {
  StreamCursorInterface* cursor = stream_->CreateNewCursor();
  if (!cursor) return false;
  const std::int32_t size = cursor->GetSize();
  void* buffer = size > 0 ? ReadWhole(cursor, size, "Update") : nullptr;
  // Destroyed on success and on failure alike, and before the stream that made it is replaced
  // below.
  stream_->DestroyCursor(cursor);
  if (!buffer) return false;
  PellUnique<StreamInterface> memory = OwningMemoryStream(buffer, size);
  if (!memory) return false;
  // The file stream goes with the replacement.
  stream_ = std::move(memory);
  SourceCursors cursors(stream_.get(), decoder_.get());
  track_ = cursors.Track();
  return track_.channels >= 1;
}

// Decodes the sound once into memory and swaps in a raw decoder over the result. The old stream
// and decoder are kept until both replacements exist, so a failure on the way leaves the source's
// members untouched.
bool DataSourceObj::ConvertToRaw() {
  SourceCursors cursors(stream_.get(), decoder_.get());
  if (!cursors.Decoder()) return false;
  const TrackParams track = cursors.Track();
  if (track.sampleCount == 0) {
    // A sound that reports no length (a native container) stays as it is.
    track_ = track;
    return track_.channels >= 1;
  }
  const std::int64_t size = PcmBytes(track);
  if (size <= 0) return false;
  void* buffer = nullptr;
  const std::int32_t decoded = DecodeWhole(cursors.Decoder(), static_cast<std::int32_t>(size), &buffer, "Update");
  // The cursors have to go back to the decoder and stream that made them, and both are replaced
  // below. Left open, they would be closed at the end of the function through objects that no
  // longer exist.
  cursors.Close();
  if (!buffer) return false;
  if (decoded < 1) {
    PellFree(buffer);
    return false;
  }
  // Only the bytes that were decoded make up the sound.
  PellUnique<StreamInterface> memory = OwningMemoryStream(buffer, decoded);
  PellUnique<DecoderInterface> raw = DecoderRawFactory(&track);
  // The buffer needs no freeing here: the memory stream frees it when it goes out of scope, and if
  // that stream could not be made the helper has freed it already.
  if (!memory || !raw) return false;
  decoder_ = std::move(raw);
  stream_ = std::move(memory);
  track_ = track;
  return true;
}

// ---- the engine ----

PellEngineInternal::PellEngineInternal(PellEngineInternal* const* reference)
    : reference_(reference), startTime_(PellGetTime()) {}

PellEngineInternal::~PellEngineInternal() {
  // Events first: their handles release nothing once the engine reference is cleared.
  events_.Clear();
  for (IdMap<EmitterObj>* map : {&emitters_.active, &emitters_.fresh}) {
    for (std::size_t i = 0; i < map->Size(); ++i) {
      // Emitters go before the sources because they use cursors made by the sources' streams and
      // decoders, and before the driver because their voices came from it.
      map->At(i)->TearDown(driver_.get());
      PellDelete(map->At(i));
    }
  }
  for (std::size_t i = 0; i < sources_.active.Size(); ++i) PellDelete(sources_.active.At(i));
  for (std::size_t i = 0; i < sources_.fresh.Size(); ++i) PellDelete(sources_.fresh.At(i));
}

// The returned index is the type number that load parameters carry. Registration order therefore
// matters: LoadFromMemory expects the memory buffer stream at kStreamTypeMemoryBuffer, and
// ConvertToRawSource expects the raw decoder at kDecoderTypeRaw.
std::int32_t PellEngineInternal::RegisterStreamFactory(StreamFactory factory) {
  ScopedLock lock(factoryMutex_);
  if (streamFactoryCount_ >= kMaxFactories) return -1;
  streamFactories_[streamFactoryCount_] = factory;
  return streamFactoryCount_++;
}

std::int32_t PellEngineInternal::RegisterDecoderFactory(DecoderFactory factory) {
  ScopedLock lock(factoryMutex_);
  if (decoderFactoryCount_ >= kMaxFactories) return -1;
  decoderFactories_[decoderFactoryCount_] = factory;
  return decoderFactoryCount_++;
}

std::int32_t PellEngineInternal::GetStreamFactoryCount() {
  ScopedLock lock(factoryMutex_);
  return streamFactoryCount_;
}

std::int32_t PellEngineInternal::GetDecoderFactoryCount() {
  ScopedLock lock(factoryMutex_);
  return decoderFactoryCount_;
}

PellUnique<StreamInterface> PellEngineInternal::MakeStream(std::int32_t type, const void* parameters) {
  StreamFactory factory = nullptr;
  {
    ScopedLock lock(factoryMutex_);
    if (type >= 0 && type < streamFactoryCount_) factory = streamFactories_[type];
  }
  // The factory runs after the lock is released, so a slow one holds up neither registration nor
  // other loads. An unknown type gives null, which the load calls turn into an empty handle.
  return factory ? factory(parameters) : nullptr;
}

PellUnique<DecoderInterface> PellEngineInternal::MakeDecoder(std::int32_t type, const void* parameters) {
  DecoderFactory factory = nullptr;
  {
    ScopedLock lock(factoryMutex_);
    if (type >= 0 && type < decoderFactoryCount_) factory = decoderFactories_[type];
  }
  return factory ? factory(parameters) : nullptr;
}

void PellEngineInternal::SetDriver(PellUnique<DriverInterface> driver) { driver_ = std::move(driver); }

// ---- suspension ----

void PellEngineInternal::SuspendOutput() {
  if (!driver_) return;
  ScopedLock lock(parameterMutex_);
  // Suspensions nest, and the driver hears of the first one alone. After two suspends the first
  // resume just lowers the count from 2 to 1, and the second restarts the output.
  if (suspendCount_ == 0) driver_->Suspend();
  ++suspendCount_;
}

void PellEngineInternal::ResumeOutput() {
  if (!driver_) return;
  ScopedLock lock(parameterMutex_);
  if (suspendCount_ > 1) {
    --suspendCount_;
  } else if (suspendCount_ == 1) {
    // These emitters are stopped while the driver is still silent, so none of them is heard again
    // for a moment when the output comes back.
    ForEachEmitter([this](EmitterObj& emitter) {
      if (emitter.StopsOnResume()) StopEmitter(&emitter, 0.0f);
    });
    driver_->Resume();
    suspendCount_ = 0;
  }
}

bool PellEngineInternal::IsOutputSuspended() {
  ScopedLock lock(parameterMutex_);
  return suspendCount_ > 0;
}

// ---- generations and handles ----

void PellEngineInternal::NextGeneration(std::uint32_t slot) {
  // Slot numbers wrap around, so several objects may share one counter. A step made for one of
  // them also outdates the cached pointers of the others, which costs their handles a new search
  // by id and nothing more.
  generations_[slot % kGenerationSlots].fetch_add(1, std::memory_order_relaxed);
}

void PellEngineInternal::TakeSlot(EngineObject* object) {
  object->slot_ = nextSlot_.fetch_add(1, std::memory_order_relaxed) % kGenerationSlots;
}

template <class Object>
Object* PellEngineInternal::FindById(const CountedHandle<Object>& handle, ObjectMaps<Object>& maps) {
  // The search by id is the slow path. It writes the generation, slot and pointer it finds into
  // the handle, although the handle is const, so that later lookups can skip the search.
  Object* object = maps.FindId(handle.id_);
  if (object) {
    handle.SetGeneration(GetGeneration(object->GetSlot()), object->GetSlot());
    handle.object_ = object;
  }
  return object;
}

template DataSourceObj* PellEngineInternal::FindById<DataSourceObj>(const CountedHandle<DataSourceObj>&,
                                                                    ObjectMaps<DataSourceObj>&);
template EmitterObj* PellEngineInternal::FindById<EmitterObj>(const CountedHandle<EmitterObj>&,
                                                              ObjectMaps<EmitterObj>&);

template <class Object>
void PellEngineInternal::MakeHandle(Object* object, CountedHandle<Object>& handle) {
  // The fields are overwritten without releasing anything, so the handle passed in must be empty.
  // The reference is added on the object directly because a new object is not in a map yet, where
  // RetainHandle would have to find it.
  handle.id_ = object->GetId();
  handle.slot_ = object->GetSlot();
  handle.generation_ = GetGeneration(object->GetSlot());
  handle.object_ = object;
  handle.engine_ = reference_;
  object->AddRef();
}

void PellEngineInternal::RetainHandle(const CountedHandle<DataSourceObj>& handle) {
  ScopedReadLock lock(sources_.mapLock);
  if (DataSourceObj* source = Find(handle, sources_)) source->AddRef();
}

void PellEngineInternal::ReleaseHandle(const CountedHandle<DataSourceObj>& handle) {
  ScopedReadLock lock(sources_.mapLock);
  if (DataSourceObj* source = Find(handle, sources_)) {
    source->Release();
    // Each release queues the source, even when other references remain; the source step decides
    // whether it can go. The map lock keeps the source from being removed between the release and
    // the queueing.
    Queue(source);
  }
}

// ---- data sources ----

std::int32_t PellEngineInternal::DefaultGroup(std::int32_t group) {
  ScopedLock lock(parameterMutex_);
  // Anything that is not a group, -1 included, falls back to group 0, the master.
  return groups_.IsValid(group) ? group : 0;
}

DataSourceHandle PellEngineInternal::Register(DataSourceObj* source) {
  DataSourceHandle handle;
  TakeSlot(source);
  // As for emitters: the reference is taken before the source thread can see (and collect) it.
  MakeHandle(source, handle);
  if (!sources_.AddNew(source)) {
    // The handle is emptied before the source is deleted, so the caller gets an empty one that
    // will not try to release anything.
    handle.Clear();
    PellDelete(source);
  }
  return handle;
}

// Examines the sound on the calling thread, so the returned source is ready at once. An empty
// handle means that a factory gave nothing, the sound could not be opened or its track has no
// channels.
DataSourceHandle PellEngineInternal::LoadDataSource(const DataSourceParams& params) {
  const std::int32_t group = DefaultGroup(params.defaultGroup);
  PellUnique<StreamInterface> stream = MakeStream(params.streamType, params.streamParameters);
  PellUnique<DecoderInterface> decoder = MakeDecoder(params.decoderType, params.decoderParameters);
  if (!stream || !decoder) return {};
  TrackParams track;
  {
    // The cursors are closed at the end of this block, while the stream and decoder are still held
    // here. Register may delete the source together with both, after which the cursors could not
    // be closed.
    SourceCursors cursors(stream.get(), decoder.get());
    track = cursors.Track();
  }
  if (track.channels <= 0) return {};
  DataSourceObj* source =
      PellNew<DataSourceObj>(PELL_SITE("pell_internal", "LoadDataSource"), nextSourceId_++, std::move(stream),
                             std::move(decoder), track, group, kSourceReady, kConvertNone);
  if (!source) return {};
  return Register(source);
}

// Returns a handle to a source that is still pending, so opening or decoding problems do not show
// here: they turn up later, when UpdateSources completes the source with the given conversion.
DataSourceHandle PellEngineInternal::LoadDataSourceAsync(const DataSourceParams& params, std::int32_t conversionMode) {
  const std::int32_t group = DefaultGroup(params.defaultGroup);
  PellUnique<StreamInterface> stream = MakeStream(params.streamType, params.streamParameters);
  PellUnique<DecoderInterface> decoder = MakeDecoder(params.decoderType, params.decoderParameters);
  if (!stream || !decoder) return {};
  DataSourceObj* source =
      PellNew<DataSourceObj>(PELL_SITE("pell_internal", "LoadDataSourceAsync"), nextSourceId_++, std::move(stream),
                             std::move(decoder), TrackParams{}, group, kSourcePending, conversionMode);
  if (!source) return {};
  DataSourceHandle handle = Register(source);
  // The source thread examines it (nothing is opened here).
  if (!handle.IsEmpty()) Queue(source);
  return handle;
}

// The source map must be locked by the caller, and stay so for as long as the returned pointers
// are used. A pending or failed source gives null, just like an unknown handle.
DataSourceObj* PellEngineInternal::FindReady(const DataSourceHandle& source, StreamInterface** stream,
                                             DecoderInterface** decoder) {
  if (source.GetId() == -1) return nullptr;
  DataSourceObj* object = Find(source, sources_);
  return object && object->GetStreamAndDecoder(stream, decoder) ? object : nullptr;
}

DataSourceHandle PellEngineInternal::LoadFromMemory(void* buffer, std::int32_t size, DataSourceParams params) {
  // A local is enough here, because LoadDataSource passes it to the stream factory before it
  // returns. The same holds for the decoder parameters that the converting callers keep on their
  // own stack. The buffer now belongs to the stream.
  const StreamMemoryBufferParams memory{buffer, size, false, true};
  params.streamType = kStreamTypeMemoryBuffer;
  params.streamParameters = &memory;
  return LoadDataSource(params);
}

DataSourceHandle PellEngineInternal::ConvertToRawSource(const DataSourceHandle& source) {
  DataSourceParams params;
  TrackParams track;
  void* buffer = nullptr;
  std::int32_t decoded = 0;
  {
    // Held for the whole decoding, so that the source and the objects it owns cannot be destroyed
    // under the cursors. The block ends before the new source is registered.
    ScopedReadLock lock(sources_.mapLock);
    StreamInterface* stream = nullptr;
    DecoderInterface* decoder = nullptr;
    DataSourceObj* object = FindReady(source, &stream, &decoder);
    if (!object) return {};
    params.defaultGroup = object->GetDefaultGroup();
    SourceCursors cursors(stream, decoder);
    if (!cursors.Decoder()) return {};
    track = cursors.Track();
    // A sound that reports no length (a native container) stays as it is.
    if (track.sampleCount == 0) return source;
    const std::int64_t size = PcmBytes(track);
    if (size <= 0) return {};
    decoded = DecodeWhole(cursors.Decoder(), static_cast<std::int32_t>(size), &buffer, "ConvertToRawSource");
    if (!buffer) return {};
  }
  params.decoderType = kDecoderTypeRaw;
  params.decoderParameters = &track;
  return LoadFromMemory(buffer, decoded, params);
}

DataSourceHandle PellEngineInternal::ConvertToRamBufferSource(const DataSourceHandle& source) {
  DataSourceParams params;
  TrackParams decoderParameters;
  void* buffer = nullptr;
  std::int32_t size = 0;
  {
    ScopedReadLock lock(sources_.mapLock);
    StreamInterface* stream = nullptr;
    DecoderInterface* decoder = nullptr;
    DataSourceObj* object = FindReady(source, &stream, &decoder);
    if (!object) return {};
    params.defaultGroup = object->GetDefaultGroup();
    params.decoderType = decoder->GetDecoderType();
    if (const TrackParams* given = decoder->GetParameters()) {
      // The decoder's parameters belong to the old source, which may go as soon as the lock is
      // released, so the new decoder is made from a copy.
      decoderParameters = *given;
      params.decoderParameters = &decoderParameters;
    }
    StreamCursorInterface* cursor = stream->CreateNewCursor();
    if (!cursor) return {};
    size = cursor->GetSize();
    if (size > 0) buffer = ReadWhole(cursor, size, "ConvertToRamBufferSource");
    stream->DestroyCursor(cursor);
    if (!buffer) return {};
  }
  return LoadFromMemory(buffer, size, params);
}

void PellEngineInternal::SetUserId(const DataSourceHandle& source, std::int32_t userId) {
  WithDataSource(source, [userId](DataSourceObj& object) { object.SetUserId(userId); });
}

bool PellEngineInternal::IsDataSourceLoaded(const DataSourceHandle& source) {
  return WithDataSource(source, [](DataSourceObj&) {});
}

float PellEngineInternal::GetDuration(const DataSourceHandle& source) {
  // This value stands when the handle leads to no source; the emitter queries below set their
  // neutral answers in the same way.
  float duration = 0.0f;
  WithDataSource(source, [&duration](DataSourceObj& object) { duration = object.GetDuration(); });
  return duration;
}

void PellEngineInternal::Queue(DataSourceObj* source) {
  ScopedLock lock(queueMutex_);
  if (source->queued_) return;
  // The flag keeps a source from being queued twice, which matters because a second entry could
  // outlive the source. It is set only when the push succeeded, so a failed push can be tried
  // again by a later call.
  if (releaseQueue_.PushBack(source)) source->queued_ = true;
}

DataSourceObj* PellEngineInternal::PopQueue() {
  ScopedLock lock(queueMutex_);
  if (releaseQueue_.Empty()) return nullptr;
  // First in, first out. The queued flag stays set here; UpdateSources clears it once it has
  // decided to keep the source.
  DataSourceObj* source = releaseQueue_[0];
  releaseQueue_.Erase(0);
  return source;
}

std::size_t PellEngineInternal::QueueSize() {
  ScopedLock lock(queueMutex_);
  return releaseQueue_.Size();
}

// The source must already be out of its map, and the emitter map must not be locked by the caller,
// since this takes it exclusively.
void PellEngineInternal::DestroySource(DataSourceObj* source) {
  // Its emitters go with it, out of the emitter maps first, so no step or command finds them.
  const PellArray<std::int64_t> ids = source->TakeEmitterIds();
  if (!ids.Empty()) {
    ScopedWriteLock lock(emitters_.mapLock);
    for (std::int64_t id : ids) {
      EmitterObj* emitter = emitters_.FindId(id);
      // The emitter step may have collected this one already.
      if (!emitter) continue;
      emitters_.Remove(emitter);
      DestroyEmitter(emitter, false);
    }
  }
  PellDelete(source);
}

void PellEngineInternal::UpdateSources() {
  if (IsOutputSuspended()) return;
  sources_.AdoptNew();
  // Counted once, so a source queued during the pass, such as one whose update just failed, waits
  // for the next pass.
  const std::size_t queued = QueueSize();
  for (std::size_t i = 0; i < queued; ++i) {
    // Taken anew for each source instead of once for the pass, so that other threads can resolve
    // handles in between.
    sources_.mapLock.LockExclusive();
    DataSourceObj* source = PopQueue();
    if (!source) {
      sources_.mapLock.UnlockExclusive();
      break;
    }
    if (source->IsDestroyable()) {
      // It keeps its queued flag: nothing may queue it again. Its slot's generation moves on
      // before the lock is let go, so no handle resolved afterwards trusts its pointer.
      sources_.Remove(source);
      NextGeneration(source->GetSlot());
      sources_.mapLock.UnlockExclusive();
      DestroySource(source);
      continue;
    }
    {
      // Cleared while the map is still locked exclusively. ReleaseHandle needs that lock shared,
      // so a handle dropped from now on finds the flag clear and queues the source again instead
      // of being missed.
      ScopedLock lock(queueMutex_);
      source->queued_ = false;
    }
    sources_.mapLock.UnlockExclusive();
    // Update may read or decode a whole file, so it runs under the shared lock: other threads can
    // go on using the map meanwhile. The source survives the short gap because removal happens in
    // the branch above, in this same step.
    ScopedReadLock lock(sources_.mapLock);
    if (source->Update() == -1) Queue(source);
  }
}

// ---- groups ----

std::int32_t PellEngineInternal::AddGroup(const GroupDesc& desc) {
  ScopedLock lock(parameterMutex_);
  return groups_.AddGroup(desc);
}

bool PellEngineInternal::SetGroup(const char* name, const GroupDesc& desc) {
  ScopedLock lock(parameterMutex_);
  const std::int32_t id = groups_.FindGroup(name);
  return id >= 0 && groups_.SetGroup(static_cast<std::uint32_t>(id), desc);
}

std::int32_t PellEngineInternal::GetGroupId(const char* name) {
  ScopedLock lock(parameterMutex_);
  return groups_.FindGroup(name);
}

void PellEngineInternal::SetGroupVolume(std::int32_t group, float volume, float fade) {
  ScopedLock lock(parameterMutex_);
  // Narrower than the 0 to 2 that groups accept: 1.5 becomes 1 here, while a group description
  // with 1.5 keeps it. A NaN becomes 0.
  const float clamped = volume > 0.0f ? std::fmin(volume, 1.0f) : 0.0f;
  // A negative group turns into a very large unsigned id, which the group manager ignores.
  groups_.SetVolume(static_cast<std::uint32_t>(group), clamped, fade);
}

void PellEngineInternal::SetGroupMute(std::int32_t group, bool audible, float fade) {
  ScopedLock lock(parameterMutex_);
  // The flag means audible, despite the method's name: true lets the group sound and false fades
  // it to silence.
  groups_.SetAudible(static_cast<std::uint32_t>(group), audible, fade);
}

// ---- parameters ----

void PellEngineInternal::SetParameter(std::int32_t kind, float value) {
  // These two kinds hold integers and go through SetParameterInt, which in turn refuses all
  // others. Storing float bits in them would give meaningless values.
  if (kind == kParamDistanceModel || kind == kParamEnhanced3d) return;
  void* word = const_cast<void*>(parameters_.KindWord(kind));
  if (!word) return;
  ScopedLock lock(parameterMutex_);
  std::memcpy(word, &value, sizeof(value));
  // Nothing is sent to the driver here; the next emitter step that is not suspended passes the
  // marked kinds on.
  changed_[kind] = true;
}

void PellEngineInternal::SetParameterInt(std::int32_t kind, std::int32_t value) {
  if (kind != kParamDistanceModel && kind != kParamEnhanced3d) return;
  ScopedLock lock(parameterMutex_);
  std::memcpy(const_cast<void*>(parameters_.KindWord(kind)), &value, sizeof(value));
  changed_[kind] = true;
  if (kind == kParamDistanceModel) listenerSnapshot_.SetDistanceModel(value);
}

void PellEngineInternal::SetParameters(const EngineParameters& parameters) {
  ScopedLock lock(parameterMutex_);
  parameters_ = parameters;
  // Every kind that has a stored word is marked, even if its value did not change, so the driver
  // gets the full set again.
  for (std::int32_t kind = 0; kind <= kParamLast; ++kind) {
    if (parameters_.KindWord(kind)) changed_[kind] = true;
  }
  listenerSnapshot_.SetDistanceModel(parameters_.distanceModel);
}

void PellEngineInternal::SetListenerPosition(float x, float y, float z) {
  ScopedLock lock(parameterMutex_);
  // The listener's vectors live outside the parameter block, and the emitter step reads them from
  // these arrays. The position also goes into the listener snapshot, as the distance model does.
  listenerPosition_[0] = x;
  listenerPosition_[1] = y;
  listenerPosition_[2] = z;
  changed_[kParamListenerPosition] = true;
  listenerSnapshot_.SetPosition(x, y, z);
}

void PellEngineInternal::SetListenerOrientation(const float forwardThenUp[6]) {
  ScopedLock lock(parameterMutex_);
  std::memcpy(listenerOrientation_, forwardThenUp, sizeof(listenerOrientation_));
  changed_[kParamListenerOrientation] = true;
}

EngineParameters PellEngineInternal::GetParameters() {
  ScopedLock lock(parameterMutex_);
  return parameters_;
}

bool PellEngineInternal::IsParameterChanged(std::int32_t kind) {
  if (kind < 0 || kind > kParamLast) return false;
  ScopedLock lock(parameterMutex_);
  return changed_[kind];
}

// ---- emitters ----

void PellEngineInternal::RetainHandle(const CountedHandle<EmitterObj>& handle) {
  ScopedReadLock lock(emitters_.mapLock);
  if (EmitterObj* emitter = Find(handle, emitters_)) emitter->AddRef();
}

void PellEngineInternal::ReleaseHandle(const CountedHandle<EmitterObj>& handle) {
  // The emitter step collects an emitter without handles once it is done.
  ScopedReadLock lock(emitters_.mapLock);
  if (EmitterObj* emitter = Find(handle, emitters_)) emitter->Release();
}

// Works out the size of a test buffer; CreateEmitter refuses a sound for which it is 0. A streamed
// sound gets 250 ms, cut to whole frames: mono 16-bit at 22050 Hz gives 11025 bytes, cut to 11024
// because a frame has 2. A size beyond the 32-bit limit also gives 0.
std::int64_t PellEngineInternal::TrialBufferBytes(DriverSourceInterface* voice, DecoderCursorInterface* cursor) {
  const TrackParams& track = cursor->GetTrackParams();
  const std::int64_t frame = static_cast<std::int64_t>(track.channels) * (track.bitsPerSample / 8);
  if (frame <= 0) return 0;
  const std::int64_t bytes = voice->AcceptsDirectBuffers() && cursor->IsDirect()
                                 ? static_cast<std::int64_t>(track.sampleCount) * track.bitsPerSample / 8
                                 : frame * track.sampleRate * 250 / 1000;
  const std::int64_t whole = bytes / frame * frame;
  return whole > kMaxEngineSize ? 0 : whole;
}

// A null track creates the voice without initialising it, for an emitter whose source is not ready
// yet. A track without channels is refused before the driver is asked for anything.
DriverSourceInterface* PellEngineInternal::MakeVoice(const TrackParams* track, const VoiceSettings& settings) {
  if (!driver_) return nullptr;
  if (track && track->channels <= 0) return nullptr;
  DriverSourceInterface* voice = driver_->CreateDriverSource();
  if (voice && track) voice->Init(*track, settings);
  return voice;
}

EmitterHandle PellEngineInternal::AddEmitter(EmitterObj* emitter, DataSourceObj* source) {
  EmitterHandle handle;
  TakeSlot(emitter);
  source->RegisterEmitter(emitter->GetId());
  // The handle holds its reference before the emitter is published: the emitter step collects a
  // stopped emitter without references, so one published first could be destroyed before the
  // handle was made.
  MakeHandle(emitter, handle);
  // Added while the source map is still read-locked: a source that fails meanwhile finds its
  // emitter in the maps when it is destroyed.
  if (!emitters_.AddNew(emitter)) {
    // Undoes the steps above: the handle is emptied so that it releases nothing, the source
    // forgets the id, and the emitter gives back what it holds before it is deleted.
    handle.Clear();
    source->UnregisterEmitter(emitter->GetId());
    emitter->TearDown(driver_.get());
    PellDelete(emitter);
  }
  return handle;
}

EmitterHandle PellEngineInternal::CreateEmitter(const DataSourceHandle& source, const EmitterParams& params) {
  if (source.GetId() == -1) return {};
  ScopedReadLock lock(sources_.mapLock);
  StreamInterface* stream = nullptr;
  DecoderInterface* decoder = nullptr;
  DataSourceObj* object = FindReady(source, &stream, &decoder);
  if (!object) return {};
  // Each step below runs only if the one before it succeeded, so a null at the end can mean a
  // failure anywhere in the chain.
  StreamCursorInterface* streamCursor = stream->CreateNewCursor();
  DecoderCursorInterface* cursor = streamCursor ? decoder->CreateNewCursor(streamCursor) : nullptr;
  DriverSourceInterface* voice = cursor ? MakeVoice(&cursor->GetTrackParams(), params.voiceSettings) : nullptr;
  EmitterObj* emitter = nullptr;
  if (voice && TrialBufferBytes(voice, cursor) > 0) {
    // A group of -1 stands for the source's default group.
    const std::int32_t group = params.group == -1 ? object->GetDefaultGroup() : params.group;
    emitter = PellNew<EmitterObj>(PELL_SITE("pell_internal", "CreateEmitter"), nextEmitterId_++, object, stream,
                                  decoder, streamCursor, cursor, voice, params, group, NewRandomSeed());
  }
  if (!emitter) {
    // No emitter took these over, so whatever was made is given back here in reverse order, the
    // decoder cursor before the stream cursor it reads from.
    if (voice) driver_->DestroyDriverSource(voice);
    if (cursor) decoder->DestroyCursor(cursor);
    if (streamCursor) stream->DestroyCursor(streamCursor);
    return {};
  }
  return AddEmitter(emitter, object);
}

// Opens no cursors and also accepts a source that is still pending, so an emitter can be made
// right after LoadDataSourceAsync returns.
EmitterHandle PellEngineInternal::CreateEmitterAsync(const DataSourceHandle& source, const EmitterParams& params) {
  if (source.GetId() == -1) return {};
  ScopedReadLock lock(sources_.mapLock);
  DataSourceObj* object = Find(source, sources_);
  if (!object) return {};
  // A ready source gives its track now; otherwise the voice waits for the track of the cursor the
  // emitter opens later.
  const bool ready = object->GetState() == kSourceReady;
  const TrackParams track = object->GetTrack();
  DriverSourceInterface* voice = MakeVoice(ready ? &track : nullptr, params.voiceSettings);
  if (!voice) return {};
  const std::int32_t group = params.group == -1 ? object->GetDefaultGroup() : params.group;
  EmitterObj* emitter = PellNew<EmitterObj>(PELL_SITE("pell_internal", "CreateEmitterAsync"), nextEmitterId_++, object,
                                            voice, ready, params, group, NewRandomSeed());
  if (!emitter) {
    driver_->DestroyDriverSource(voice);
    return {};
  }
  return AddEmitter(emitter, object);
}

std::int32_t PellEngineInternal::GetEmitters(const DataSourceHandle& source, EmitterHandle* out,
                                             std::int32_t capacity) {
  if (source.GetId() == -1 || !out || capacity <= 0) return 0;
  ScopedReadLock sourceLock(sources_.mapLock);
  DataSourceObj* object = Find(source, sources_);
  if (!object) return 0;
  ScopedReadLock mapLock(emitters_.mapLock);
  ScopedReadLock newLock(emitters_.newLock);
  std::int32_t written = 0;
  // Both maps are searched, so an emitter created since the last step is found as well. Each
  // handle written holds its own reference.
  for (IdMap<EmitterObj>* map : {&emitters_.active, &emitters_.fresh}) {
    for (std::size_t i = 0; i < map->Size() && written < capacity; ++i) {
      EmitterObj* emitter = map->At(i);
      if (emitter->GetSource() != object) continue;
      EmitterHandle handle;
      MakeHandle(emitter, handle);
      out[written++] = std::move(handle);
    }
  }
  return written;
}

DataSourceHandle PellEngineInternal::GetDataSource(const EmitterHandle& emitter) {
  std::int64_t id = -1;
  WithEmitter(emitter, [&id](EmitterObj& object) {
    if (object.GetSource()) id = object.GetSource()->GetId();
  });
  DataSourceHandle handle;
  if (id == -1) return handle;
  // Made from the id alone: its first use searches the maps.
  ScopedReadLock lock(sources_.mapLock);
  DataSourceObj* source = sources_.FindId(id);
  if (!source) return handle;
  handle.id_ = id;
  handle.engine_ = reference_;
  // Matches the release that the handle makes when it ends, since MakeHandle is not used here.
  source->AddRef();
  return handle;
}

void PellEngineInternal::StopEmitter(EmitterObj* emitter, float fade) {
  // Removed first, so a sound that is fading out no longer holds a place in a bank.
  banks_.Remove(emitter);
  emitter->StopFaded(fade);
}

void PellEngineInternal::Play(const EmitterHandle& emitter, float fade) {
  WithEmitter(emitter, [this, fade](EmitterObj& object) {
    // Leaving the bank before being admitted again keeps an emitter that is played twice from
    // being entered twice.
    banks_.Remove(&object);
    object.PrepareNativePlay();
    banks_.Admit(&object, fade);
  });
}

void PellEngineInternal::Stop(const EmitterHandle& emitter, float fade) {
  WithEmitter(emitter, [this, fade](EmitterObj& object) { StopEmitter(&object, fade); });
}

void PellEngineInternal::Pause(const EmitterHandle& emitter, float fade) {
  WithEmitter(emitter, [fade](EmitterObj& object) { object.Pause(fade); });
}

void PellEngineInternal::Resume(const EmitterHandle& emitter, float fade) {
  WithEmitter(emitter, [fade](EmitterObj& object) { object.Resume(fade); });
}

void PellEngineInternal::SetGain(const EmitterHandle& emitter, float gain, float fade) {
  WithEmitter(emitter, [gain, fade](EmitterObj& object) { object.SetGain(gain, fade); });
}

void PellEngineInternal::SetLooping(const EmitterHandle& emitter, bool loop) {
  WithEmitter(emitter, [loop](EmitterObj& object) { object.SetLooping(loop); });
}

void PellEngineInternal::SetDSPParameter(const EmitterHandle& emitter, const char* busName) {
  WithEmitter(emitter, [busName](EmitterObj& object) { object.SetBusName(busName); });
}

// Calls the function under both read locks and covers emitters that no step has adopted yet. The
// function must therefore not add or remove emitters, which would need one of these locks
// exclusively.
template <class F>
void PellEngineInternal::ForEachEmitter(F&& f) {
  ScopedReadLock mapLock(emitters_.mapLock);
  ScopedReadLock newLock(emitters_.newLock);
  for (std::size_t i = 0; i < emitters_.active.Size(); ++i) f(*emitters_.active.At(i));
  for (std::size_t i = 0; i < emitters_.fresh.Size(); ++i) f(*emitters_.fresh.At(i));
}

void PellEngineInternal::PauseGroup(std::int32_t group, float fade) {
  ForEachEmitter([this, group, fade](EmitterObj& object) {
    // Matches emitters in the group itself and in the groups below it, so group 0 reaches the
    // whole tree. The pause is applied to each emitter and not stored in the group, so emitters
    // created later are not affected.
    if (groups_.IsDescendant(static_cast<std::uint32_t>(object.GetGroup()), static_cast<std::uint32_t>(group))) {
      object.Pause(fade);
    }
  });
}

void PellEngineInternal::ResumeGroup(std::int32_t group, float fade) {
  ForEachEmitter([this, group, fade](EmitterObj& object) {
    if (groups_.IsDescendant(static_cast<std::uint32_t>(object.GetGroup()), static_cast<std::uint32_t>(group))) {
      object.Resume(fade);
    }
  });
}

bool PellEngineInternal::IsValid(const EmitterHandle& emitter) {
  return WithEmitter(emitter, [](EmitterObj&) {});
}

bool PellEngineInternal::IsPlaying(const EmitterHandle& emitter) {
  bool playing = false;
  WithEmitter(emitter, [&playing](EmitterObj& object) { playing = object.IsPlaying(); });
  return playing;
}

std::int32_t PellEngineInternal::GetEmitterState(const EmitterHandle& emitter) {
  std::int32_t bits = 0;
  WithEmitter(emitter, [&bits](EmitterObj& object) { bits = object.GetStateBits(); });
  return bits;
}

void PellEngineInternal::SetEmitterCallback(const EmitterHandle& emitter, const EmitterUserRecord& record) {
  WithEmitter(emitter, [&record](EmitterObj& object) { object.SetUserRecord(record); });
}

EmitterUserRecord PellEngineInternal::GetEmitterCallback(const EmitterHandle& emitter) {
  EmitterUserRecord record;
  WithEmitter(emitter, [&record](EmitterObj& object) { record = object.GetUserRecord(); });
  return record;
}

void PellEngineInternal::SetEmitterEventCallback(const EmitterHandle& emitter, EmitterEventCallback callback,
                                                 void* userData) {
  WithEmitter(emitter, [callback, userData](EmitterObj& object) { object.SetEventCallback(callback, userData); });
}

std::size_t PellEngineInternal::GetEmitterCount() { return emitters_.Count(); }

// The caller must have taken the emitter out of its map and hold that map's lock exclusively. The
// generation moves on first, so that handles stop trusting their cached pointer.
void PellEngineInternal::DestroyEmitter(EmitterObj* emitter, bool fromStep) {
  NextGeneration(emitter->GetSlot());
  banks_.Remove(emitter);
  DataSourceObj* source = emitter->GetSource();
  if (fromStep && source) {
    ScopedReadLock lock(sources_.mapLock);
    emitter->TearDown(driver_.get());
    source->UnregisterEmitter(emitter->GetId());
    // This emitter may have been the last thing that kept the source, so the source step is asked
    // to look at it again.
    Queue(source);
  } else {
    // The source is being destroyed itself.
    emitter->TearDown(driver_.get());
  }
  PellDelete(emitter);
}

// ---- banks ----

std::int32_t PellEngineInternal::AddPriorityBank(const PriorityBankDesc& desc) { return banks_.AddPriorityBank(desc); }

bool PellEngineInternal::SetPriorityBank(std::int32_t index, const PriorityBankDesc& desc) {
  return banks_.SetPriorityBank(index, desc);
}

std::int32_t PellEngineInternal::GetPriorityBankIndex(const char* name) { return banks_.FindBank(name); }

// ---- the emitter step ----

void PellEngineInternal::UpdateEmitters(float dt) {
  {
    ScopedLock lock(parameterMutex_);
    // Changed parameters keep their marks while suspended and reach the driver in the first step
    // after the output resumes.
    if (suspendCount_ > 0) return;
    // A long stall counts as at most 0.1 seconds: a step of 2 seconds advances fades and emitters
    // by 0.1. Negative and NaN values count as 0.
    dt = dt > 0.0f ? std::fmin(dt, 0.1f) : 0.0f;
    if (driver_) {
      for (std::int32_t kind = 0; kind <= kParamLast; ++kind) {
        if (!changed_[kind]) continue;
        const void* value = parameters_.KindWord(kind);
        // These three kinds are vectors kept in their own arrays, so the pointer is replaced
        // before the driver gets it.
        if (kind == kParamListenerPosition) value = listenerPosition_;
        if (kind == kParamListenerVelocity) value = listenerVelocity_;
        if (kind == kParamListenerOrientation) value = listenerOrientation_;
        driver_->SetParameter(kind, value);
        changed_[kind] = false;
      }
      driver_->Update(dt);
    }
    groups_.Update(dt);
  }
  emitters_.AdoptNew();
  {
    ScopedReadLock lock(emitters_.mapLock);
    for (std::size_t i = 0; i < emitters_.active.Size(); ++i) {
      EmitterObj* emitter = emitters_.active.At(i);
      const auto group = static_cast<std::uint32_t>(emitter->GetGroup());
      emitter->Step(dt, groups_.EffectiveVolume(group), groups_.EffectivePitch(group));
      EmitterEvent event;
      if (emitter->TakeEvent(&event.callback, &event.userData, &event.code)) {
        // The event is stored with a handle of its own and delivered at the end of the step.
        // Calling back from here would run user code while the emitter map is locked.
        MakeHandle(emitter, event.handle);
        PostEvent(std::move(event));
      }
    }
    for (std::size_t i = 0; i < emitters_.active.Size(); ++i) {
      EmitterObj* emitter = emitters_.active.At(i);
      // Removal needs the lock exclusively, while this loop holds it shared, so the finished
      // emitters are noted first. Ids are kept instead of pointers because an emitter may be
      // deleted before the second lock is taken.
      if (emitter->IsFinished()) finished_.PushBack(emitter->GetId());
    }
    banks_.Purge();
  }
  if (!finished_.Empty()) {
    ScopedWriteLock lock(emitters_.mapLock);
    while (!finished_.Empty()) {
      const std::int64_t id = finished_.Back();
      finished_.PopBack();
      // The source thread may have destroyed it with its source in between.
      EmitterObj* emitter = emitters_.active.Find(id);
      if (!emitter) continue;
      emitters_.active.Erase(id);
      DestroyEmitter(emitter, true);
    }
  }
  RunEvents();
}

void PellEngineInternal::PostEvent(EmitterEvent event) {
  ScopedLock lock(eventMutex_);
  events_.PushBack(std::move(event));
}

void PellEngineInternal::RunEvents() {
  for (;;) {
    EmitterEvent event;
    {
      ScopedLock lock(eventMutex_);
      if (events_.Empty()) return;
      // Events are taken one at a time, in order, and the mutex is released before the callback
      // runs. A callback may therefore use the engine, and an event posted meanwhile is still
      // handled by this loop.
      event = std::move(events_[0]);
      events_.Erase(0);
    }
    // An emitter that still exists must still have a callback; one that is gone (a failure
    // collected in this step) is reported all the same.
    bool found = false;
    EmitterEventCallback current = nullptr;
    WithEmitter(event.handle, [&](EmitterObj& emitter) {
      found = true;
      current = emitter.GetEventCallback();
    });
    // The callback stored with the event is the one called; the emitter's current one only decides
    // whether to call at all. Clearing it after the event was posted thus cancels the delivery.
    if (event.callback && (!found || current)) event.callback(&event.handle, event.userData, event.code);
  }
}

// ---- seeds ----

std::uint32_t PellEngineInternal::NewRandomSeed() {
  if (fixedSeeds_.load()) return nextSeed_.fetch_add(1);
  // The detour through 64 bits makes a large time wrap instead of leaving the range of the
  // conversion: a time of 4294968.0 gives 4294968000, which becomes 704.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(PellGetTime() * 1000.0));
}

void PellEngineInternal::SetRandomSeeds(std::uint32_t first) {
  // Stored before the flag, so a thread that sees fixed seeds switched on also finds the new
  // starting value.
  nextSeed_.store(first);
  fixedSeeds_.store(true);
}

// ---- the process-wide engine ----

PellEngineInternal* GetPellEngineInternal() {
  if (!g_internal) {
    PellInitializeThreads();
    // The engine receives the address of the global pointer and hands it on to the handles it
    // makes.
    g_internal = PellNew<PellEngineInternal>(PELL_SITE("pell_internal", "GetPellEngineInternal"), &g_internal);
  }
  return g_internal;
}

PellEngineInternal* const* PellEngineInternalReference() { return &g_internal; }

void DestroyPellEngineInternal() {
  PellEngineInternal* internal = g_internal;
  // Cleared before the deletion, so handles that end during the teardown or after it find no
  // engine and leave the destroyed maps alone.
  g_internal = nullptr;
  PellDelete(internal);
}

}  // namespace pell
