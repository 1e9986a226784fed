#pragma once
// InGameBrowser: the web pages the game opens over itself (portal, customer care, terms). It keeps
// the language its pages are asked in.
#include "core/KivString.h"

class InGameBrowser {
 public:
  InGameBrowser();
  ~InGameBrowser();
  InGameBrowser(const InGameBrowser&) = delete;
  InGameBrowser& operator=(const InGameBrowser&) = delete;
  // The browser while it lives; null otherwise.
  static InGameBrowser* Instance();

  void SetGameLanguage(const kiv::String& code) { gameLanguage_ = code; }
  const kiv::String& GameLanguage() const { return gameLanguage_; }

 private:
  kiv::String gameLanguage_;
};
