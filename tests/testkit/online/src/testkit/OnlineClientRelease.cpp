/*
 * Alternates delivering callbacks with trying to create a throwaway client, yielding after each
 * null result until one is made.
 */
#include "testkit/OnlineClientRelease.h"

#include <memory>
#include <thread>

#include "online-client/core/Nyra.h"

namespace testkit {

void WaitForOnlineClientRelease() {
  for (;;) {
    Nyra::DispatchPendingCallbacks();
    if (std::shared_ptr<Nyra> probe = Nyra::CreateInstance("probe", {})) break;
    std::this_thread::yield();
  }
}

}  // namespace testkit
