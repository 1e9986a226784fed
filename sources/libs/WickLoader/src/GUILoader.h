#pragma once
// GUILoader: the reader of the binary Wick GUI files, owned by the GUI manager.
//
// Wick files are little-endian: a header (two words, a file name, a u16 entry count), then nodes,
// each a type-name hash, a size word, a common block (name, position, two reserved fields), u16
// property count, properties, u16 child count and children. Names are 32-bit hashes of the
// interned names (kiv::String::GetHash), so they compare without regard to ASCII case.
//
// Every read goes through one bounds-checked reader (kiv::scene::CheckedReader): once the data
// ends, every further read fails, so no count, length or loop reads past the data or spins at its
// end; a loop over a count stops at the first failed read.
//
// Sprites: the sprite file is indexed once (LoadSprites: its bytes are kept, each bank's position
// and size recorded); a bank is read on the first GetSprite that names it, with its texture loaded
// by name through the texture loader, and kept until ReleaseUnusedModules finds that only the
// loader holds it.
//
// Pre-rendered images: a "PreRenderReference" node becomes an image widget that the pre-render
// library fills. The library registers how it answers image requests; the loader sits below it
// and only calls that function.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "GuiProperty.h"
#include "SpriteBank.h"
#include "SpriteDesc.h"
#include "Widgets/TextureWidget.h"
#include "core/KivString.h"
#include "mirel/Path.h"
#include "scene/CheckedReader.h"
#include "stream/Stream.h"

class Widget;

// The properties of a "PreRenderReference" node.
struct PreRenderReferenceNode {
  kiv::String frameName;             // "FrameName"
  bool useFrameNameAsAlias = false;  // "UseFrameNameAsAlias"
  bool keepAspectRatio = false;      // "KeepAspectRatio"
};

class GUILoader {
 public:
  // (frame name, use-alias flag, image): puts the pre-rendered image on the widget.
  using ImageRequest = std::function<void(const kiv::String&, bool, TextureWidget*)>;

  // Where a bank's record body lies in the kept sprite data.
  struct BankIndexEntry {
    kiv::String name;
    std::uint32_t position = 0;  // offset of the body (the byte after the size word)
    std::uint32_t size = 0;      // the body's byte count, checked against the data
  };
  struct LoadedBank {
    kiv::String name;
    std::shared_ptr<SpriteBank> bank;
  };

  GUILoader() = default;
  GUILoader(const GUILoader&) = delete;
  GUILoader& operator=(const GUILoader&) = delete;

  // Installs (or, with an empty function, removes) the answer to image requests.
  static void SetPreRenderImageRequest(ImageRequest request);
  // A new image widget for the node: the image is requested (when anything answers requests),
  // then the node's keep-aspect-ratio flag is stored on it.
  static std::shared_ptr<TextureWidget> LoadPreRenderReference(const PreRenderReferenceNode& node);

  // --- Wick primitives ------------------------------------------------------------------------
  // Reads one property into the record: name hash, u16 kind, u16 count, then count values of the
  // kind (numbers 0-3 are kept, further numbers read and dropped; an unknown kind has no value
  // bytes). Fields the property does not write keep their contents.
  static void ReadProperty(kiv::scene::CheckedReader& reader, GuiProperty& property);
  // Reads a node's common block: the name and position go to the widget, the reserved fields are
  // dropped.
  static void ReadCommonProperties(kiv::scene::CheckedReader& reader, Widget& widget);
  // Passes over the rest of a node whose body starts at bodyStart, by its size word, when that
  // ends within the data; answers whether it did (otherwise the position stays).
  static bool SkipNode(kiv::scene::CheckedReader& reader, std::uint64_t bodyStart, std::uint32_t size);
  // Four numbers r, g, b, a from 0 to 1 as 0xAARRGGBB: each times 255, cut towards zero, kept to
  // its low 8 bits.
  static std::uint32_t PackColor(const float rgba[4]);

  // --- Sprites --------------------------------------------------------------------------------
  // Keeps the sprite file's bytes (the stream itself when it is memory-mapped, else a copy of the
  // rest of it) and indexes its banks. A bank whose record passes the end of the data is left out,
  // and nothing after it is read. Always true. A second call replaces the data and the index and
  // forgets the loaded banks (descriptions keep theirs).
  bool LoadSprites(const std::shared_ptr<kiv::IStream>& stream);
  // The description of the movie named by the path's third component in the bank named by its
  // second ("Sprites/<bank>/<movie>"); later components are ignored. The bank is read on first
  // use. An empty description (no bank) for an unknown bank or movie, or a path of fewer than
  // three components.
  SpriteDesc GetSprite(const mirel::Path& path);
  // Drops the loaded banks that nothing but the loader holds; a dropped bank's texture unloads
  // its image data unless something else holds it (textures are shared by name). A dropped bank
  // is read again the next time a path names it.
  void ReleaseUnusedModules();
  // GetSprite of the property's path; nothing for a path without components.
  std::optional<SpriteDesc> ReadSpriteProperty(const GuiProperty& property);

  const std::vector<LoadedBank>& LoadedBanks() const { return banks_; }
  const std::vector<BankIndexEntry>& BankIndex() const { return bankIndex_; }
  const std::shared_ptr<kiv::IStream>& SpriteData() const { return spriteData_; }

  // The texture level requested for bank textures (0: full size).
  std::uint32_t mipLevel = 0;

 private:
  std::shared_ptr<SpriteBank> ReadBank(const BankIndexEntry& entry);
  std::shared_ptr<SpriteBank> LoadBankTexture(const kiv::String& source);

  std::vector<LoadedBank> banks_;
  std::shared_ptr<kiv::IStream> spriteData_;
  std::vector<BankIndexEntry> bankIndex_;
};
