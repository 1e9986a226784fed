#pragma once
// The host's platform configuration: folders and switches filled once at start-up by the host
// (from its defaults and command line). No library reads environment variables; they read this.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

// Stack of the online side's threads: 128 KiB, their loops are shallow. The sanitized builds'
// instrumentation (and libcurl and OpenSSL under it) needs a far deeper one.
inline constexpr std::size_t kOnlineThreadStackSize =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    std::size_t{2} << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    std::size_t{2} << 20;
#else
    131072;
#endif
#else
    131072;
#endif

struct PlatformConfig {
  std::string applicationRoot;  // read-only data of the application
  std::string documents;        // save games and user files
  std::string caches;           // files that can be made again
  std::string preferences;      // user defaults
  std::string keychain;         // secret items, one 0600 file each (while no Secret Service keeps them)
  // The keychain store keeps its items in the desktop's keychain through the Secret Service when
  // one runs (the host sets this; tests keep the files unless they start a service of their own).
  bool keychainSecretService = false;
  std::vector<std::string> fontFolders;
  bool editorLink = false;
  // The screens take their notched-phone layouts ("_iphonex" widgets) when set.
  bool notchedPhone = false;
  std::string editorBindAddress = "127.0.0.1";
  // The level editor's machine the editor link connects to ("host:port"; empty: none).
  std::string editorHost;
  // Largest message payload the editor link accepts from a peer (also caps a fetched file's size).
  std::uint32_t editorMaxMessageSize = 64u << 20;
  // Longest pattern, in bytes, that level scripts may hand to the string pattern functions: Lua's
  // matcher recurses once per pattern item, so a longer one could exhaust the stack.
  std::uint32_t scriptPatternMaxSize = 10000;
  // The scene's live parameter server: the port it listens on for the level editor, and the
  // editor's port that a query to a named host connects to.
  int paramServerPort = 7940;
  int paramQueryPort = 6511;
  // The tracking SDK's QA listening server (on only while its QA switch is): the address and port it
  // binds (0: a free port, as tests take), the most clients it keeps, and the most mirrored bytes
  // one client may leave unread before it is dropped.
  std::string qaBindAddress = "127.0.0.1";
  int qaPort = 7946;
  std::uint32_t qaMaxSessions = 8;
  std::uint64_t qaSessionByteCap = 8u << 20;
  // The remote game options' debug mode: the address and port its realtime debug server binds (0:
  // a free port, as tests take), the options service's host and port that device reports are
  // posted to, and the time-out of a post's connect, send and answer.
  std::string gameOptionsDebugBindAddress = "127.0.0.1";
  int gameOptionsDebugPort = 7951;
  std::string gameOptionsServiceHost = "localhost";
  int gameOptionsServicePort = 80;
  std::uint32_t gameOptionsPostTimeoutMs = 5000;
  // Network interface whose IPv4 address is reported as the local address, and whose hardware
  // address identifies the device to the online services; empty: the first interface that is not
  // loopback.
  std::string networkInterface;
  // The application's name and version as the host gives them (the HTTP layer's User-Agent begins
  // with them); empty when the host does not know them.
  std::string applicationName;
  std::string applicationVersion;
  // Stack size of every thread the online side starts (the HTTP layer's update thread and workers,
  // the online client's threads).
  std::size_t onlineThreadStackSize = kOnlineThreadStackSize;
  // The user's locale as the host reads it: the ISO country code ("FR") and the language code
  // ("fr"); empty when the host does not know them.
  std::string localeCountry;
  std::string localeLanguage;
  // The GL renderer's name as the host read it before the game started (the device facts are read
  // before the display's context exists); empty when the host could not tell.
  std::string glRenderer;
  // Host ("name" or "name:port") of the data-centre service, which also answers the service
  // locator's configuration; the online client reaches it over HTTPS.
  // Empty by default: there is no maker's back end for this platform, so the game runs offline
  // unless the host names one (--online-host); without a host the online client sends nothing.
  std::string onlineDatacenterHost;
  // Certificate authorities the online services' TLS peers are checked against (a PEM file);
  // empty: the system's store.
  std::string onlineCaCertificatePath;
  // Pause of the online client's worker loop after each pass, in milliseconds.
  std::int32_t onlineLoopPeriodMs = 100;
  // Limits of every online service request but event streams, on the online side's clock: one
  // that moves fewer than online_low_speed_bytes bytes a second on average over
  // online_low_speed_seconds, or still runs online_request_deadline_seconds after its start, fails
  // as timed out (0 switches a limit off).
  std::uint32_t onlineLowSpeedBytes = 1;
  std::uint32_t onlineLowSpeedSeconds = 60;
  std::uint32_t onlineRequestDeadlineSeconds = 900;
  // The most bytes one answer of the online services may hold: JSON answers, a cloud save object
  // (the Base64 text of a save of at most 20 MiB) and a downloaded asset. A longer answer fails.
  std::uint64_t online_max_answer_bytes = std::uint64_t{4} << 20;
  std::uint64_t online_max_save_object_bytes = std::uint64_t{28} << 20;
  std::uint64_t online_max_asset_bytes = std::uint64_t{64} << 20;
  // Credential texts ("type:user") of the back end's system senders, whose messages may carry
  // instructions to the client (a data-centre change); empty: nothing is trusted until the host
  // names a sender.
  std::vector<std::string> onlineTrustedMessageSenders;
  // Revive prices in rings (the first revive of a level, the second, …; later ones keep the last),
  // used while the online game configuration has given none.
  std::vector<std::int32_t> defaultRevivePricesInRings = {100, 200, 400};

  // Device facts that a desktop has no source for, as the online side reports them: the
  // user-interface idiom (-1 unspecified, 0 phone, 1 tablet, 2 television) and whether the user
  // allows ad tracking (the advertising identifier is never sent while this is false).
  std::int32_t deviceIdiom = -1;
  bool advertisingTrackingEnabled = false;
  // The answer the tracking-authorisation request completes with (the system's status: 0 not
  // determined, 1 restricted, 2 denied, 3 authorised); a desktop shows no prompt.
  std::int32_t trackingAuthorizationStatus = 0;
  // The device model identifier reported in place of the machine's (empty: uname's machine).
  std::string deviceModelOverride;
  // Where the device's location comes from: "disabled" (location services off) or "fixed" (the
  // four values below, reported once authorised). Nothing else locates the computer.
  std::string locationMode = "disabled";
  double fixedLatitude = 0;     // degrees
  double fixedLongitude = 0;    // degrees
  double fixedAltitude = 0;     // metres
  double fixedAccuracy = 1000;  // metres
  // Whether the user allows notifications (the online side asks; nothing is shown on a desktop).
  bool notificationsAllowed = false;
  // The largest community events store read back (bytes); a larger file is refused with a log line.
  std::int64_t socialEventsStoreCapBytes = 8 * 1024 * 1024;
  // The longest a thread waits for the main thread to run work it handed over (starting or
  // stopping the location source); then it goes on with a log line.
  std::uint32_t mainThreadWaitMs = 2000;

  // Hosts whose https survey pages in web pop-ups get the player's access token; every other
  // page gets a placeholder in its place. Empty: no page gets it.
  std::vector<std::string> popUpSurveyTokenHosts;

  // The promotion server: its base address, ending in "/" (the portal page, the redirect query and
  // the game-information report live under it; https, or plain http only to a loopback host, else
  // nothing is sent), the page-load and send time-outs, the schemes besides http(s) that addresses
  // handed out by its pages may open in the user's browser, and the longest address a page or an
  // answer may hand out (bytes; a longer one is refused with a log line).
  std::string promotionBaseUrl = "https://portal.vantorel.com/";
  std::uint32_t promotionPageTimeoutMs = 15000;
  std::uint32_t promotionSendTimeoutMs = 15000;
  std::vector<std::string> webOpenSchemes;
  // Address prefixes of the stores' web pages: portal links under them open in the user's browser.
  std::vector<std::string> promotionStorePrefixes = {"https://store.vantorel.com/", "https://apps.vantorel.com/",
                                                     "https://play.vantorel.com/"};
  std::uint32_t webAddressMaxBytes = 8192;

  // The application's bundle identifier (the keychain's application scope and the service of its
  // items) and the developer team identifier of the signing configuration (the first part of the
  // access group the maker's games share).
  std::string bundleIdentifier = "com.vantorel.brevane";
  std::string keychainTeamIdentifier = "BRVNTEAM01";

  // Built-in keys. Stored files depend on these values, so they never change; they are never
  // logged or shown.
  // XXTEA key of the online client's stored configurations, user profile and user identity.
  std::array<std::uint32_t, 4> onlineStoreKey = {0x286bdb25u, 0xb4597188u, 0xee63893cu, 0x5bf24607u};
  // UUID-form text from which the key of the stored global device id is built.
  std::string onlineGlobalIdKeyText = "53d46104-29c0-4207-bd2a-ede7e3a58732";
  // UUID-form text from which the key of the online client's asset cache e-tag files is built.
  std::string onlineAssetEtagKeyText = "a0a4e7a1-fa2b-4484-904d-687557c56af6";
  // XTEA key text of the game's settings files ("settings", "debugSettings"): 41 characters,
  // lower-case words, a blank and an exclamation mark.
  std::string settingsKey = "quiet rivers carry old stones past mill !";
  // XTEA key text of the game's enciphered XML documents (stored as "<name>.xtea" in the data's
  // "xml" folder): the game design, shop, level and rewards databases are written with it.
  std::string xmlVariantKey = "amber lanterns guide late ferries home !";
  // DES key text of the CRM manager's action file ("CRMActionData.dat"): 8 ASCII characters.
  std::string crmActionDataKey = "Lk4#vQ9r";

  // The consent service's API key (36 characters in UUID form, the game's own).
  std::string consentApiKey = "6b0e3813-4d4f-4601-b5dd-aa4f2e780f36";

  // DES key text of the promotion server's query strings (8 ASCII characters, the server's own).
  std::string promotionQueryKey = "r7Kp2xWq";

  // XXTEA key of the community events' local store ("EventConfig" in the documents folder).
  std::array<std::uint32_t, 4> socialEventsStoreKey = {0x5e2a91c7u, 0x0b4d6f13u, 0xc8e37a52u, 0x7196d0beu};

  // XTEA key text of the game tracking manager's record "tracking".
  std::string trackingRecordKey = "amber_clock";

  // Constants of the rule that derives the tracking SDK's token key from the game id: four word
  // offsets and the multiplier of the second word.
  std::array<std::uint32_t, 4> trackingTokenKeyOffsets = {0x6d2b79f5u, 0x1b873593u, 0x94d049bbu, 0x3c6ef372u};
  std::uint32_t trackingTokenKeyMultiplier = 0x2545f491u;

  // The compliance library's built-in values: the XXTEA key of its enciphered configuration cache
  // and user record (16 bytes), the file name of that cache (14 characters), the key its user
  // record is stored under (19 characters) and the secret its commerce requests are signed with
  // (11 characters).
  std::array<std::uint8_t, 16> legalCacheKey = {0x3f, 0xa1, 0x6c, 0x02, 0xd9, 0x47, 0xbe, 0x18,
                                                0x75, 0xe3, 0x0a, 0x9c, 0x51, 0x2d, 0xf6, 0x88};
  std::string legalCacheFileName = "lgcfgcache.dat";
  std::string legalUserRecordKey = "legal_user_record_1";
  std::string legalSigningSecret = "Tq7#mW2!pZx";
  // The largest file the compliance library's storage reads back (bytes); a larger one is refused
  // with a log line, as a damaged one.
  std::uint64_t legalFileMaxBytes = std::uint64_t{1} << 20;
  // The largest answer the compliance library takes from the commerce server (bytes); a longer one
  // fails its request, with a log line.
  std::uint64_t legalMaxAnswerBytes = std::uint64_t{256} << 10;
  // The longest the game waits on its main thread for the compliance library's first restriction
  // answer (milliseconds); then the check counts as failed, with a log line.
  std::uint32_t legalResultWaitMs = 10000;

  // The process-wide configuration. Tests may write it directly.
  static PlatformConfig& Instance();
};

// A configured folder followed by exactly one '/'; an unconfigured (empty) folder is the current
// directory, with a log line.
std::string FolderText(const std::string& folder);

}  // namespace kiv
