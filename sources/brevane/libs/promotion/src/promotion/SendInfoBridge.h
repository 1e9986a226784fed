#pragma once
// SendInfoBridge: sends the game-information report (language, version, game code, whether the
// game came back to the foreground, numeric game code, portal address) to the promotion server.
// A SendInfo sends the report; a test may install a sender that takes it instead.
#include <cstdint>
#include <functional>
#include <string>

#include "core/KivString.h"

struct GameInfoReport {
  std::string language;
  std::string version;
  std::string gameCode;
  bool resumed = false;
  std::int32_t gameNumber = 0;
  std::string baseUrl;
};

class SendInfoBridge {
 public:
  using Sender = std::function<void(const GameInfoReport&)>;

  static void SendGameInfo(const kiv::String& language, const std::string& version, const std::string& gameCode,
                           bool resumed, std::int32_t gameNumber, const std::string& baseUrl);
  // Installs the sender that takes the reports in place of SendInfo (null: none).
  static void SetSender(Sender sender);
};
