#pragma once
// The process-wide owner of the current locale, its text table, its locale formats and the
// locale-changed signal. Start-up creates it once; switching the language is one call:
//
//   LocalizationManager::Instance()->SetLocale(Locale::Parse("pt-BR"), true, false);
//
// which reloads the texts (pt_br.texts, else pt.texts), selects the formats (pt with region br,
// else pt) and tells the listeners.
//
// Used from the main thread. Listeners may connect and disconnect while the signal is emitting.
#include <functional>
#include <memory>

#include "core/Signal.h"
#include "text/Locale.h"
#include "text/TextFormats.h"
#include "text/TextTable.h"

namespace kiv {

class LocalizationManager {
 public:
  using Slot = std::function<void(const Locale&)>;
  enum class Position { kAtBack, kAtFront };

  // Registers the new manager as the process-wide instance; creates the text table (which reads
  // "frenchfix.json") and then the formats ("capitalization.json", "noaccent.json", "langs.json").
  LocalizationManager();
  // Destroys the table, the formats and the signal (disconnecting every listener), and clears the
  // registration.
  virtual ~LocalizationManager();
  LocalizationManager(const LocalizationManager&) = delete;
  LocalizationManager& operator=(const LocalizationManager&) = delete;

  // The registered manager, or null when none exists.
  static LocalizationManager* Instance();

  // Switches the locale. Switching to the current locale without force only answers whether a
  // locale is set. Otherwise the table is cleared (overrides included), the locale stored as
  // given, the texts loaded when asked (the locale's file, else the language's file) and the
  // format record selected; when both worked, the listeners are told and the answer is true.
  bool SetLocale(const Locale& locale, bool loadTexts, bool force);

  // Connects a listener of the locale-changed signal; at the front it runs before the listeners
  // connected earlier.
  ScopedConnection Connect(Slot slot, Position position = Position::kAtBack);

  const Locale& CurrentLocale() const { return current_; }
  TextTable& Table() { return *table_; }
  const TextTable& Table() const { return *table_; }
  TextFormats& Formats() { return *formats_; }
  const TextFormats& Formats() const { return *formats_; }

 private:
  Locale current_ = kUnsetLocale;
  std::unique_ptr<TextTable> table_;
  std::unique_ptr<TextFormats> formats_;
  std::unique_ptr<Signal<const Locale&>> changed_;
};

}  // namespace kiv
