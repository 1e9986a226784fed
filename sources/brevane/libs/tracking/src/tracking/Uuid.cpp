/*
 * Hands out random texts and numbers from two separate process-wide sources, each built on first
 * use with its own engine and lock. Reseeding one leaves the other's sequence alone.
 */
#include "tracking/Uuid.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <mutex>
#include <random>

#include "sdkutils/Uuid.h"

namespace vtotv3 {
namespace {

// The engine's whole state comes from the system's entropy, through boost's own seeder.
boost::random::mt19937 SeededEngine() {
  boost::random::mt19937 engine;
  boost::uuids::detail::random_provider seeder;
  engine.seed(seeder);
  return engine;
}

struct UuidSource {
  std::mutex lock;
  boost::random::mt19937 engine = SeededEngine();
  // Boost's generator keeps a pointer to the engine rather than a copy, so Seed takes effect
  // through source.engine. The engine must be declared before it, to be seeded by the time it is
  // used.
  boost::uuids::basic_random_generator<boost::random::mt19937> generator{engine};
};

UuidSource& Uuids() {
  static UuidSource source;
  return source;
}

struct InstallIdSource {
  std::mutex lock;
  std::mt19937 engine{std::random_device{"/dev/urandom"}()};
  std::uniform_int_distribution<std::uint32_t> ids{1, 1000000};
};

InstallIdSource& InstallIds() {
  static InstallIdSource source;
  return source;
}

}  // namespace

std::string Uuid::Generate() {
  UuidSource& source = Uuids();
  std::lock_guard<std::mutex> hold(source.lock);
  return Generate([&source] { return boost::uuids::to_string(source.generator()); });
}

// Takes no lock itself; the overload above holds the source's lock across all the attempts. A draw
// that throws ends the loop at once.
std::string Uuid::Generate(const std::function<std::string()>& draw) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string text = draw();
    if (sdkutils::IsUuidText(text)) return text;
  }
  return kFailedText;
}

void Uuid::Seed(std::uint32_t seed) {
  UuidSource& source = Uuids();
  std::lock_guard<std::mutex> hold(source.lock);
  source.engine.seed(seed);
}

std::uint32_t Uuid::DrawInstallId() {
  InstallIdSource& source = InstallIds();
  std::lock_guard<std::mutex> hold(source.lock);
  return source.ids(source.engine);
}

void Uuid::SeedInstallIds(std::uint32_t seed) {
  InstallIdSource& source = InstallIds();
  std::lock_guard<std::mutex> hold(source.lock);
  source.engine.seed(seed);
  // Drops anything the distribution may have kept from earlier draws, so equal seeds give equal
  // ids.
  source.ids.reset();
}

}  // namespace vtotv3
