#pragma once
// Fails the running test when a planted secret shows in what the program wrote down while the
// check lived: the engine's log, the HTTP layer's log and the debug record of every transfer (also
// of connections that keep none), and any text the test collects itself. A secret counts as shown
// in its own bytes and in its percent-encoded form. Plant distinctive texts: a secret of a few
// common letters would be found in ordinary words.
//
// One check at a time; the HTTP layer's log goes to the check instead of its usual sink meanwhile.
#include <string>
#include <vector>

#include "testkit/LogCapture.h"

namespace testkit {

class OnlineBackEnd;

class SecretsCheck {
 public:
  SecretsCheck();
  // The leaks found then are a failure of the running test.
  ~SecretsCheck();
  SecretsCheck(const SecretsCheck&) = delete;
  SecretsCheck& operator=(const SecretsCheck&) = delete;

  // An empty text is no secret.
  void Plant(const std::string& secret);
  // Every secret the back end holds or has handed out, read at each check (the back end must
  // outlive the check).
  void Watch(const OnlineBackEnd& backend);
  // A text written somewhere the check does not reach by itself (a log file of the test's own).
  void Collect(const std::string& text);

  // One line per secret and text it shows in.
  std::vector<std::string> Leaks();
  // The texts collected so far.
  std::vector<std::string> Texts();

 private:
  LogCapture log_;
  std::vector<std::string> planted_;
  std::vector<const OnlineBackEnd*> watched_;
  std::vector<std::string> collected_;
};

}  // namespace testkit
