/*
 * Fills a glyph table, kerning pairs and page textures from a descriptor, a sprite file or a
 * TrueType face, then answers look-ups from them. Load picks the path by kind. The first two paths
 * build the tables at once, while the TrueType path leaves them empty until PackGlyphs runs the
 * packer and passes its result to InstallPages. FindChar and GetKerning are binary searches, so
 * whatever fills glyphs or kernings must leave them sorted. A TrueType font keeps its stream open
 * and mapped from Load to Unload, because later packs read the face bytes through faceData_.
 */
#include "text/Font.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/Log.h"
#include "stream/MemoryStream.h"
#include "thread/Job.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace kiv {

namespace {

// Goes into the names of packed pages, so two fonts with the same file and pixel size get
// different page textures.
std::atomic<std::uint32_t> g_next_font_id{1};

// A missing node or attribute reads as 0, so the loaders treat an absent count as an empty list.
std::int64_t IntAttribute(const pugi::xml_node& node, const char* name) { return node.attribute(name).as_llong(0); }

// Orders by first, then by second. GetKerning searches with this same function, so the sort and
// the search must change together.
bool KerningLess(const FontKerning& a, const FontKerning& b) {
  return a.first != b.first ? a.first < b.first : a.second < b.second;
}

// Load parameters of pages the budget must neither unload nor shrink.
video::TextureLoadParams PinnedPageParams(bool releaseStream) {
  video::TextureLoadParams params;
  params.minSkip = 0;
  params.releaseStream = releaseStream ? 1 : 0;
  return params;
}

void PinTexture(video::Texture& texture) {
  texture.fileBacked = false;  // not unloaded by the texture budget
  texture.skipCount = 0;
}

}  // namespace

// Relaxed order is enough, since the counter has to give distinct numbers and orders no other
// memory.
Font::Font(FontKind fontKind) : kind(fontKind), id_(g_next_font_id.fetch_add(1, std::memory_order_relaxed)) {}

// Unload comes first because it stops the metrics job before the mapped face bytes go away.
Font::~Font() {
  Unload();
  ReleasePages();
  metricsJob_.reset();
}

bool Font::AttachSource(std::unique_ptr<IStream> stream) {
  source = std::move(stream);
  return true;
}

// Entries can be null, since InstallPages keeps a place for a page whose texture could not be
// made. The glyphs still carry their page numbers afterwards, and PageOf answers null for them
// until new pages are added.
void Font::ReleasePages() {
  for (auto& page : pages) {
    if (page) video::TextureLoader::Instance().Release(page);
  }
  pages.clear();
}

// A descriptor load uses up its source, so loading such a font again fails until another stream is
// attached. The other kinds keep theirs.
bool Font::Load() {
  if (!source) return false;
  switch (kind) {
    case FontKind::Descriptor:
      return LoadDescriptor();
    case FontKind::Sprite:
      return LoadSprite();
    case FontKind::TrueType:
      return LoadTrueType();
  }
  return false;
}

// The page entries stay in the list and just lose their texture data, so PageOf returns null for
// them while FindChar still finds the glyphs.
void Font::Unload() {
  for (auto& page : pages) {
    if (page) page->Unload();
  }
  if (kind != FontKind::TrueType) return;
  // The job measures with a bitmap opened on the mapped bytes, so it is cancelled and waited for
  // before the unmapping below. Id 0 means that nothing was posted.
  if (metricsJob_ && metricsJobId_ != 0) {
    if (thread::JobManager* jobs = thread::JobManager::Instance()) {
      jobs->Cancel(metricsJobId_);
      jobs->Wait(metricsJobId_);
    }
  }
  // A non-null faceData_ marks that LoadTrueType succeeded and left the stream open and mapped.
  if (source && faceData_ != nullptr) {
    if (source->IsMapped()) source->Unmap();
    if (source->IsOpen()) source->Close();
  }
  faceData_ = nullptr;
  faceDataSize_ = 0;
}

bool Font::LoadDescriptor() {
  if (source->GetSize() == 0 || !source->Open()) return false;
  const std::uint32_t length = source->GetSize();
  std::vector<char> bytes(length);
  const std::uint32_t read = source->Read(bytes.data(), length);
  if (source->IsOpen()) source->Close();
  pugi::xml_document document;
  // The parser gets the number of bytes really read, so a short read is parsed as a shorter
  // document and not with trailing zeros.
  const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), read);
  source.reset();  // the font no longer refers to its descriptor
  if (!parsed) return false;

  const pugi::xml_node font = document.child("font");
  const pugi::xml_node info = font.child("info");
  if (!font || !info) return false;
  size = static_cast<std::int32_t>(IntAttribute(info, "size"));

  const pugi::xml_node pageList = font.child("pages");
  if (!pageList) return false;
  // The old pages are kept until the document has proved to have its info and pages nodes.
  ReleasePages();
  for (pugi::xml_node page = pageList.child("page"); page; page = page.next_sibling("page")) {
    std::shared_ptr<video::Texture> texture =
        video::TextureLoader::Instance().GetTexture(String(page.attribute("file").as_string("")));
    if (!texture) return false;
    pages.push_back(std::move(texture));
  }
  const pugi::xml_node chars = font.child("chars");
  if (pages.empty() || !chars) return false;

  // The count attribute is an upper limit: with count 2 and three char elements, the third is
  // ignored. A negative count is taken as 0.
  const std::int64_t count = std::max<std::int64_t>(IntAttribute(chars, "count"), 0);
  glyphs.clear();
  bool pagesValid = true;
  for (pugi::xml_node c = chars.child("char"); c && static_cast<std::int64_t>(glyphs.size()) < count;
       c = c.next_sibling("char")) {
    FontChar glyph;
    glyph.id = static_cast<std::uint32_t>(IntAttribute(c, "id"));
    glyph.x = static_cast<std::uint16_t>(IntAttribute(c, "x"));
    glyph.y = static_cast<std::uint16_t>(IntAttribute(c, "y"));
    glyph.width = static_cast<std::uint16_t>(IntAttribute(c, "width"));
    glyph.height = static_cast<std::uint16_t>(IntAttribute(c, "height"));
    glyph.xoffset = static_cast<std::int16_t>(IntAttribute(c, "xoffset"));
    glyph.yoffset = static_cast<std::int16_t>(IntAttribute(c, "yoffset"));
    glyph.xadvance = static_cast<std::int16_t>(IntAttribute(c, "xadvance"));
    const std::int64_t page = IntAttribute(c, "page");
    // A bad page number does not stop the loop. It is remembered and fails the load afterwards,
    // with page 0 standing in meanwhile so that the stored index stays in range.
    if (page < 0 || page >= static_cast<std::int64_t>(pages.size())) {
      glyph.page = 0;
      pagesValid = false;
    } else {
      glyph.page = static_cast<std::uint16_t>(page);
    }
    glyphs.push_back(glyph);
  }
  if (!pagesValid) return false;
  // The look-ups search by code point.
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const FontChar& a, const FontChar& b) { return a.id < b.id; });

  // Kerning is optional: a descriptor without a kernings node loads successfully with an empty
  // table.
  kernings.clear();
  const pugi::xml_node kerningList = font.child("kernings");
  if (!kerningList) return true;
  const std::int64_t kerningCount = std::max<std::int64_t>(IntAttribute(kerningList, "count"), 0);
  for (pugi::xml_node k = kerningList.child("kerning"); k && static_cast<std::int64_t>(kernings.size()) < kerningCount;
       k = k.next_sibling("kerning")) {
    FontKerning pair;
    pair.first = static_cast<std::uint32_t>(IntAttribute(k, "first"));
    pair.second = static_cast<std::uint32_t>(IntAttribute(k, "second"));
    pair.amount = static_cast<std::int16_t>(IntAttribute(k, "amount"));
    // This check needs the glyph table sorted already, because FindChar is a binary search. A pair
    // that names a character without a glyph fails the whole load.
    if (FindChar(pair.first) == nullptr || FindChar(pair.second) == nullptr) return false;
    kernings.push_back(pair);
  }
  std::sort(kernings.begin(), kernings.end(), KerningLess);
  return true;
}

// Reads a table of rectangles (modules) and a table of frames that each place one module. Frame i
// then becomes the glyph of codepoints[i], so that list has to be set before loading. Old pages
// and glyphs are replaced after the file has been checked and its texture found.
bool Font::LoadSprite() {
  IStream& in = *source;
  if (!in.Open()) return false;
  struct Module {
    std::uint8_t kind = 0;
    std::uint16_t x = 0, y = 0, width = 0, height = 0;
  };
  struct Frame {
    std::uint16_t module = 0;
    std::int16_t x = 0, y = 0;
  };
  std::vector<Module> modules;
  std::vector<Frame> frames;
  // Reading inside a lambda lets a short read leave by a plain return while the stream is still
  // closed below.
  bool ok = [&] {
    std::uint16_t header = 0, moduleCount = 0, frameCount = 0;
    std::uint32_t flags = 0, frameFlags = 0;
    if (in.ReadU16(&header) != 2 || in.ReadU32(&flags) != 4) return false;
    // Bit 22 announces a second flag word. Without it frameFlags stays 0 and the frames are read
    // without the extra fields.
    if ((flags & (1u << 22)) && in.ReadU32(&frameFlags) != 4) return false;
    if (in.ReadU16(&moduleCount) != 2) return false;
    for (std::uint32_t i = 0; i < moduleCount; ++i) {
      Module m;
      if (in.ReadU8(&m.kind) != 1 || in.ReadU16(&m.x) != 2 || in.ReadU16(&m.y) != 2) return false;
      // Kind 0xFD is stored without a size, so its width and height stay 0. Reading them anyway
      // would shift everything after it.
      if (m.kind != 0xFD && (in.ReadU16(&m.width) != 2 || in.ReadU16(&m.height) != 2)) return false;
      modules.push_back(m);
    }
    if (in.ReadU16(&frameCount) != 2) return false;
    for (std::uint32_t i = 0; i < frameCount; ++i) {
      Frame f;
      std::uint16_t module = 0, fx = 0, fy = 0;
      std::uint8_t frameFlagByte = 0;
      if (in.ReadU16(&module) != 2 || in.ReadU16(&fx) != 2 || in.ReadU16(&fy) != 2 || in.ReadU8(&frameFlagByte) != 1) {
        return false;
      }
      // Bit 0 adds three 16-bit values to each frame. They are not used, but must be read to reach
      // the next frame.
      if (frameFlags & 1u) {
        std::uint16_t extra = 0;
        for (int e = 0; e < 3; ++e) {
          if (in.ReadU16(&extra) != 2) return false;
        }
      }
      f.module = module;
      // The offsets are read as unsigned words and reinterpreted as signed ones: 0xFFFE becomes
      // -2.
      f.x = static_cast<std::int16_t>(fx);
      f.y = static_cast<std::int16_t>(fy);
      frames.push_back(f);
    }
    return true;
  }();
  if (in.IsOpen()) in.Close();
  // The frames must name existing modules and the code-point list must cover every frame.
  if (!ok || modules.empty() || frames.empty() || codepoints.size() < frames.size()) return false;
  for (const Frame& f : frames) {
    if (f.module >= modules.size()) return false;
  }
  const std::string resourceName = name.CStr();
  // The last 8 characters of the resource name are cut off to build the texture name, so a shorter
  // name is refused. A 12-character name keeps its first 4, between "sprite_" and ".tga".
  if (resourceName.size() < 8) return false;
  const String textureName = String(("sprite_" + resourceName.substr(0, resourceName.size() - 8) + ".tga").c_str());
  video::TextureLoader& loader = video::TextureLoader::Instance();
  // The parameters are registered under the name before the texture is requested, so they are in
  // place if that request loads it.
  loader.SetLoadParams(textureName, PinnedPageParams(false));
  std::shared_ptr<video::Texture> texture = loader.GetTexture(textureName);
  if (!texture) return false;
  PinTexture(*texture);
  ReleasePages();
  pages.push_back(std::move(texture));

  glyphs.clear();
  kernings.clear();
  // The x offset of the first frame serves as extra spacing added to the advance of each glyph.
  const std::int32_t firstOffset = frames[0].x;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Module& m = modules[frames[i].module];
    FontChar glyph;
    glyph.id = codepoints[i];
    glyph.x = m.x;
    glyph.y = m.y;
    glyph.width = m.width;
    glyph.height = m.height;
    glyph.xoffset = frames[i].x;
    glyph.yoffset = frames[i].y;
    glyph.page = 0;
    // A space takes its width from the first module and not from its own. With modules[0] 10 wide
    // and a first offset of 1 it advances 11, while a glyph 7 wide advances 8.
    const std::int32_t base = glyph.id == 0x20 ? modules[0].width : m.width;
    glyph.xadvance = static_cast<std::int16_t>(base + firstOffset);
    glyphs.push_back(glyph);
  }
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const FontChar& a, const FontChar& b) { return a.id < b.id; });
  // The height of the first module stands for the line size of the whole font.
  size = modules[0].height;
  return true;
}

// Opens the face and starts measuring its line height, but renders no glyph. On success the stream
// stays open and mapped, since faceData_ points into it.
bool Font::LoadTrueType() {
  if (!source->Open()) return false;
  const std::uint32_t length = source->GetSize();
  const std::uint8_t* data = length != 0 ? source->Map(length) : nullptr;
  auto bitmap = std::make_shared<FreetypeBitmap>();
  if (data == nullptr || !bitmap->Open(fileName, data, length)) {
    if (source->IsMapped()) source->Unmap();
    source->Close();
    return false;
  }
  faceData_ = data;
  faceDataSize_ = length;
  bitmap->SetPixelSize(pixelSize);
  // This is the bitmap's own line height. It serves until the metrics job's result replaces it,
  // here or in GetPackInfo.
  lineHeight = bitmap->GetLineHeight();
  glyphs.clear();
  kernings.clear();
  ReleasePages();
  metricsJob_ = std::make_shared<FontMetricsJob>(bitmap, static_cast<std::int32_t>(lineHeight));
  metricsJobId_ = 0;
  if (thread::JobManager* jobs = thread::JobManager::Instance()) {
    metricsJobId_ = jobs->Post(metricsJob_, thread::kChannelBackground);
  } else {
    metricsJob_->Execute();  // no job system: measure now
    lineHeight = static_cast<std::uint32_t>(metricsJob_->Result());
    metricsJob_.reset();
  }
  return true;
}

// The search stops at the first id that is not smaller, which may belong to another character,
// hence the equality test. The pointer leads into glyphs and dangles once a load or InstallPages
// refills that vector.
const FontChar* Font::FindChar(std::uint32_t codepoint) const {
  auto it = std::lower_bound(glyphs.begin(), glyphs.end(), codepoint,
                             [](const FontChar& g, std::uint32_t cp) { return g.id < cp; });
  return it != glyphs.end() && it->id == codepoint ? &*it : nullptr;
}

// Pairs are directional: (A, V) does not answer for (V, A). An unknown pair gives 0.
std::int16_t Font::GetKerning(std::uint32_t first, std::uint32_t second) const {
  if (kernings.empty()) return 0;
  const FontKerning wanted{first, second, 0};
  auto it = std::lower_bound(kernings.begin(), kernings.end(), wanted, KerningLess);
  return it != kernings.end() && it->first == first && it->second == second ? it->amount : 0;
}

video::Texture* Font::PageOf(const FontChar& glyph) const {
  if (glyph.page >= pages.size()) return nullptr;
  video::Texture* texture = pages[glyph.page].get();
  return texture != nullptr && texture->loaded ? texture : nullptr;
}

// The glyphs are taken in the order given, so the packer's result must already ascend by id for
// FindChar to work. The kernings are sorted here. Pointers from earlier FindChar calls become
// invalid.
void Font::InstallPages(const PackResult& packed) {
  ReleasePages();
  glyphs = packed.glyphs;
  kernings = packed.kernings;
  std::sort(kernings.begin(), kernings.end(), KerningLess);
  size = static_cast<std::int32_t>(packed.pixelSize);
  video::TextureLoader& loader = video::TextureLoader::Instance();
  for (std::size_t i = 0; i < packed.pages.size(); ++i) {
    const PackedPage& page = packed.pages[i];
    const std::uint64_t bytes = static_cast<std::uint64_t>(page.width) * page.height;
    auto stream = std::make_unique<MemoryStream>();
    stream->Open();
    // Thirteen 32-bit words make the 52 bytes named in the first one. Height comes before width,
    // and the sixth word is the pixel byte count at 8 bits each: a page 512 wide and 256 high
    // gives 131072.
    const std::uint32_t header[13] = {52, page.height, page.width, 0, 27, static_cast<std::uint32_t>(bytes),
                                      8,  0,           0,          0, 0,  0x21525650u /* "PVR!" */,
                                      1};
    stream->Write(header, sizeof header);
    // Limited to the bytes present, so a coverage buffer smaller than the page is not read past
    // its end.
    stream->Write(page.coverage.data(),
                  static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, page.coverage.size())));
    stream->Seek(0);
    stream->Close();
    // Font id 10 at pixel size 16 gives its first page the ending "_16_a/page00.ram", as the id is
    // written in hexadecimal.
    const String pageName =
        String::Format("%s_%d_%x/page%02d.ram", fileName.CStr(), static_cast<int>(pixelSize), id_, static_cast<int>(i));
    std::shared_ptr<video::Texture> texture =
        loader.LoadFromStream(pageName, std::move(stream), PinnedPageParams(true));
    if (texture) {
      if (!texture->loaded) texture->Load();
      texture->dropStreamAfterLoad = true;
      PinTexture(*texture);
    }
    // A null texture is stored too. Skipping it would shift the later pages away from the page
    // numbers in the glyphs.
    pages.push_back(std::move(texture));
  }
}

// Collects the job's line height on the caller's thread once it is done, and does not wait for it.
// Until then the earlier value is returned and MetricsPending stays true.
FontPackInfo Font::GetPackInfo() {
  if (metricsJob_ && metricsJob_->IsDone()) {
    lineHeight = static_cast<std::uint32_t>(metricsJob_->Result());
    metricsJob_.reset();
    metricsJobId_ = 0;
  }
  return {fileName, pixelSize, lineHeight, pageSize, pageLimit};
}

// Rebuilds the pages from scratch for the new code points together with those already present. A
// null list adds nothing and re-packs the present glyphs.
void Font::PackGlyphs(const std::uint32_t* newCodepoints, std::uint32_t count) {
  const FontPackInfo info = GetPackInfo();
  std::set<std::uint32_t> wanted;
  for (std::uint32_t i = 0; newCodepoints != nullptr && i < count; ++i) wanted.insert(newCodepoints[i]);
  const std::uint64_t n = wanted.size();
  std::set<std::uint32_t> all = wanted;
  for (const FontChar& g : glyphs) all.insert(g.id);
  const std::uint64_t c = all.size();
  // The estimate counts square cells of pixelSize: a 512 page at size 16 holds 32 by 32, or 1024,
  // so four pages hold 4096. A pixel size of 0 gives 0 and avoids the division.
  const std::uint64_t perSide = info.pixelSize != 0 ? info.pageSize / info.pixelSize : 0;
  const std::uint64_t worst = info.pixelSize != 0 ? perSide * perSide * info.pageLimit : 0;

  // Old and new glyphs are packed together by default. If 4096 cells face 100 new characters and
  // 4150 in total, just the 100 are packed, and dropped ones have to be requested again.
  const std::set<std::uint32_t>* chosen = &all;
  if (worst < n) {
    KIV_LOG(kLogInfo, "Font %s: Worst case scenario detected (Required (%d) > : Total (%d))", info.fileName.CStr(),
            static_cast<int>(n), static_cast<int>(worst));
  } else if (worst < c) {
    chosen = &wanted;  // the old glyphs are dropped
  }
  PackRequest request;
  // The set delivers the code points in ascending order and without duplicates.
  request.codepoints.assign(chosen->begin(), chosen->end());
  request.fileName = info.fileName;
  request.pixelSize = info.pixelSize;
  request.pageLimit = info.pageLimit;
  request.pageWidth = request.pageHeight = info.pageSize;
  request.spacingX = request.spacingY = 1;
  auto packer = std::make_unique<GlyphPacker>();
  // A failed build changes nothing, so the font goes on with its old glyphs and pages.
  if (packer->Build(request, faceData_, faceDataSize_)) InstallPages(packer->result);
}

}  // namespace kiv
