/*
 * Forwards each engine operation to the internal engine, after checking that there is one and, for
 * calls on a sound or emitter, that the handle carries an id. Most methods are one guarded call,
 * and the real work here is in starting up, timing the steps, loading and shutting down.
 * GetPellEngine makes the facade but does not initialize it; Initialize then sets up the driver,
 * the factories and, unless turned off, the two threads. Those threads run RunEmitterStep and
 * RunSourceStep, which a caller without threads runs itself. DestroyPellEngine takes everything
 * down in the reverse order.
 */
#include "pell.h"

#include "pell_clock.h"
#include "pell_decoder_mpc8.h"
#include "pell_decoder_native.h"
#include "pell_decoder_stbvorbis.h"
#include "pell_decoder_mswav.h"
#include "pell_decoder_raw.h"
#include "pell_driver_iphone_remoteio.h"
#include "pell_filesystem.h"
#include "pell_internal.h"
#include "pell_stream_cfile.h"
#include "pell_stream_memorybuffer.h"
#include "pell_thread_pthread.h"

namespace pell {
namespace {

// Owned here: made by GetPellEngine, deleted by DestroyPellEngine, and null in between, which is
// what makes the next GetPellEngine build a new facade.
PellEngine* g_engine = nullptr;

}  // namespace

// Keeps the address of the variable, not the engine it holds at this moment. Internal() reads it
// again on each call, so a facade made while the variable is null starts working once an engine is
// stored there.
PellEngine::PellEngine(PellEngineInternal* const* internal) : internal_(internal) {}

PellEngine::~PellEngine() {
  // Both thread entries were given this object, so the threads have to end before its fields go
  // away; the emitter step still reads and writes lastStepTime_ until then.
  PellDelete(emitterThread_);
  emitterThread_ = nullptr;
  PellDelete(sourceThread_);
  sourceThread_ = nullptr;
}

void PellEngine::Initialize() {
  PellEngineInternal* internal = Internal();
  // A call without an internal engine returns before the flag is set, so a later call can still do
  // the work. Once the flag is set, further calls change nothing, which keeps the factories from
  // being registered twice and shifting their indexes.
  if (initialized_ || !internal) return;
  initialized_ = true;
  // A driver that was set beforehand is kept, so a program or test can supply its own before
  // calling this.
  if (!internal->GetDriver()) internal->SetDriver(CreateDriver());
  GetFileSystem();
  // The indexes are the stream and decoder types of the data sources: the order is fixed.
  internal->RegisterStreamFactory(&StreamMemoryBufferFactory);
  internal->RegisterStreamFactory(&StreamCFileFactory);
  internal->RegisterDecoderFactory(&DecoderRawFactory);
  internal->RegisterDecoderFactory(&DecoderMSWavFactory);
  internal->RegisterDecoderFactory(&DecoderStbVorbisFactory);
  internal->RegisterDecoderFactory(&DecoderMPC8Factory);
  internal->RegisterDecoderFactory(&DecoderNativeFactory);
  internal->RegisterDecoderFactory(nullptr);  // type 5 loads nothing
  // The first emitter step measures from here; stored before the threads exist to read it.
  lastStepTime_ = PellGetTime();
  // The time base is already stored at this point, so a caller that runs the steps itself also
  // gets a first step measured from Initialize and not from the clock's zero.
  if (!startsThreads_) return;
  emitterThread_ = PellNew<PellThread>(PELL_SITE("pell", "Initialize"), &PellEngine::EmitterThreadMain, this, 0,
                                       "PellEngine::UpdateEmitters");
  sourceThread_ = PellNew<PellThread>(PELL_SITE("pell", "Initialize"), &PellEngine::SourceThreadMain, this, 0,
                                      "PellEngine::UpdateSources");
}

// Does a single step and returns; there is no loop here. The pointer must be the PellEngine that
// Initialize passed as this, and the integer argument is unused.
void PellEngine::EmitterThreadMain(void* engine, std::int64_t) { static_cast<PellEngine*>(engine)->RunEmitterStep(); }

void PellEngine::SourceThreadMain(void* engine, std::int64_t) { static_cast<PellEngine*>(engine)->RunSourceStep(); }

void PellEngine::RunEmitterStep() {
  PellEngineInternal* internal = Internal();
  if (!internal) return;
  const double now = PellGetTime();
  // Subtracted as double and narrowed to float only afterwards, so a large clock value does not
  // eat up the small difference. With a last time of 10.00 and now 10.02 the step gets 0.02; with
  // now 9.90 it gets 0, and the next step measures from 9.90.
  const double elapsed = now - lastStepTime_;
  lastStepTime_ = now;
  internal->UpdateEmitters(elapsed > 0.0 ? static_cast<float>(elapsed) : 0.0f);
}

void PellEngine::RunSourceStep() {
  // Uses no time and touches no field that the emitter step writes, so the two steps share no
  // changing facade state when they run on separate threads.
  if (PellEngineInternal* internal = Internal()) internal->UpdateSources();
}

void PellEngine::SuspendOutput() {
  if (PellEngineInternal* internal = Internal()) internal->SuspendOutput();
}

void PellEngine::ResumeOutput() {
  if (PellEngineInternal* internal = Internal()) internal->ResumeOutput();
}

bool PellEngine::IsOutputSuspended() {
  PellEngineInternal* internal = Internal();
  // Without an internal engine the answer is true: no output can be running, so callers see it as
  // suspended.
  return internal ? internal->IsOutputSuspended() : true;
}

DataSourceHandle PellEngine::LoadDataSource(const DataSourceParams& params) {
  PellEngineInternal* internal = Internal();
  if (!internal) return {};
  // Leaves before the conversions below, since the source is not loaded yet; the asynchronous path
  // passes the conversion flags along with the request instead.
  if (params.flags & kLoadAsync) return LoadDataSourceAsync(params);
  DataSourceHandle source = internal->LoadDataSource(params);
  // The converted source takes the first one's place; the first is released and destroyed later.
  if (params.flags & kLoadRamBuffer) {
    // The RAM buffer flag is tested as a bit, so it applies whatever other flags are set, and it
    // wins over the raw conversion.
    source = internal->ConvertToRamBufferSource(source);
  } else if (params.flags == kLoadRaw) {
    // Compared with the whole flags value, so this conversion runs only when kLoadRaw is the sole
    // flag given.
    source = internal->ConvertToRawSource(source);
  }
  // Comes after the conversion because the handle may now name a different source; an id set
  // earlier would have stayed on the replaced one.
  internal->SetUserId(source, params.userId);
  return source;
}

DataSourceHandle PellEngine::LoadDataSourceAsync(const DataSourceParams& params) {
  PellEngineInternal* internal = Internal();
  if (!internal) return {};
  // The mask drops the bits above the low 16 before the value is narrowed: flags of 0x10002 are
  // passed as 2. The full flags still travel inside params.
  DataSourceHandle source = internal->LoadDataSourceAsync(params, static_cast<std::int32_t>(params.flags & 0xFFFFu));
  internal->SetUserId(source, params.userId);
  return source;
}

bool PellEngine::IsDataSourceLoaded(const DataSourceHandle& source) {
  PellEngineInternal* internal = Internal();
  return internal && source.GetId() != -1 && internal->IsDataSourceLoaded(source);
}

float PellEngine::GetDuration(const DataSourceHandle& source) {
  PellEngineInternal* internal = Internal();
  return internal && source.GetId() != -1 ? internal->GetDuration(source) : 0.0f;
}

std::int32_t PellEngine::AddGroup(const GroupDesc& desc) {
  PellEngineInternal* internal = Internal();
  return internal ? internal->AddGroup(desc) : -1;
}

bool PellEngine::SetGroup(const char* name, const GroupDesc& desc) {
  PellEngineInternal* internal = Internal();
  return internal && internal->SetGroup(name, desc);
}

bool PellEngine::HasGroup(const char* name) {
  PellEngineInternal* internal = Internal();
  // Ids start at 0, so 0 counts as found and only a negative id means there is no such group.
  return internal && internal->GetGroupId(name) >= 0;
}

std::int32_t PellEngine::GetGroupId(const char* name) {
  PellEngineInternal* internal = Internal();
  return internal ? internal->GetGroupId(name) : -1;
}

void PellEngine::SetGroupVolume(std::int32_t group, float volume, float fade) {
  if (PellEngineInternal* internal = Internal()) internal->SetGroupVolume(group, volume, fade);
}

void PellEngine::SetGroupMute(std::int32_t group, bool audible, float fade) {
  if (PellEngineInternal* internal = Internal()) internal->SetGroupMute(group, audible, fade);
}

void PellEngine::SetListenerPosition(float x, float y, float z) {
  if (PellEngineInternal* internal = Internal()) internal->SetListenerPosition(x, y, z);
}

void PellEngine::SetListenerOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY,
                                        float upZ) {
  // Packed as one block, forward in elements 0 to 2 and up in 3 to 5: forward (0, 0, -1) with up
  // (0, 1, 0) becomes {0, 0, -1, 0, 1, 0}. Swapping the halves would still compile but turn the
  // listener.
  const float forwardThenUp[6] = {forwardX, forwardY, forwardZ, upX, upY, upZ};
  if (PellEngineInternal* internal = Internal()) internal->SetListenerOrientation(forwardThenUp);
}

void PellEngine::SetParameters(const EngineParameters& parameters) {
  if (PellEngineInternal* internal = Internal()) internal->SetParameters(parameters);
}

void PellEngine::SetParameter(std::int32_t kind, float value) {
  if (PellEngineInternal* internal = Internal()) internal->SetParameter(kind, value);
}

void PellEngine::SetParameterInt(std::int32_t kind, std::int32_t value) {
  if (PellEngineInternal* internal = Internal()) internal->SetParameterInt(kind, value);
}

std::int32_t PellEngine::AddPriorityBank(const PriorityBankDesc& desc) {
  PellEngineInternal* internal = Internal();
  return internal ? internal->AddPriorityBank(desc) : 0;
}

bool PellEngine::SetPriorityBank(std::int32_t index, const PriorityBankDesc& desc) {
  PellEngineInternal* internal = Internal();
  return internal && internal->SetPriorityBank(index, desc);
}

bool PellEngine::HasPriorityBank(const char* name) {
  PellEngineInternal* internal = Internal();
  return internal && internal->GetPriorityBankIndex(name) >= 0;
}

std::int32_t PellEngine::GetPriorityBankIndex(const char* name) {
  PellEngineInternal* internal = Internal();
  return internal ? internal->GetPriorityBankIndex(name) : -1;
}

std::int32_t PellEngine::GetEmitters(const DataSourceHandle& source, EmitterHandle* emitters, std::int32_t capacity) {
  PellEngineInternal* internal = Internal();
  // When this answers 0 because of an empty source or a lacking engine, the caller's array is left
  // untouched, so only the counted entries may be read.
  return internal && source.GetId() != -1 ? internal->GetEmitters(source, emitters, capacity) : 0;
}

EmitterHandle PellEngine::CreateEmitter(const DataSourceHandle& source, const EmitterParams& params) {
  PellEngineInternal* internal = Internal();
  return internal && source.GetId() != -1 ? internal->CreateEmitter(source, params) : EmitterHandle();
}

EmitterHandle PellEngine::CreateEmitterAsync(const DataSourceHandle& source, const EmitterParams& params) {
  PellEngineInternal* internal = Internal();
  return internal && source.GetId() != -1 ? internal->CreateEmitterAsync(source, params) : EmitterHandle();
}

void PellEngine::SetEmitterCallback(const EmitterHandle& emitter, const EmitterUserRecord& record) {
  // Live rules out only handles that never named an emitter. One whose emitter has since been
  // destroyed keeps its id and passes, and the internal engine has to find out that it is gone.
  if (PellEngineInternal* internal = Live(emitter)) internal->SetEmitterCallback(emitter, record);
}

EmitterUserRecord PellEngine::GetEmitterCallback(const EmitterHandle& emitter) {
  PellEngineInternal* internal = Live(emitter);
  return internal ? internal->GetEmitterCallback(emitter) : EmitterUserRecord();
}

void PellEngine::SetEmitterEventCallback(const EmitterHandle& emitter, EmitterEventCallback callback, void* userData) {
  if (PellEngineInternal* internal = Live(emitter)) internal->SetEmitterEventCallback(emitter, callback, userData);
}

DataSourceHandle PellEngine::GetDataSource(const EmitterHandle& emitter) {
  PellEngineInternal* internal = Live(emitter);
  return internal ? internal->GetDataSource(emitter) : DataSourceHandle();
}

void PellEngine::SetGain(const EmitterHandle& emitter, float gain, float fade) {
  if (PellEngineInternal* internal = Live(emitter)) internal->SetGain(emitter, gain, fade);
}

void PellEngine::SetLooping(const EmitterHandle& emitter, bool loop) {
  if (PellEngineInternal* internal = Live(emitter)) internal->SetLooping(emitter, loop);
}

void PellEngine::Play(const EmitterHandle& emitter, float fadeIn) {
  if (PellEngineInternal* internal = Live(emitter)) internal->Play(emitter, fadeIn);
}

void PellEngine::Stop(const EmitterHandle& emitter, float fadeOut) {
  if (PellEngineInternal* internal = Live(emitter)) internal->Stop(emitter, fadeOut);
}

void PellEngine::Pause(const EmitterHandle& emitter, float fadeOut) {
  if (PellEngineInternal* internal = Live(emitter)) internal->Pause(emitter, fadeOut);
}

void PellEngine::Resume(const EmitterHandle& emitter, float fadeIn) {
  if (PellEngineInternal* internal = Live(emitter)) internal->Resume(emitter, fadeIn);
}

void PellEngine::PauseGroup(std::int32_t group, float fade) {
  // Groups are plain integers and not handles, so only the engine is checked here and the group
  // number is passed on as given.
  if (PellEngineInternal* internal = Internal()) internal->PauseGroup(group, fade);
}

void PellEngine::ResumeGroup(std::int32_t group, float fade) {
  if (PellEngineInternal* internal = Internal()) internal->ResumeGroup(group, fade);
}

void PellEngine::SetDSPParameter(const EmitterHandle& emitter, const char* busName) {
  if (PellEngineInternal* internal = Live(emitter)) internal->SetDSPParameter(emitter, busName);
}

bool PellEngine::IsValid(const EmitterHandle& emitter) {
  PellEngineInternal* internal = Live(emitter);
  return internal && internal->IsValid(emitter);
}

bool PellEngine::IsPlaying(const EmitterHandle& emitter) {
  PellEngineInternal* internal = Live(emitter);
  return internal && internal->IsPlaying(emitter);
}

std::int32_t PellEngine::GetEmitterState(const EmitterHandle& emitter) {
  PellEngineInternal* internal = Live(emitter);
  return internal ? internal->GetEmitterState(emitter) : 0;
}

double PellEngine::GetStartTime() {
  PellEngineInternal* internal = Internal();
  return internal ? internal->GetStartTime() : 0.0;
}

PellEngine* GetPellEngine() {
  if (!g_engine) {
    // Called for its effect, not its result: the internal engine has to exist before the facade is
    // handed the reference to it.
    GetPellEngineInternal();
    g_engine = PellNew<PellEngine>(PELL_SITE("pell", "GetPellEngine"), PellEngineInternalReference());
  }
  return g_engine;
}

void DestroyPellEngine() {
  PellEngine* engine = g_engine;
  // Cleared before the delete, so the global never points at a facade that is being destroyed.
  g_engine = nullptr;
  // Deleting the facade joins its threads, and this has to come before the internal engine is
  // destroyed, because a step still running would be using it.
  PellDelete(engine);
  DestroyPellEngineInternal();
}

}  // namespace pell
