#include "testkit/PellEngine.h"

#include <utility>

namespace testkit {

FreshPellEngine::FreshPellEngine(const Options& options, pell::PellUnique<pell::DriverInterface> driver)
    : output_(options.capture) {
  pell::DestroyPellEngine();
  pell::PellEngine* engine = pell::GetPellEngine();
  if (driver) pell::GetPellEngineInternal()->SetDriver(std::move(driver));
  engine->SetStartsThreads(options.threads);
  if (options.initialize) engine->Initialize();
}

FreshPellEngine::~FreshPellEngine() { pell::DestroyPellEngine(); }

}  // namespace testkit
