#pragma once
// The device specs: a table of named values describing the device (model, screen size in pixels,
// memory, ...). The remote game options own one provider, fill its table once at start and read
// it for the profile conditions; the rendering switches read the screen size and the model. Its
// readers ask for values by key and get an empty value for a key the table does not hold.
#include <cstdint>
#include <map>
#include <string>

// One device-spec value. Kind: 0 none, 1 bool, 2 integer, 3 real, 4 text.
struct SpecValue {
  enum Kind : std::int32_t { kNone = 0, kBool = 1, kInteger = 2, kReal = 3, kText = 4 };

  std::int32_t kind = kNone;
  bool flag = false;
  std::int32_t integer = 0;
  double real = 0.0;
  std::string text;

  // Kind 2: flag n != 0, integer n, real n, text n in decimal.
  static SpecValue FromInt(std::int32_t n);
  // Kind 4: the text; the numbers 0 and the flag false.
  static SpecValue FromText(const std::string& t);

  // Whether the value differs from the text: integers against atoi of it, reals against atof,
  // texts byte-wise; a bool differs from "false" while set and from "true" while clear; an empty
  // value differs from nothing.
  bool NotEquals(const std::string& t) const;
  // Texts only: whether the text occurs in the value (an empty text always does).
  bool Contains(const std::string& t) const;
};

// The provider of the device specs. The queries are virtual so that a platform's provider answers
// them; the table, the lookups and the condition grammar are shared.
class CDeviceSpecs {
 public:
  using SpecTable = std::map<std::string, SpecValue>;

  CDeviceSpecs() = default;
  CDeviceSpecs(const CDeviceSpecs&) = delete;
  CDeviceSpecs& operator=(const CDeviceSpecs&) = delete;
  virtual ~CDeviceSpecs() = default;

  virtual std::string GetManufacturer() = 0;
  virtual std::string GetModel() = 0;
  virtual std::int32_t GetCoreCount() = 0;
  // The CPU's highest clock in kHz; 0 when unknown.
  virtual std::int32_t GetCpuMaxFrequency() = 0;
  virtual std::string GetDeviceGpu() = 0;
  virtual std::int32_t GetGraphicsLevel() = 0;
  virtual std::string GetBuildDevice() = 0;
  virtual std::string GetBuildProduct() = 0;
  virtual std::string GetChipset() = 0;
  virtual std::string GetSoc() = 0;
  virtual std::string GetArchitecture() = 0;
  virtual std::string GetMicroArchitecture() = 0;
  virtual std::string GetFirmware() = 0;
  // The screen in pixels; 0 when there is none.
  virtual std::int32_t GetScreenWidth() = 0;
  virtual std::int32_t GetScreenHeight() = 0;
  // Physical memory in MiB.
  virtual std::int32_t GetTotalMemory() = 0;
  // Size of the file system of the user folder in MiB; -1 when it cannot be read.
  virtual std::int32_t GetTotalStorage() = 0;
  // The documents folder, without a closing "/".
  virtual std::string GetUserFolder() = 0;
  // Fills the table from the queries above, once at start: "CLIENT_ID" (the client identifier),
  // "FIRMWARE", "DEVICE_ID", "MANUF", "MODEL", "GPU", "CORES", "CPUFMAX", "BUILD_DEVICE",
  // "BUILD_PRODUCT", "CHIPSET", "SOC", "ARCHITECTURE", "MICRO_ARCHITECTURE",
  // "TOTAL_STORAGE_SIZE", "MEM_T", "W", "H", "USER_FOLDER", in this order; each replaces what the
  // table held under its key.
  virtual void FillSpecs(const std::string& clientId) = 0;

  // The renderer text of the current OpenGL context, or the unknown GPU's name when no context is
  // current or it gives none.
  static std::string GetGlRenderer();

  // A copy of the key's value, or an empty value (kind 0) when the table has no such key. Never
  // inserts.
  SpecValue GetEntry(const std::string& key) const;
  // Adds the value under the key or replaces the one there.
  void SetEntry(const std::string& key, const SpecValue& value);
  // One condition of a quality profile: a spec key, an operator ("<=", ">=", "<", ">", "!=", "=",
  // "!$" does not contain, "$$" contains) and a value, written without blanks. The first of these
  // operators (in that order) found anywhere in the text splits it at its first occurrence.
  // Integer and real specs compare as numbers (the value read with atoi or atof), text specs byte
  // by byte. An empty text, a text without operator and a key the table lacks are false, except
  // that "!$" holds for a missing key.
  bool EvaluateCondition(const std::string& condition) const;
  const SpecTable& Specs() const { return specs_; }

  // The name of a GPU the specs cannot tell (spelled so: profile files compare with it).
  static constexpr const char* kUnknownGpu = "Unkown GPU";

 private:
  SpecTable specs_;
};
