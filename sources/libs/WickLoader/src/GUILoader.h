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

#include "WickLoader/GuiProperty.h"
#include "WickLoader/SpriteBank.h"
#include "WickLoader/SpriteDesc.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "core/KivString.h"
#include "mirel/Path.h"
#include "scene/CheckedReader.h"
#include "stream/Stream.h"

class TextStyle;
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
  // A widget file loaded under a path: its bytes and where each named root's node starts in them.
  struct LoadedFile {
    struct Root {
      kiv::String name;
      std::uint32_t position = 0;
    };
    mirel::Path path;
    std::shared_ptr<kiv::IStream> data;
    std::vector<Root> roots;
  };
  // Nodes nested deeper than this end the file (with a log line) instead of the stack.
  static constexpr int kMaxNodeDepth = 64;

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

  // --- Widget trees -----------------------------------------------------------------------------
  // Builds every root tree of the widget file and keeps them (a root of unknown type as null).
  // Always true.
  bool LoadWidgets(const std::shared_ptr<kiv::IStream>& stream);
  // Keeps the file's bytes under the path and indexes its named roots (each root tree is built
  // once and dropped, references unresolved). A path loaded already reads nothing. Always true.
  bool LoadFile(const mirel::Path& path, const std::shared_ptr<kiv::IStream>& stream);
  // A new tree of the root named by the last component (ASCII case ignored) of the file loaded
  // under the other components; null when there is none, for an empty path, and for a reference
  // back to a tree being built (itself, or through other files).
  std::shared_ptr<Widget> FindWidget(const mirel::Path& path);
  // Reads one node with its properties and children at the reader's position; null for an
  // unknown type (passed over by its size word when that fits), an unresolved reference, or a
  // node nested too deep.
  //
  // References can multiply a small file into a huge tree, so one outermost FindWidget or
  // LoadWidget builds at most maxReferencedNodes nodes inside the references it resolves; past
  // that, nodes inside references are passed over by their size words (a reference then yields
  // null, one being built is cut) and one line names the reference where it happened.
  std::shared_ptr<Widget> LoadWidget(kiv::scene::CheckedReader& reader);
  // Reads the child count and, into a container, that many nodes; null children are left out.
  void ReadChildren(kiv::scene::CheckedReader& reader, Widget& widget);
  // The style of the widget file's root "TextStyle" node named by the path's last component
  // (the GUI manager's default style when that one names no font); `style` unchanged when no
  // root has the name.
  void FindTextStyle(const mirel::Path& path, TextStyle& style) const;

  const std::vector<std::shared_ptr<Widget>>& RootWidgets() const { return roots_; }
  const std::vector<LoadedFile>& LoadedFiles() const { return files_; }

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
  // The most nodes one outermost tree build makes inside references (see LoadWidget).
  std::uint32_t maxReferencedNodes = 100000;

 private:
  std::shared_ptr<SpriteBank> ReadBank(const BankIndexEntry& entry);
  std::shared_ptr<SpriteBank> LoadBankTexture(const kiv::String& source);

  struct Building {
    const LoadedFile* file;
    kiv::String root;
    const mirel::Path* path;  // as FindWidget was asked
  };

  std::vector<std::shared_ptr<Widget>> roots_;
  std::vector<LoadedFile> files_;
  bool resolveReferences_ = true;
  int depth_ = 0;
  // The trees FindWidget is building, outermost first: a reference back to one of them is refused.
  std::vector<Building> building_;
  // The references being resolved (nested), the nodes built inside references since the
  // outermost call began, and whether that call has logged reaching the bound.
  int referenceDepth_ = 0;
  std::uint32_t referencedNodes_ = 0;
  bool referenceBoundLogged_ = false;
  std::vector<LoadedBank> banks_;
  std::shared_ptr<kiv::IStream> spriteData_;
  std::vector<BankIndexEntry> bankIndex_;
};
