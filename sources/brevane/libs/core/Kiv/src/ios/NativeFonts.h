#pragma once
// Export of an installed system font as an sfnt file (".nttf") that the text renderer reads: the
// font's tables, as the font reports them, rebuilt into a fresh TrueType/OpenType container.
// Installed fonts are the faces FreeType opens in the configured font folders.
#include <cstdint>
#include <string>
#include <vector>

namespace ios {

struct SfntTable {
  std::uint32_t tag = 0;  // four characters, first one in the high byte
  std::vector<std::uint8_t> data;
};

// 32-bit wrapping sum of big-endian words over the length rounded up to 4 (zero-padded).
std::uint32_t SfntChecksum(const std::uint8_t* data, std::uint64_t length);
// The container: header, one record per table in the given order, each table on a 4-byte
// boundary and zero-padded. The version is "OTTO" when a "CFF " table is present.
std::vector<std::uint8_t> BuildSfnt(const std::vector<SfntTable>& tables);

// The tables of the installed font whose PostScript name or full name is `name`, in the order
// the font lists them; false when no installed font has that name.
bool LoadInstalledFontTables(const std::string& name, std::vector<SfntTable>& tables);
// Writes every installed font, family by family, to the console ("family: F font: N").
void LogInstalledFonts();

// Writes the named font to folder + "/" + lower-cased name + ".nttf"; false for an unknown font
// or a failed write (which leaves no partial file).
bool ExportNativeFonts(const char* fontName, const char* outputFolder);
bool ExportNativeFont(const char* fontName, const char* outputFolder);

}  // namespace ios
