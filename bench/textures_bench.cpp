// Loading 200 PNG textures (64 x 64 RGBA, files in a mounted folder) through the texture manager
// against plain file reads, stb_image and glTexImage2D on the same headless OpenGL ES context.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "host/EglDisplay.h"
#include "stream/StreamManager.h"
#include "testkit/TempDir.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GlApi.h"
#include "video/texture/TextureLoader.h"

namespace {

// The set-up creates the driver and a headless context, writes random pictures as PNG files and
// mounts their folder. Both benchmarks then load the same files, one by name through the texture
// loader, the other by path with its own read, decode and upload. Each iteration waits for GL to
// finish and releases its textures, so the next one starts from the files again.
constexpr int kTextures = 200;
constexpr int kSide = 64;

// The pictures' folder lives apart from the GL objects: the set-up below is never destroyed (the
// context must outlive every texture), but the folder is removed when the program ends.
testkit::TempDir& Folder() {
  static testkit::TempDir folder;
  return folder;
}

struct Setup {
  Setup() : dir(Folder()) {
    driver = std::make_unique<kiv::video::GLES20Driver>();
    // The driver becomes the global instance before the display is initialised and any texture is
    // requested.
    kiv::video::Driver::SetInstance(driver.get());
    display = std::make_unique<host::EglDisplay>(64, 32);
    kiv::FrameBufferFormat request;
    request.colour = 4;
    request.depth = 2;
    // A failure here is only remembered: the pictures are still written, and each benchmark checks
    // ok before touching GL.
    ok = display->Init(request, request);
    std::mt19937 rng(5);
    std::vector<std::uint8_t> pixels(kSide * kSide * 4);
    for (int i = 0; i < kTextures; ++i) {
      // The mask leaves 16 values per channel, for example 0xB7 becomes 0xB0.
      for (auto& p : pixels) p = static_cast<std::uint8_t>(rng() & 0xF0);  // compressible, like art
      std::string png;
      stbi_write_png_to_func(
          [](void* context, void* data, int size) {
            // The encoder takes a plain function pointer, so the lambda captures nothing and gets
            // the target string through context.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
          },
          &png, kSide, kSide, 4, pixels.data(), kSide * 4);
      names.push_back("tex" + std::to_string(i) + ".png");
      dir.Write(names.back(), png);
    }
    kiv::StreamManager::Instance().Mount(kiv::String(dir.Str().c_str()), "*");
  }
  const testkit::TempDir& dir;
  std::unique_ptr<kiv::video::GLES20Driver> driver;
  std::unique_ptr<host::EglDisplay> display;
  std::vector<std::string> names;
  bool ok = false;
};

Setup& Shared() {
  static Setup* setup = new Setup();
  return *setup;
}

void BM_TextureManager(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  for (auto _ : state) {
    // Fetched anew in each iteration, since Destroy below ends the loader used by the previous
    // one.
    auto& loader = kiv::video::TextureLoader::Instance();
    for (const std::string& name : s.names) {
      auto texture = loader.GetTexture(kiv::String(name.c_str()));
      benchmark::DoNotOptimize(texture.get());
    }
    // Waits for the queued GL commands, so upload work counts in the iteration that issued it.
    kiv::video::gl.Finish();
    // Stays inside the timed loop, as the deletion does in the other benchmark; otherwise later
    // passes could reuse textures the loader still holds.
    kiv::video::TextureLoader::Destroy();
  }
  state.SetItemsProcessed(state.iterations() * kTextures);
}
BENCHMARK(BM_TextureManager)->Unit(benchmark::kMillisecond);

void BM_StbAndTexImage(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  using kiv::video::gl;
  std::vector<GLuint> ids(kTextures);
  for (auto _ : state) {
    for (int i = 0; i < kTextures; ++i) {
      std::ifstream in(s.dir.Str() + "/" + s.names[static_cast<std::size_t>(i)], std::ios::binary);
      // The extra parentheses keep this from being parsed as a function declaration.
      const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      int w = 0, h = 0, n = 0;
      // Asking for 4 channels yields RGBA whatever the file holds, matching the upload format; n
      // only receives the file's own count.
      stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
      gl.GenTextures(1, &ids[static_cast<std::size_t>(i)]);
      gl.BindTexture(GL_TEXTURE_2D, ids[static_cast<std::size_t>(i)]);
      // Rows are 64 * 4 = 256 bytes, so an alignment of 1 reads them with no padding.
      gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
      // The default minifying filter needs mipmaps, and with level 0 alone the texture would be
      // incomplete.
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      // Freeing at once is allowed because glTexImage2D has copied the client pixels by the time
      // it returns.
      stbi_image_free(pixels);
    }
    gl.Finish();
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.DeleteTextures(kTextures, ids.data());
  }
  state.SetItemsProcessed(state.iterations() * kTextures);
}
BENCHMARK(BM_StbAndTexImage)->Unit(benchmark::kMillisecond);

}  // namespace
