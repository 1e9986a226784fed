#pragma once
// ProfileAccess: what the cloud auto-save may do with the running profile. The profile manager
// gives it to the auto-save (ProfileCloudSaver) when it loads the profile and takes it back when it
// goes. Main thread only.
#include <cstdint>

#include "core/KivString.h"

class RecordDB;

class ProfileAccess {
 public:
  virtual ~ProfileAccess() = default;
  // Loads a stored profile record into the running profile; true when it was loaded. A record
  // without the marker, or of a version newer than this game reads, changes nothing. On success the
  // local settings are reset and the progress is saved to the cloud ("RemoteSaveLoad").
  virtual bool LoadFromRecord(RecordDB& record) = 0;
  // Writes the running profile into the record database.
  virtual void SaveToRecord(RecordDB& record) = 0;
  // The profile's cloud-save date (seconds since 1970), kept under "CloudSave".
  virtual void SetCloudSaveDate(std::int64_t seconds) = 0;
  virtual std::int64_t GetCloudSaveDate() const = 0;
  // Records (or, with an empty reason and false, clears) a cloud save that has not reached the
  // cloud yet, and writes the local settings.
  virtual void SetPendingCloudSave(bool pending, const kiv::String& reason) = 0;
};

// The cloud auto-save as the profile sees it; the auto-save registers itself while it lives.
class ProfileCloudSaver {
 public:
  virtual ~ProfileCloudSaver() = default;
  // The registered saver, or null.
  static ProfileCloudSaver* Instance();
  static void Register(ProfileCloudSaver* saver);
  // Clears the registration when it is this saver.
  static void Unregister(ProfileCloudSaver* saver);

  // Uploads the running profile (a progress save with the cloud flag).
  virtual void Upload(const kiv::String& reason, bool forced) = 0;
  // Makes the next frame upload with the reason (a pending cloud save found at load).
  virtual void RequestUpload(const kiv::String& reason) = 0;
  // The profile manager's interface, or null when it goes.
  virtual void SetProfileAccess(ProfileAccess* access) = 0;
  // The profile's cloud-save date: the next daily upload (seconds since 1970).
  virtual void SetNextUploadDate(std::int64_t seconds) = 0;
  // Deletes every cloud save (the profile reset with cloud deletion).
  virtual void DeleteCloudSaves() = 0;
};
