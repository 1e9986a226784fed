#pragma once
// vtotv3::TrackingManagerImpl: the tracking SDK's manager, one per process (GetInstance). It keeps
// its files in the data folder "gv3" under the documents folder, reads the QA switch file, owns the
// event store, the link to the online client, the connectivity probe, the QA listening server (with
// the TCP switch) and the I/O service with its workers, and runs the application's life cycle that
// every event depends on: the launch (Initialize), OnResume, OnPause and the shutdown. It holds the
// session and game-time state that the store's records keep across runs, the values the store
// stamps on every event, and the gate every event passes (AddEvent).
//
// A manager can also be built on a store its caller owns: the tests drive its parts that way.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// After <utility>: asio's headers use std::exchange without including it.
#include <boost/asio.hpp>

#include "tracking/Event.h"
#include "tracking/Messages.h"
#include "tracking/Value.h"

class Nyra;
class PlatformLayer;

namespace vtotv3 {

class DNSClient;
class DomraConfigManager;
class EventStore;
class NyraManager;
class TCPServer;

// Where packages go: the tracking service's host (with its port when the locator names one) and
// whether to speak TLS. Published whole: a reader holds an immutable copy.
struct TrackingService {
  std::string trackingHost = kDefaultServiceHost;
  bool useTls = true;
};

// A type and its parameter values in the descriptor's order.
struct EventValueList {
  std::deque<Value> values;
  int type = 0;
};

class TrackingManagerImpl {
 public:
  // Results of AddEvent.
  static constexpr int kAccepted = 1;
  static constexpr int kRefused = 2;

  // The SDK's revision, stamped on built-in events and named by the protocol.
  static constexpr char kRevisionText[] = "$Revision: 56487 $";

  // Registers the types that other libraries may add while the game is paused.
  explicit TrackingManagerImpl(EventStore& store);
  // The manager of the process: the data folder "gv3" under the documents folder (0700; the
  // documents folder itself when it cannot be made), the QA switch file of the documents folder,
  // the store on the data folder, the online-client link, the QA listening server with the TCP
  // switch, then the workers for that many cores with the storing worker on one.
  TrackingManagerImpl(const std::string& documentsPath, const std::string& resourcePath, std::weak_ptr<Nyra> client,
                      unsigned cores);
  // Shuts down (the workers joined) when that has not happened yet; the process's manager also
  // clears the QA switches, the types accepted in pause and its instance.
  ~TrackingManagerImpl();
  // The process's manager, built on first use from the platform configuration's documents and
  // application folders and the machine's core count; the same one until it is destroyed.
  static TrackingManagerImpl* GetInstance(std::weak_ptr<Nyra> client);
  TrackingManagerImpl(const TrackingManagerImpl&) = delete;
  TrackingManagerImpl& operator=(const TrackingManagerImpl&) = delete;

  // The gate of every event: refused before the launch (error 5) and before the first resume
  // (131765, the QA control types aside); while paused the event is marked as added in pause and,
  // unless its type may be added then, reported (4). force (write now) exempts it from the pause
  // check. kAccepted when the store took it, else kRefused.
  int AddEvent(const std::shared_ptr<Event>& event, bool force);
  // Builds the event from the values against the descriptor's parameter names: kRefused when the
  // device is full (the store's intake then closes), the type is unknown or a text holds a control
  // byte; 0 when the number of values differs; else AddEvent's result.
  int AddEventWithValueList(const std::shared_ptr<EventValueList>& list);
  // The given values, the empty sentinels left out, paired in order with the descriptor's names.
  int AddEventWithParameters(
      int type, const Value& v0 = Value::Empty(), const Value& v1 = Value::Empty(), const Value& v2 = Value::Empty(),
      const Value& v3 = Value::Empty(), const Value& v4 = Value::Empty(), const Value& v5 = Value::Empty(),
      const Value& v6 = Value::Empty(), const Value& v7 = Value::Empty(), const Value& v8 = Value::Empty(),
      const Value& v9 = Value::Empty(), const Value& v10 = Value::Empty(), const Value& v11 = Value::Empty(),
      const Value& v12 = Value::Empty(), const Value& v13 = Value::Empty(), const Value& v14 = Value::Empty(),
      const Value& v15 = Value::Empty(), const Value& v16 = Value::Empty(), const Value& v17 = Value::Empty(),
      const Value& v18 = Value::Empty(), const Value& v19 = Value::Empty(), const Value& v20 = Value::Empty(),
      const Value& v21 = Value::Empty(), const Value& v22 = Value::Empty(), const Value& v23 = Value::Empty(),
      const Value& v24 = Value::Empty(), const Value& v25 = Value::Empty(), const Value& v26 = Value::Empty(),
      const Value& v27 = Value::Empty(), const Value& v28 = Value::Empty(), const Value& v29 = Value::Empty(),
      const Value& v30 = Value::Empty(), const Value& v31 = Value::Empty(), const Value& v32 = Value::Empty(),
      const Value& v33 = Value::Empty(), const Value& v34 = Value::Empty(), const Value& v35 = Value::Empty(),
      const Value& v36 = Value::Empty(), const Value& v37 = Value::Empty(), const Value& v38 = Value::Empty(),
      const Value& v39 = Value::Empty());
  // The player's answer for tracking (given unless the player refused it). While refused no event
  // is queued or sent, and the refusal erases what the queue files held; given again, events are
  // taken from then on. Logged when it changes.
  void SetConsentGiven(bool given);
  bool ConsentGiven() const;
  // Lets a type be added while the game is paused without a report; process-wide, logged once.
  static void IgnoreEventType(int type);
  static bool IsIgnoredEventType(int type);
  // Empties the list (the manager's shutdown).
  static void ClearIgnoredEventTypes();
  // The tracking service asks for a pause in sending of that many seconds; 0 does nothing.
  void SetDelay(unsigned seconds);

  // The tracking service as last published; never null.
  std::shared_ptr<const TrackingService> GetTrackingService() const;
  // Publishes a new address: the host always, useTls only when set.
  void SetTrackingService(const std::string& host, const bool* useTls);

  // Life cycle. Initialize is the launch (the game's identity, the descriptor, the platform);
  // OnResume starts a session (resume marker, session number, device check, the Launch/Resume
  // event, the reinstall check); OnPause keeps the session's values for events added in the pause.
  // Calls out of order are logged and ignored.
  void Initialize(std::uint32_t vgi, const std::string& version, const std::string& descriptorText,
                  const std::string& clientId, const std::shared_ptr<PlatformLayer>& layer);
  // The lines the launch writes to the SDK log first: the SDK's build, the device and the folders.
  void WriteStartupReport() const;
  void OnResume();
  void OnPause();
  // The I/O service's workers (3, one more above three cores, one more with the QA TCP switch) at
  // the lowest priority; the storing worker takes one for good. Shutdown stops the storing worker
  // and joins every worker.
  void SpawnWorkers(unsigned cores);
  void Shutdown();
  static unsigned WorkerCount(unsigned cores, bool tcp);
  std::size_t WorkerThreads() const { return workers_.size(); }
  // Reads the QA switch file of the documents root: each switch only with the integer 1.
  static void ReadQaSwitches(const std::string& path);

  // Install identity. Loads "InstallInfo.bin" (at the launch), making it afresh on a first launch
  // or when it is missing, empty or damaged (131769); five tries, then 131770.
  void LoadInstallInfo();
  bool CreateInstallInfo(int attemptsLeft);
  // At the end of a resume: a first launch that finds the keychain's install marker reports a
  // reinstall (51933); changed identifiers are reported (165409) and kept in the keychain.
  void CheckReinstall();

  // The session clock's elapsed seconds; 0 while it is not running.
  double SessionElapsed() const;
  void StartSessionClock();
  void StopSessionClock();

  // The data folder (ending with "/") and the application's data folder; those of the store's owner
  // for a manager built on a store.
  const std::string dataDirectory;
  const std::string resourceDirectory;

 private:
  // The store of the process's manager; none for a manager built on a store.
  std::unique_ptr<EventStore> ownedStore_;

 public:
  EventStore& store;

  std::atomic<std::uint32_t> sessionNumber{0};
  // Accumulated seconds in game (read without the lock by an update that finds it taken), and the
  // session clock's reading at the last update (under the store's game-time lock).
  std::atomic<double> gameTime{0};
  double lastElapsed = 0;
  // The session clock: set and stopped on the main thread, read by the storing worker's stamping.
  std::atomic<bool> sessionClockRunning{false};
  std::atomic<std::chrono::steady_clock::rep> sessionClockStart{0};
  std::atomic<std::uint32_t> lastUpdateTime{0};
  std::atomic<std::uint32_t> sessionTime{0};
  std::atomic<std::uint32_t> timeBetweenSessions{0};
  std::atomic<bool> resumed{false};
  std::atomic<bool> launched{false};
  // Set at a launch that found no session record; cleared at the end of the first resume.
  std::atomic<bool> firstLaunch{false};
  std::atomic<std::uint32_t> installTimestamp{0};
  std::atomic<std::uint32_t> installId{0};
  // Set at a resume that finds 4 MB or less free; value-list events are then refused.
  std::atomic<bool> notEnoughSpace{false};
  std::atomic<bool> freshInstall{false};
  std::atomic<bool> sessionTimeTaken{false};
  std::atomic<bool> gapTaken{false};
  std::atomic<bool> deviceRestarted{false};

  // The game's identity, which keys the token cipher, and the version every stored event carries.
  std::uint32_t gameId = 0;
  std::string gameVersion;
  // The device: its connection type for the stamping, its file system for the old markers file.
  std::weak_ptr<PlatformLayer> platform;
  std::weak_ptr<Nyra> onlineClient;
  // The link to the online client; none until the manager builds it.
  std::shared_ptr<NyraManager> nyraManager;
  // The connectivity probe; none until the manager makes it (then counted as not connected).
  std::shared_ptr<DNSClient> dnsClient;
  // The remote configuration, made by the launch; none before.
  std::shared_ptr<DomraConfigManager> remoteConfig;
  // The QA listening server, only with the TCP switch.
  std::shared_ptr<TCPServer> qaServer;
  // The session clock's reading at the last send trigger of the network tick.
  std::atomic<double> elapsedSinceResume{0};
  // Set at the end of a resume, cleared at a pause.
  std::atomic<bool> active{false};
  // Set while the tracking service asks for less; every tenth blocked send trigger clears it.
  std::atomic<bool> networkOverwhelmed{false};
  std::atomic<std::uint32_t> sendTriggerCount{0};
  // The free space of the documents' file system in MB (the system's unless a test sets it).
  std::function<std::uint64_t()> freeSpaceMB;
  std::uint32_t vgi = 0;
  std::string clientId;
  std::atomic<bool> launchPending{false};
  std::atomic<bool> previousSessionPaused{false};
  std::atomic<bool> previousSessionCrashed{false};
  boost::asio::io_context io;
  // The running number of stored events ("Token.bin").
  std::atomic<std::uint32_t> tokenNumber{0};
  // The session values at the last pause, stamped on events added while paused.
  std::atomic<double> pausedSessionTime{0};
  std::atomic<double> pausedGameTime{0};
  std::atomic<std::uint32_t> pausedSessionNumber{0};

 private:
  std::string ResumeMarkerPath() const;
  // Construction steps both forms share.
  void TakeFirstLaunch();
  static void RegisterPauseTypesOfTheManager();

  std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> workGuard_;
  std::vector<std::thread> workers_;
  mutable std::mutex serviceLock_;
  std::shared_ptr<const TrackingService> service_ = std::make_shared<const TrackingService>();
};

}  // namespace vtotv3
