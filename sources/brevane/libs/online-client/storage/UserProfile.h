#pragma once
// The player's standard profile as the client last read it from the cloud-storage service for the
// credential "me", with the two small files that mirror the player's age and gender on the device
// ("userProfileA.txt", "userProfileG.txt" in the documents folder; both are personal data, written
// 0600 in a documents folder only the owner may enter).
//
// The profile is kept only as enciphered text (Base64 of XXTEA under the store key, over the JSON
// styled text), so every read deciphers and parses it again; the files hold the same text form of
// a one-member object. Every text read back counts as outside bytes: the decoders check sizes and
// answer -6 (does not decipher) or -24 (not JSON), never more.
//
// Operations with an operation code come in two forms: queued (the flag set) checks the same
// preconditions, queues a task and answers 0; the dispatcher later runs the immediate form on the
// profile worker and the completion carries its result. Writes filter what they send through the
// standard-profile template, which decides the members the client may write, and every write ends
// with a refresh, so after success the cached copy is the service's copy.
//
// Threads: the game thread calls GetInstance, Load, GetField and the queued forms; the immediate
// forms run on job threads. The flags and the account type are atomic; the texts are guarded by a
// lock held only while a text is copied; the age file is read and written under a lock of its own.
#include <json/value.h>

#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "online-client/core/NyraRequest.h"

class NyraContext;

class UserProfile {
 public:
  static constexpr const char* kAgeFileName = "userProfileA.txt";
  static constexpr const char* kGenderFileName = "userProfileG.txt";
  static constexpr std::uint32_t kMaxAge = 100;

  // The process-wide profile, created uninitialised on first use.
  static UserProfile* GetInstance();
  // The client the profile works with (its services, files and server time); each client installs
  // itself at its set-up. The profile outlives clients: without a live one it answers 811.
  static void SetClient(std::weak_ptr<NyraContext> client);
  // Cancels the profile's queued operations (every code from NyraOpCodes::kFirstProfileOp to
  // kLastProfileOp, completed with 606), waits for the running ones and destroys the instance; the
  // next GetInstance makes a fresh one. Nothing without an instance.
  static void Shutdown();

  // 0 at once when initialised; -21 when the online client is not initialised. Clears the cached
  // profile, builds the template, refreshes (creating {"total_playtime": 0} on the service when it
  // has no profile) and then starts the age bookkeeping: 0, or the first failure.
  std::int32_t Initialize(std::int32_t accountType, bool async, const NyraCallback& callback, void* userData);
  // Reads the profile from the service and caches it: 0; 811 without the client; -30 when the
  // service answered no profile; -8/-11 when it cannot be encoded; the service's code.
  std::int32_t Refresh(bool async, const NyraCallback& callback, void* userData);
  // The cached profile: 0, -28 when not initialised, or the decoding error. Holds the instance lock.
  std::int32_t Load(Json::Value& out);
  // A member of the cached profile (a null member counts as present): 0; -28; the decoding error;
  // -27 when the profile is not an object or has no such member.
  std::int32_t GetField(const std::string& name, Json::Value& out);
  // Reduces an object to the members the client may write: names beginning with "_" pass; others
  // only when the template has them and the value converts to the template member's type. A
  // template that does not decode leaves the fields as they are.
  void FilterByTemplate(Json::Value& fields);

  // The text form: the styled JSON text, enciphered and Base64-encoded. -8 when it cannot be
  // enciphered (a text shorter than 8 bytes), -11 when it cannot be encoded; out is empty then.
  static std::int32_t EncryptToText(const Json::Value& value, std::string& out);
  // The reverse: -6 when the text does not decode to whole cipher words or does not decipher; -24
  // when the deciphered bytes are not one JSON document.
  static std::int32_t DecryptFromText(std::string_view text, Json::Value& out);
  // Leaves the named documents file empty.
  void ClearFile(const std::string& name);

  // Writes (each -28 when not initialised, in both forms; 811 once the client is gone).
  // Replaces the profile, or with a selector its member, with the cached copy overlaid by the
  // template's members of the new profile.
  std::int32_t SetProfile(const Json::Value& newProfile, bool async, const NyraCallback& callback, void* userData,
                          std::int32_t visibility, const std::string& selector);
  // Merges the filtered fields into the profile (operation "merge").
  std::int32_t UpdateProfile(const Json::Value& fields, bool async, const NyraCallback& callback, void* userData,
                             std::int32_t visibility, const std::string& selector);
  // Writes the first member (by name) of the object: -29 without a member, -31 when the template
  // refuses it. The queued form runs with visibility 4.
  std::int32_t SetProfileField(const Json::Value& field, std::int32_t visibility, bool async,
                               const NyraCallback& callback, void* userData);
  // Replaces the service's copy by the cached one without its "_" members. A cached text that does
  // not decode to an object gives its decoding error (-24 for a value that is not an object) and
  // the service's copy is left alone.
  std::int32_t SyncWithServer(bool async, const NyraCallback& callback, void* userData);
  // Empties both files, deletes the service's copy and refreshes (which creates the minimal one).
  std::int32_t Delete(bool async, const NyraCallback& callback, void* userData);

  // Age and gender.
  // -28; -132 above 100. Ages below 13 are kept as 0. The age file is written first, in both forms;
  // then the birthdate (server time less the age in years of 365.25 days, less one day) is written.
  std::int32_t SetAge(std::uint32_t age, bool async, const NyraCallback& callback, void* userData);
  // -28. 0 changes nothing; 1 "declined", 2 "male", 3 "female", other codes a null gender (the
  // file then holds the empty text). The file is written only after the service took the value.
  std::int32_t SetGender(std::int32_t& gender, bool async, const NyraCallback& callback, void* userData);
  // Recomputes the age from the profile and writes it to the age file.
  std::int32_t RefreshAge(bool async, const NyraCallback& callback, void* userData);
  // From the profile's birthdate (falling back to the age file) or from the file alone: 0; -131
  // when the computed age is above 100 (age 0); the file's codes.
  std::int32_t GetAge(std::uint32_t& age, bool fromProfile);
  // The profile's "birthdate" text: 0, or -27 (not initialised, not decodable, missing, not text).
  std::int32_t GetBirthdate(std::string& out);
  // Whole years from the birthdate's year, month and day to the server's date: 0; -131 when the
  // text cannot be read or lies ahead; 811; the server time's code.
  std::int32_t ComputeAgeFromBirthdate(const std::string& birthdate, std::uint32_t& age);
  // The age file: 0; -133 when it cannot be opened; the decoding error; -130 when the age is
  // missing, of the wrong type or outside 0 to 100.
  std::int32_t LoadAgeFile(std::uint32_t& age);
  // Writes {"age": age}: 0; -16 when the file cannot be opened; the encoding error.
  std::int32_t SaveAgeFile(std::uint32_t age);
  // The age file's first word read as LoadAgeFile does.
  static std::int32_t ReadAgeText(std::string_view word, std::uint32_t& age);

  // The account type of every service call; 20 until initialised.
  std::atomic<std::int32_t> accountType{20};
  std::atomic<bool> initialized{false};
  // Set by every refresh that received a profile; the game reads and clears it.
  std::atomic<bool> fresh{false};

 private:
  UserProfile() = default;
  ~UserProfile() = default;
  UserProfile(const UserProfile&) = delete;
  UserProfile& operator=(const UserProfile&) = delete;

  std::int32_t Queue(std::int32_t opCode, Json::Value params, const NyraCallback& callback, void* userData);
  void InitAge();
  void WaitForPendingOps();
  std::string ProfileText();
  std::string TemplateText();
  void SetProfileText(std::string text);
  // Writes the text as the whole named documents file; false when it cannot be opened.
  static bool WriteFileText(const std::string& name, const std::string& text);

  // Guards profileText and templateText; held only to copy or replace them.
  std::mutex dataLock_;
  std::string profileText_;
  std::string templateText_;
  // Guards reads and writes of the age file.
  std::mutex ageFileLock_;
};
