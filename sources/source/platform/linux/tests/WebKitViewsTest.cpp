// The package scheme's file checks and media types (no display needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/WebKitViews.h"
#include "testkit/TempDir.h"

namespace {

TEST(WebKitViews, APackageAddressReachesOnlyFilesBelowItsFolder) {
  testkit::TempDir dir;
  const std::filesystem::path folder = dir.Path() / "pkg" / "a1";
  dir.Write("pkg/a1/index.html", "<p>page</p>");
  dir.Write("pkg/a1/sub/app.js", "1");
  dir.Write("pkg/a1/a b.css", "p{}");
  dir.Write("pkg/a2/secret.txt", "secret");
  // Both links sit inside the folder by name but lead into the sibling a2, so a check of the
  // spelled path alone would accept them; only the path with its links resolved shows that they
  // leave.
  std::filesystem::create_symlink(dir.Path() / "pkg" / "a2" / "secret.txt", folder / "link.txt");
  std::filesystem::create_symlink(dir.Path() / "pkg" / "a2", folder / "other");

  // The escaped rows need decoding to come before the folder check: "/..%2Fa2%2Fsecret.txt"
  // becomes "/../a2/secret.txt". "%00" decodes to a zero byte, where a C string would end at
  // "/index.html", and "%2" and "%zz" are not whole escapes.
  const struct {
    const char* path;
    const char* file;  // null: refused
  } cases[] = {
      {"/index.html", "index.html"},
      {"index.html", "index.html"},
      {"/sub/app.js", "sub/app.js"},
      {"/sub/../index.html", "index.html"},
      {"/a%20b.css", "a b.css"},
      {"/../a2/secret.txt", nullptr},
      {"/..%2Fa2%2Fsecret.txt", nullptr},
      {"/%2e%2e/a2/secret.txt", nullptr},
      {"/%2E%2E%2F%2E%2E%2F%2E%2E%2Fetc%2Fpasswd", nullptr},
      {"/link.txt", nullptr},          // a symbolic link out of the folder
      {"/other/secret.txt", nullptr},  // a folder link out of it
      {"/etc/passwd", nullptr},
      {"/sub", nullptr},  // a folder
      {"/", nullptr},
      {"", nullptr},
      {"/missing.html", nullptr},
      {"/index.html%00.png", nullptr},
      {"/index%2", nullptr},
      {"/index%zz.html", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::filesystem::path> file = host::ResolvePackageFile(folder, c.path);
    if (c.file) {
      ASSERT_TRUE(file.has_value()) << c.path;
      // The answer is the canonical path, so "/sub/../index.html" has to give the same path as
      // "/index.html", with no dots left in it.
      EXPECT_EQ(*file, std::filesystem::canonical(folder / c.file)) << c.path;
    } else {
      EXPECT_FALSE(file.has_value()) << c.path;
    }
  }
  // With an empty or missing folder, even an address that is valid elsewhere is refused.
  EXPECT_FALSE(host::ResolvePackageFile("", "/index.html").has_value());
  EXPECT_FALSE(host::ResolvePackageFile(dir.Path() / "missing", "/index.html").has_value());
}

TEST(WebKitViews, PackageFilesAreServedWithTheirMediaType) {
  // The extension's case does not matter; an unknown extension and none at all share the general
  // binary type.
  EXPECT_STREQ(host::PackageMediaType("a/index.HTML"), "text/html");
  EXPECT_STREQ(host::PackageMediaType("a/app.js"), "text/javascript");
  EXPECT_STREQ(host::PackageMediaType("a/p.png"), "image/png");
  EXPECT_STREQ(host::PackageMediaType("a/data.bin"), "application/octet-stream");
  EXPECT_STREQ(host::PackageMediaType("a/noextension"), "application/octet-stream");
}

}  // namespace
