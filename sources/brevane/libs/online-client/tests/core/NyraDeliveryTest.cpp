// Completion and delivery of callbacks, with the test's main thread as the game thread running a
// simulated frame loop.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"

namespace {

using online_test::ClientTest;
using online_test::Events;
using online_test::JobTask;

// Sets just the code and the callback; any other field a test needs, such as userData, is set on
// the returned task.
NyraTask TaskOf(std::int32_t code, NyraCallback callback) {
  NyraTask task;
  task.opCode = code;
  task.callback = std::move(callback);
  return task;
}

TEST(NyraDeliveryTest, CompletionsArriveOnTheGameThreadInOrder) {
  const std::thread::id game = std::this_thread::get_id();
  std::vector<std::string> delivered;
  // Writes one delivery as "op text error", with the user data appended when there is some, so
  // 2002 with kUser reads "2002 B 0 user".
  auto record = [&](std::int32_t op, const std::string& text, std::int32_t error, void* data) {
    EXPECT_EQ(std::this_thread::get_id(), game);
    delivered.push_back(std::to_string(op) + " " + text + " " + std::to_string(error) +
                        (data ? " " + std::string(static_cast<const char*>(data)) : ""));
  };
  // Static, because the pointer is read at delivery, when the worker that stored it has already
  // ended.
  static const char kUser[] = "user";
  std::thread worker([&] {
    NyraTask b = TaskOf(2002, record);
    b.userData = const_cast<char*>(kUser);
    // Code 2002 completes before 2001, so the expected list can show order of completion and not
    // order of codes.
    Nyra::CompleteTask(b, "B", 0);
    Nyra::CompleteTask(TaskOf(2001, record), "A", 404);
    // This handle is gone once the worker ends, yet the callback must still read 2003 and 7 from
    // the request it is given.
    NyraRequest c;
    c.State().opCode = 2003;
    c.State().error = 7;
    c.SetCallback([&](NyraRequest& r) { record(r.State().opCode, "C", r.State().error, nullptr); }, nullptr, false);
    Nyra::CompleteRequest(c);
    // A task without a callback and a request without one are passed over.
    Nyra::CompleteTask(TaskOf(2004, {}), "", 0);
    NyraRequest silent;
    Nyra::CompleteRequest(silent);
  });
  // The join makes all five completions visible here before the queue is counted.
  worker.join();
  // The two completions without a callback count as pending too: five entries, three deliveries.
  EXPECT_EQ(Nyra::PendingCallbackCount(), 5u);
  EXPECT_TRUE(delivered.empty());
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(delivered, (std::vector<std::string>{"2002 B 0 user", "2001 A 404", "2003 C 7"}));
  EXPECT_EQ(Nyra::PendingCallbackCount(), 0u);
}

TEST(NyraDeliveryTest, SomeCompletionsCallBackOnTheCompletingThread) {
  // Each case uses one of the two callback forms and ignores the other; the lambdas capture
  // nothing, so they convert to this plain function pointer.
  struct Case {
    const char* name;
    void (*complete)(const NyraCallback& callback, NyraRequest::Callback request_callback);
  };
  const Case cases[] = {
      {"task 501", [](const NyraCallback& cb,
                      NyraRequest::Callback) { Nyra::CompleteTask(TaskOf(NyraOpCodes::kInitialize, cb), "", 0); }},
      {"request 501",
       [](const NyraCallback&, NyraRequest::Callback cb) {
         NyraRequest r;
         r.State().opCode = NyraOpCodes::kInitialize;
         r.SetCallback(std::move(cb), nullptr, false);
         Nyra::CompleteRequest(r);
       }},
      {"deliver-immediately request",
       [](const NyraCallback&, NyraRequest::Callback cb) {
         NyraRequest r;
         r.State().opCode = NyraOpCodes::kGetServerTime;
         r.SetCallback(std::move(cb), nullptr, true);
         Nyra::CompleteRequest(r);
       }},
  };
  for (const Case& c : cases) {
    // A default id stands for no thread, so a callback that never ran fails the comparisons below.
    std::thread::id calledOn;
    bool returned = false;
    std::thread completer([&] {
      c.complete([&](std::int32_t, const std::string&, std::int32_t, void*) { calledOn = std::this_thread::get_id(); },
                 [&](NyraRequest&) { calledOn = std::this_thread::get_id(); });
      // Already called when the completion returns.
      EXPECT_EQ(calledOn, std::this_thread::get_id()) << c.name;
      returned = true;
    });
    // Read before the join: afterwards the thread's id is the default one, which would equal
    // calledOn if nothing had been called.
    const std::thread::id completing = completer.get_id();
    completer.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(calledOn, completing) << c.name;
    // No delivery call is made in this test, so zero shows that the callback was not queued as
    // well.
    EXPECT_EQ(Nyra::PendingCallbackCount(), 0u) << c.name;
  }
}

TEST(NyraDeliveryTest, ACompletionDuringDeliveryWaitsForTheNextCall) {
  std::vector<std::string> delivered;
  NyraCallback later = [&](std::int32_t, const std::string& text, std::int32_t, void*) { delivered.push_back(text); };
  Nyra::CompleteTask(TaskOf(NyraOpCodes::kGetServerTime,
                            [&](std::int32_t, const std::string& text, std::int32_t, void*) {
                              // The nested completion is queued behind "second", and this delivery
                              // must not pick it up.
                              delivered.push_back(text);
                              Nyra::CompleteTask(TaskOf(NyraOpCodes::kGetServerTime, later), "during", 0);
                            }),
                     "first", 0);
  Nyra::CompleteTask(TaskOf(NyraOpCodes::kGetServerTime, later), "second", 0);
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(delivered, (std::vector<std::string>{"first", "second"}));
  // Just "during" is left, so a callback that keeps completing tasks cannot hold one delivery call
  // forever.
  EXPECT_EQ(Nyra::PendingCallbackCount(), 1u);
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(delivered, (std::vector<std::string>{"first", "second", "during"}));
}

TEST(NyraDeliveryTest, ARequestCancelledBeforeDeliveryReports606) {
  NyraRequest request;
  request.State().opCode = NyraOpCodes::kSetData;
  // Starts at success, so the code reported below can come only from the cancel.
  request.State().error = 0;
  std::int32_t reported = 0;
  request.SetCallback([&](NyraRequest& r) { reported = r.State().error; }, nullptr, false);
  Nyra::CompleteRequest(request);
  // Comes after the completion is queued: the callback is still called, and it sees the cancelled
  // state through the request it receives.
  request.Cancel();
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(reported, NyraResult::kCancelled);
}

class NyraDeliveryLoop : public ClientTest {};

TEST_F(NyraDeliveryLoop, JobsCompleteThroughTheFrameLoop) {
  const std::thread::id game = std::this_thread::get_id();
  constexpr int kJobs = 20;
  Events ran;
  std::vector<int> delivered;
  for (int i = 0; i < kJobs; ++i) {
    // The index is captured by value because the loop variable has changed by delivery; the rest
    // is captured by reference and outlives the frame loop.
    Manager().PushTask(JobTask([&] { ran.Add(); },
                               [&, i](std::int32_t op, const std::string&, std::int32_t error, void*) {
                                 EXPECT_EQ(std::this_thread::get_id(), game);
                                 EXPECT_EQ(op, NyraOpCodes::kJob);
                                 // A job that ran still reports this code, so it does not mean
                                 // that the work was skipped.
                                 EXPECT_EQ(error, NyraResult::kNoOperation);
                                 // Needs no lock, since the vector is touched on the game thread
                                 // alone.
                                 delivered.push_back(i);
                               }));
  }
  // Each frame: the client's worker pass, then the game's delivery.
  while (delivered.size() < static_cast<std::size_t>(kJobs)) {
    // The loop ends on the number of deliveries and not of frames, as the jobs finish at times the
    // test does not control.
    Manager().Update();
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(ran.Count(), kJobs);
  std::vector<int> sorted = delivered;
  // The order in which jobs complete is not checked; sorting leaves the rule that each index from
  // 0 to 19 arrived once.
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
}

}  // namespace
