#pragma once
// The end of a test's online client.

namespace testkit {

// Delivers the client's pending completions until a new client can be made: a job thread may
// still hold the client let go and hand its teardown to the game thread. Call it once the test's
// own holders are reset (and its worker thread stopped).
void WaitForOnlineClientRelease();

}  // namespace testkit
