#pragma once
// OnlineInitializer: the online start-up (initialisation, anonymous authorisation, the optional
// asset). Until the game's start-up runs it, only whether it has finished is kept: the server-time
// manager waits for that before it asks the server.
class OnlineInitializer {
 public:
  OnlineInitializer();
  ~OnlineInitializer();
  OnlineInitializer(const OnlineInitializer&) = delete;
  OnlineInitializer& operator=(const OnlineInitializer&) = delete;
  // The initializer while it lives; null otherwise.
  static OnlineInitializer* Instance();
  // True when an instance exists and its start-up finished, whatever the outcome.
  static bool IsFinished() {
    const OnlineInitializer* self = Instance();
    return self && self->finished;
  }

  bool finished = false;
};
