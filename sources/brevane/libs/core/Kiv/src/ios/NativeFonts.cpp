/*
 * Finds an installed font by name among the files in the configured folders, copies out its tables
 * through FreeType and writes them into a newly laid out sfnt container. One walk over the files
 * serves both listing and lookup, and the visitor's answer decides whether it goes on. A face is
 * open only during its visit, so names and table bytes are copied before the visitor returns. The
 * export logs the installed fonts, then loads, builds and writes, and answers false when no tables
 * are found or the write fails.
 */
#include "ios/NativeFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "stream/AtomicFile.h"
#include "ios/PlatformQueries.h"

namespace ios {
namespace {

constexpr std::uint32_t kCffTag = 0x43464620;  // "CFF "

void PutBe32(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
}
void PutBe16(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 8);
  out[1] = static_cast<std::uint8_t>(v);
}
// The next multiple of 4, for instance 5 gives 8 and 8 stays 8.
std::uint64_t RoundUp4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

// One FreeType library for the export calls (main thread only).
class FreeTypeLibrary {
 public:
  FreeTypeLibrary() {
    // A null handle marks a failed start; the destructor and the callers of Get test for it.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FreeTypeLibrary() {
    if (library_) FT_Done_FreeType(library_);
  }
  FT_Library Get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

bool IsFontFile(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc";
}

std::string FullName(FT_Face face) {
  const std::string family = face->family_name ? face->family_name : "";
  const std::string style = face->style_name ? face->style_name : "";
  // Plain styles add nothing to the name: family "Sans" with style "Bold" gives "Sans Bold", with
  // "Regular" just "Sans".
  if (style.empty() || style == "Regular" || style == "Book" || style == "Roman" || style == "Normal") return family;
  return family + " " + style;
}

// Calls visit(face) for every face of every font file in the configured folders; stops when
// visit answers true. Answers whether some visit did.
template <class Visit>
bool ForEachInstalledFace(FT_Library library, Visit visit) {
  std::vector<std::filesystem::path> files;
  for (const std::string& folder : kiv::PlatformConfig::Instance().fontFolders) {
    std::error_code ec;
    // The error-code overloads make a missing or unreadable folder end its own walk without
    // throwing, and the next folder is still searched.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec) && IsFontFile(it->path())) files.push_back(it->path());
    }
  }
  // Directory order is unspecified; sorting by path makes the same face win each time when several
  // carry the wanted name.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // The number of faces is known only after opening one, so the count starts at 1 and is
    // corrected inside: a collection of three is visited at indexes 0, 1 and 2. A face that fails
    // to open ends this file only.
    FT_Long count = 1;
    for (FT_Long index = 0; index < count; ++index) {
      FT_Face face = nullptr;
      if (FT_New_Face(library, file.c_str(), index, &face) != 0) break;
      count = face->num_faces;
      const bool done = visit(face);
      FT_Done_Face(face);
      if (done) return true;
    }
  }
  return false;
}

}  // namespace

std::uint32_t SfntChecksum(const std::uint8_t* data, std::uint64_t length) {
  std::uint32_t sum = 0;
  for (std::uint64_t i = 0; i < length; i += 4) {
    std::uint32_t word = 0;
    // Bytes past the end count as zero: 00 00 00 01 02 is summed as 0x00000001 + 0x02000000 =
    // 0x02000001.
    for (std::uint64_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < length ? data[i + k] : 0u);
    sum += word;
  }
  return sum;
}

std::vector<std::uint8_t> BuildSfnt(const std::vector<SfntTable>& tables) {
  const std::uint64_t n = tables.size();
  // A 12-byte header and one 16-byte record per table come before the table data.
  std::uint64_t total = 12 + 16 * n;
  bool cff = false;
  for (const SfntTable& t : tables) {
    total += RoundUp4(t.data.size());
    cff = cff || t.tag == kCffTag;
  }
  std::vector<std::uint8_t> out(total, 0);
  // The search fields rest on the largest power of two not above the table count: 10 tables give
  // power 8, selector 3, search range 128 and a remainder of 160 - 128 = 32.
  std::uint16_t power = 1, selector = 0;
  while (n > 0 && std::uint64_t{power} * 2 <= n) {
    power = static_cast<std::uint16_t>(power * 2);
    ++selector;
  }
  const std::uint16_t searchRange = n > 0 ? static_cast<std::uint16_t>(16 * power) : 0;
  PutBe32(out.data(), cff ? 0x4F54544Fu /* "OTTO" */ : 0x00010000u);
  PutBe16(out.data() + 4, static_cast<std::uint16_t>(n));
  PutBe16(out.data() + 6, searchRange);
  PutBe16(out.data() + 8, n > 0 ? selector : 0);
  PutBe16(out.data() + 10, static_cast<std::uint16_t>(16 * n - searchRange));
  std::uint64_t offset = 12 + 16 * n;
  for (std::uint64_t i = 0; i < n; ++i) {
    const SfntTable& t = tables[i];
    std::uint8_t* record = out.data() + 12 + 16 * i;
    PutBe32(record, t.tag);
    PutBe32(record + 4, SfntChecksum(t.data.data(), t.data.size()));
    PutBe32(record + 8, static_cast<std::uint32_t>(offset));
    PutBe32(record + 12, static_cast<std::uint32_t>(t.data.size()));
    if (!t.data.empty()) std::copy(t.data.begin(), t.data.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
    // The record keeps the unpadded length while the offset advances by the padded one: with two
    // tables, a first one of 5 bytes starts at 44 and the second at 52.
    offset += RoundUp4(t.data.size());
  }
  return out;
}

void LogInstalledFonts() {
  FreeTypeLibrary ft;
  if (!ft.Get()) return;
  // Ordered containers give sorted output and list a font once even when several files hold it.
  std::map<std::string, std::set<std::string>> families;
  ForEachInstalledFace(ft.Get(), [&](FT_Face face) {
    const char* ps = FT_Get_Postscript_Name(face);
    families[face->family_name ? face->family_name : ""].insert(ps ? ps : FullName(face));
    return false;
  });
  for (const auto& [family, fonts] : families) {
    for (const std::string& font : fonts) NSLogText(("family: " + family + " font: " + font).c_str());
  }
}

bool LoadInstalledFontTables(const std::string& name, std::vector<SfntTable>& tables) {
  FreeTypeLibrary ft;
  if (!ft.Get() || name.empty()) return false;
  // Cleared before the search, so a name without a match leaves the list empty.
  tables.clear();
  return ForEachInstalledFace(ft.Get(), [&](FT_Face face) {
    const char* ps = FT_Get_Postscript_Name(face);
    // Either name is enough, but the comparison is exact, including case.
    if (!(ps && name == ps) && name != FullName(face)) return false;
    FT_ULong length = 0;
    FT_ULong tag = 0;
    for (FT_UInt i = 0; FT_Sfnt_Table_Info(face, i, &tag, &length) == 0; ++i) {
      SfntTable table;
      table.tag = static_cast<std::uint32_t>(tag);
      // A table that cannot be read counts as empty.
      FT_ULong size = 0;
      // With a null buffer and size 0, FreeType only reports the table's length; the second call
      // fills the buffer of that size.
      if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &size) == 0 && size > 0) {
        table.data.resize(size);
        if (FT_Load_Sfnt_Table(face, tag, 0, table.data.data(), &size) != 0) table.data.clear();
      }
      tables.push_back(std::move(table));
    }
    return true;
  });
}

bool ExportNativeFonts(const char* fontName, const char* outputFolder) {
  if (!fontName || !outputFolder) return false;
  LogInstalledFonts();
  std::vector<SfntTable> tables;
  // A matching face that lists no sfnt tables is treated like an unknown font, so no empty
  // container is written.
  if (!LoadInstalledFontTables(fontName, tables) || tables.empty()) {
    KIV_LOG(kiv::kLogWarning, "[Fonts] no installed font named '%s'", fontName);
    return false;
  }
  std::string file = fontName;
  // Only the file name is lower-cased; the lookup above used the name as given. "Sans-Bold" is
  // written as "sans-bold.nttf".
  std::transform(file.begin(), file.end(), file.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::vector<std::uint8_t> bytes = BuildSfnt(tables);
  return kiv::stream::WriteFileAtomically(std::string(outputFolder) + "/" + file + ".nttf", bytes.data(), bytes.size());
}

bool ExportNativeFont(const char* fontName, const char* outputFolder) {
  return ExportNativeFonts(fontName, outputFolder);
}

}  // namespace ios
