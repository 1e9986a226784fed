#pragma once
// The pop-up package server: the download queue of the web pop-ups library. Each wanted pop-up id
// is queued once (first in, first out); requests made while a pop-up is on screen wait in the
// deferred list until it closes; a package folder no longer wanted is deleted through the view.
//
// Nothing starts the server in the program (where its packages would come from is not settled), so
// it refuses every request; tests start it through StartForTesting. Thread-safe: AddDownload may
// run on an online worker while RetryDeferred runs on the main thread; one lock guards the queue
// and the deferred list, and no call into the library is made under it.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PopUpsLib;
class PopUpsView;

// One queued request.
struct PopUpsDownload {
  std::int32_t state = 0;
  bool taken = false;  // only entries not taken count when duplicates are looked for
  std::int32_t hash = 0;
  std::string popupId;
  std::string source;
};

class PopUpsServer {
 public:
  // How often a worker would refresh the packages it holds.
  static constexpr std::uint32_t kRefreshPeriodSeconds = 259200;

  PopUpsServer() = default;
  virtual ~PopUpsServer();
  PopUpsServer(const PopUpsServer&) = delete;
  PopUpsServer& operator=(const PopUpsServer&) = delete;

  // The djb2 hash (h = h * 33 + c from 5381, each byte as a signed 8-bit value, up to the first
  // NUL byte, wrapping in 32 bits).
  static std::int32_t Hash(const std::string& id);
  // Whether the id names one package folder: not empty, not "." or "..", without "/", "\" or NUL.
  static bool IsPlainId(const std::string& id);

  // Tests only: the library and the view that deletes folders; the server takes requests from then on.
  void StartForTesting(std::weak_ptr<PopUpsLib> library, std::weak_ptr<PopUpsView> assets);

  // True when the id was queued. Refused: not started, an id that is not one plain folder name,
  // an id already queued, the library gone; deferred (and false) while a pop-up is shown.
  bool AddDownload(const std::string& id);
  // Queues every deferred id again, in order, and empties the list.
  void RetryDeferred();
  // Deletes the id's package folder through the view, unless it is the pop-up on screen.
  void RemoveAsset(const std::string& id);
  // Stops the worker (none runs yet) and discards the queue.
  void Stop();

  // Copies for the tests and diagnostics.
  std::vector<std::string> QueuedIds();
  std::vector<std::string> DeferredIds();
  bool HasWork();

 private:
  std::weak_ptr<PopUpsLib> library_;
  bool initialised_ = false;
  bool running_ = true;
  bool hasWork_ = false;
  std::vector<std::string> deferred_;
  std::deque<std::unique_ptr<PopUpsDownload>> queue_;
  std::mutex lock_;
  std::weak_ptr<PopUpsView> assets_;
};
