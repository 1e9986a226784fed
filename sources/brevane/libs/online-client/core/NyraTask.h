#pragma once
// The record of one queued call of the explicit-argument form: the public call fills it with its
// operation code, its arguments by name and pointers to the caller's destinations, and queues it
// with ThreadManager::PushTask; the dispatcher reads it back on a job thread and completion hands
// its callback the result. The caller keeps every object the task points to alive until the
// callback has run.
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraRequest.h"

struct NyraTask {
  void* userData = nullptr;
  NyraCallback callback;  // may be empty
  std::int32_t opCode = 0;
  // The call's arguments by name (null until the first one is stored).
  Json::Value params;
  // Set only for code 10000: the work the job runs.
  std::function<void()> job;
  // The caller's list to which the answer's values are appended, or null.
  std::vector<NyraResponse>* resultList = nullptr;
  // The caller's further query fields (name to value), or null.
  std::map<std::string, std::string>* extraFields = nullptr;
  // Caller-owned objects of the operation: output destinations or inputs, as each operation says.
  void* slot1 = nullptr;
  void* slot2 = nullptr;
  // An object the queuing call made for the operation and a slot points to (the result consumer
  // of the config store's calls): the task owns it, so it goes with the task also when the task is
  // cancelled before it runs.
  std::shared_ptr<void> slotObject;
};
