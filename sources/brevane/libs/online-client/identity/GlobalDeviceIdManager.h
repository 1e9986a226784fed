#pragma once
// Obtains the global device id the global device id service assigns to the device, once per
// client start, on the client's worker thread; keeps it enciphered in the keychain store
// ("NYRA_NDID") and answers the client's questions for it. It is made with a weak handle to the
// client's context: the assignment goes through the client's global device id front-end, and an
// id received is noted in the client's device record.
//
// Each Update is one step of a small state machine on the client's clock: send the assignment
// (operation 8001) with the device's identifiers, wait for its completion, then keep the id, give
// up for this run (400 to 499, cancelled, no authentication client), or retry after a back-off
// (15 s growing by 5 up to 300 s after server errors and failed sends, 120 s after other errors).
//
// Locks: the manager's lock guards the state, the flags, the retry values and the device list;
// the store lock guards the stored id; the manager's lock is taken first. The assignment's
// completion reaches the manager through a link that the destructor cuts, so a completion that
// arrives late (after Reset or destruction) is dropped; Reset and destruction never wait for it,
// since its delivery may need the very thread that resets.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "online-client/core/NyraRequest.h"
#include "vtwebtools/Mutex.h"

class NyraContext;

class GlobalDeviceIdManager {
 public:
  static constexpr std::size_t kDeviceInfoCount = 15;
  using DeviceInfoList = std::array<std::string, kDeviceInfoCount>;
  // Entries of the device list.
  static constexpr std::size_t kReceivedId = 10;
  static constexpr std::size_t kStoredId = 14;

  enum State : std::int32_t {
    kStarted = 0,
    kReady = 1,     // the next update sends the assignment
    kInFlight = 2,  // waiting for its completion
    kAnswered = 3,
    kWaiting = 4,   // waiting to retry
    kFinished = 5,  // nothing more in this run
  };

  static constexpr const char* kStoreKey = "NYRA_NDID";
  static constexpr const char* kSourceVersion = "1.1.3";

  explicit GlobalDeviceIdManager(std::weak_ptr<NyraContext> client);
  virtual ~GlobalDeviceIdManager();
  GlobalDeviceIdManager(const GlobalDeviceIdManager&) = delete;
  GlobalDeviceIdManager& operator=(const GlobalDeviceIdManager&) = delete;

  // Cancels an assignment in flight, refills the device list, enables the manager and starts the
  // state machine again (the back-off keeps its value).
  void Reset();
  // Refills the device list and enables the manager (the client's initialisation).
  void Enable();
  // Cancels an assignment in flight (606); the manager is idle afterwards.
  void CancelInFlight();
  void Update();
  // The assignment's completion; one that is not the assignment in flight is dropped.
  void OnAssignDone(NyraRequest& request);

  // Fills the entries the device provides: the stored id (when one loads), the device type, the system
  // version, the advertising id, the identifier for vendor and the hardware address.
  void FillDeviceInfo(DeviceInfoList& list);
  // Under the lock: the device list, the state and whether an id was received in this run.
  void CopyDeviceInfo(DeviceInfoList& list, std::int32_t* state = nullptr, bool* hasId = nullptr);
  // 0 with the stored id, or NyraResult::kNoGlobalDeviceId (nothing stored, or a text that is not a valid id).
  std::int32_t LoadGlobalDeviceId(std::string& out);

  // The stored form of an id (Base64 of the enciphered digits), and back: false unless the text
  // deciphers to 1 to 19 decimal digits with a value above 100 000 000.
  static std::string EncodeStoredGlobalDeviceId(const std::string& id);
  static bool DecodeStoredGlobalDeviceId(std::string_view text, std::string& id);

  // Inspection, under the lock.
  std::int32_t GetState();
  bool IsEnabled();
  bool HasId();
  bool IsInFlight();
  float GetBackOff();

 private:
  struct Link {
    std::mutex mutex;
    GlobalDeviceIdManager* owner = nullptr;
  };
  NyraRequest MakeAssignRequest();
  // Under the lock: a received answer moves the machine on; the id to report, when one came.
  bool TakeAnswerLocked(std::string& received);
  void CancelInFlightLocked();

  std::weak_ptr<NyraContext> client_;
  vtwebtools::Mutex lock_;
  bool enabled_ = false;
  std::int32_t state_ = kStarted;
  bool hasId_ = false;
  bool inFlight_ = false;
  NyraRequest request_;
  DeviceInfoList deviceInfo_;
  // The clock reading of the previous update, in milliseconds (a float of seconds would lose the
  // step's precision after a few days of a monotonic clock).
  std::uint64_t lastClockMs_ = 0;
  float retryDelay_ = 0.0f;
  float backOff_ = 15.0f;
  std::string sourceVersion_ = kSourceVersion;
  vtwebtools::Mutex storeLock_;
  std::shared_ptr<Link> link_;
};
