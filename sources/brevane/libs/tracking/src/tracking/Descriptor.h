#pragma once
// The events descriptor: the game's JSON text that lists every event type it may send,
// {"events":{"51856":{...},"51885":{...}}}, each entry an object keyed by the type in decimal.
// The store consults an entry's "prio" and "batch_size" for the queue of an event, and the
// batching reads its "params" (with "k", "batching" and "encrypt").
#include <string_view>

namespace vtotv3 {

class EventStore;

class Descriptor {
 public:
  // Parses the text into the store's descriptor and indexes its "events" by type; a null entry is
  // left out, and a type listed twice keeps its later entry. False, with an empty index, when the
  // text is not a JSON object, has no "events", or its "events" is not an object. Runs once, before
  // events are added.
  static bool Load(EventStore& store, std::string_view text);
};

}  // namespace vtotv3
