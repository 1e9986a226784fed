#pragma once
// The store catalogue: one per process, fed with the "offline_store" section of the game
// configuration. The first load that succeeds (Initialize) makes it initialised for good; later
// configurations reload it (Refresh). Loads may come from the online client's worker thread and
// from the game thread; a lock serialises them.
//
// For now a load checks only that the section is a JSON object; the items, prices and promotion
// it holds come with the catalogue itself.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class Nyra;

class OfflineStore {
 public:
  // The answer of the config store's consumers once the catalogue is gone.
  static constexpr std::int32_t kNoCatalogue = -47;

  // Makes the process-wide catalogue, or an empty pointer while one made earlier is alive. When
  // the client is alive its config store gets the catalogue's two consumers: the initialisation
  // one (Initialize) and the refresh one (Refresh).
  static std::shared_ptr<OfflineStore> Create(std::weak_ptr<Nyra> client);
  // The live catalogue, empty when there is none.
  static std::shared_ptr<OfflineStore> GetInstance();

  ~OfflineStore();
  OfflineStore(const OfflineStore&) = delete;
  OfflineStore& operator=(const OfflineStore&) = delete;

  // The first load: 0; -2 when already initialised; -4 when the text is not a JSON object.
  std::int32_t Initialize(const std::string& text);
  // A later load: 0; -1 while not initialised; -4 when the text is not a JSON object.
  std::int32_t Refresh(const std::string& text);
  // False while a load runs (never waits), else whether the catalogue is initialised.
  bool IsReady();

 private:
  explicit OfflineStore(std::weak_ptr<Nyra> client);
  // Reads a section, under the lock: 0 or -4.
  std::int32_t Load(const std::string& text);

  bool initialised_ = false;
  std::mutex lock_;
  std::weak_ptr<Nyra> client_;
};
