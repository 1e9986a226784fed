#include "tracking/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/PlatformConfig.h"
#include "sdkutils/TimeText.h"
#include "tracking/WallClock.h"

namespace VTOTv3 {
namespace {

std::atomic<bool> logSwitch{false};

// The most bytes of an outside text that a log line shows.
constexpr std::size_t kMaxLoggedText = 4096;

// Keys whose string values are secrets wherever they show in a logged text.
constexpr const char* kSecretKeys[] = {"\"fat\"", "\"hbr_access_token\""};

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Masks the string value that follows each secret key in a JSON-like text.
std::string MaskSecrets(std::string text) {
  for (const char* key : kSecretKeys) {
    std::size_t from = 0;
    while ((from = text.find(key, from)) != std::string::npos) {
      std::size_t at = from + std::strlen(key);
      while (at < text.size() && IsJsonSpace(text[at])) ++at;
      if (at < text.size() && text[at] == ':') ++at;
      while (at < text.size() && IsJsonSpace(text[at])) ++at;
      if (at >= text.size() || text[at] != '"') {
        from = at;
        continue;
      }
      std::size_t end = at + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      end = std::min(end, text.size());
      const std::string masked = MaskSecret(std::string_view(text).substr(at + 1, end - at - 1));
      text.replace(at + 1, end - at - 1, masked);
      from = at + 1 + masked.size();
    }
  }
  return text;
}

void AppendToFile(const std::string& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

void SetLogSwitch(bool on) { logSwitch.store(on, std::memory_order_release); }

bool IsLogSwitchOn() { return logSwitch.load(std::memory_order_acquire); }

std::string QaLogPath() { return kiv::FolderText(kiv::PlatformConfig::Instance().documents) + kQaLogFileName; }

void Log(const std::string& message, int /*level*/) {
  if (!logSwitch.load(std::memory_order_acquire)) return;
  vtotv3::WallClock& clock = vtotv3::WallClock::Current();
  const auto seconds = static_cast<std::uint32_t>(clock.NowSeconds());
  const std::string utc = sdkutils::FormatTime64(clock.NowSeconds(), "%Y-%m-%d %H:%M:%S");
  std::string line = "[VTOTv3] LOG ## At: ";
  line += std::to_string(seconds);
  line += " # ";
  line += utc;
  line += " # ";
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  AppendToFile(QaLogPath(), line);
}

std::string MaskSecret(std::string_view secret) {
  std::string masked(secret.size() > 8 ? secret.substr(0, 4) : std::string_view());
  masked += "... (";
  masked += std::to_string(secret.size());
  masked += " characters)";
  return masked;
}

std::string LoggableText(std::string_view text) {
  const bool cut = text.size() > kMaxLoggedText;
  const std::string masked = MaskSecrets(std::string(cut ? text.substr(0, kMaxLoggedText) : text));
  std::string shown;
  shown.reserve(masked.size());
  for (const char c : masked) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  if (cut) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

void LogSecret(const std::string& message, std::string_view secret, int level) {
  if (!IsLogSwitchOn()) return;
  Log(message + MaskSecret(secret), level);
}

}  // namespace VTOTv3
