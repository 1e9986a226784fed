#pragma once
// Plays the engine's native music containers ("PelN", extension "pln", decoder type 4): segments
// coded as PCM, IMA ADPCM, MS ADPCM or Musepack, with cue points, playlists, named states and the
// rules that move the music from one state to another. The decoder parses the file once, for its
// first cursor that succeeds, and its cursors share the tables. Each cursor plays on its own: its
// own copy of the playlists, a sub-decoder that mixes up to three segments, two snapshots of it
// for rewinding, and a queue of state requests that any thread may fill.
#include <atomic>
#include <cstdint>

#include "pell_decoder.h"
#include "pell_interactive_music.h"
#include "pell_mutex_pthread.h"
#include "pell_native_container.h"
#include "pell_native_playlists.h"
#include "pell_native_subdecoder.h"

namespace pell {

class DecoderNative final : public DecoderInterface {
 public:
  DecoderNative() = default;

  DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
  std::int32_t GetDecoderType() override { return kDecoderTypeNative; }
  const TrackParams* GetParameters() override { return nullptr; }

  // Reads the container behind the stream into the decoder's tables; false, with the tables
  // empty, for a file that is truncated, malformed or would make a reader overrun. Once a parse
  // succeeded the tables stay as they are (cursors share them) and the result is true.
  bool ParseFile(StreamCursorInterface* stream);
  bool NeedsParse() const { return needsParse_; }
  const NativeContainer& Container() const { return container_; }
  // The parsed playlists (null until a parse succeeds).
  const NativePlaylistsManager* Playlists() const { return playlists_.get(); }

 private:
  NativeContainer container_;
  PellUnique<NativePlaylistsManager> playlists_;
  bool needsParse_ = true;
};

class DecoderNativeCursor final : public DecoderCursorInterface, public InteractiveMusicInterface {
  DECLARE_TYPE_IDENTITY(DecoderNativeCursor, "DecoderNativeCursor", DecoderCursorInterface, InteractiveMusicInterface)

 public:
  // Parses the file when the decoder has not yet; a refused file or coding leaves zero TrackParams.
  DecoderNativeCursor(DecoderNative* decoder, StreamCursorInterface* stream);
  ~DecoderNativeCursor() override;

  std::int32_t Decode(void* buffer, std::int32_t bytes) override;
  bool HasData() override;
  void Reset() override;
  std::int32_t GetRewindableBytes() override;
  void Rewind(std::int32_t bytes) override;
  std::int32_t Seek(std::int32_t sample) override;
  // Looping comes from the playlists.
  void SetLoop(bool) override {}
  std::int32_t Describe(JsonDebugWriter* writer, std::uint64_t flags) override;

  bool IsStateTransitionAllowed(const char* name) override;
  void RequestState(const char* name) override;

  NativeSubDecoder* GetSubDecoder() const { return sub_.get(); }

 private:
  // A sub-decoder exists and the track is valid.
  bool Ready() const;
  // What the requesting threads may read of the decoding thread's state.
  void Publish();

  const NativeContainer* container_ = nullptr;
  NativePlaylistsManager* playlists_ = nullptr;
  PellUnique<NativeSubDecoder> sub_;
  NativeSubDecoderState* older_ = nullptr;
  NativeSubDecoderState* newer_ = nullptr;
  Mutex mutex_;
  PellArray<std::int32_t> requests_;  // oldest first; guarded by mutex_
  std::uint32_t decodeCalls_ = 0;
  bool snapshotPending_ = false;
  std::int32_t bytesSinceOlder_ = 0;
  std::int32_t bytesSinceNewer_ = 0;
  std::int32_t snapshotInterval_ = 0;
  std::int32_t bytesSinceStateChange_ = 0;
  std::atomic<std::int32_t> playingState_{-1};
  std::atomic<bool> failed_{false};
};

// Decoder type 4 ("pln"); the parameters are not used.
PellUnique<DecoderInterface> DecoderNativeFactory(const void* parameters);

}  // namespace pell
