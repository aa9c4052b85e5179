// The compiled-in configuration and the embedded interface files.

#include "host/app_context.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zephane::app {
namespace {

TEST(AppContext, SetsThePolicysTenDirectivesInOrder) {
  EXPECT_EQ(content_security_policy(),
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "script-src 'self'; connect-src 'none'; font-src 'self'; object-src 'none'; "
            "frame-src 'none'; form-action 'none'; base-uri 'none'");
}

TEST(AppContext, DescribesTheOneWindowAndThePackage) {
  const AppContext context = build_app_context(embedded_interface_files());
  EXPECT_EQ(context.window.label, "main");
  EXPECT_EQ(context.window.title, "Zephane");
  EXPECT_EQ(context.window.content, "/index.html");
  EXPECT_EQ(std::pair(context.window.width, context.window.height), std::pair(1320, 860));
  EXPECT_EQ(std::pair(context.window.min_width, context.window.min_height), std::pair(980, 620));
  EXPECT_EQ(context.package.version, (SemanticVersion{0, 6, 0, "", ""}));
  EXPECT_EQ(context.package.description,
            "Zephane \u2014 masquage et pseudonymisation de PDF, 100 % hors ligne");
  EXPECT_TRUE(context.package.authors.empty());
}

TEST(AppContext, GrantsThePageOnlyTheDialogs) {
  const Capability capability = build_app_context({}).capability;
  EXPECT_TRUE(capability.allows("dialog", "message"));
  EXPECT_TRUE(capability.allows("dialog", "open"));
  EXPECT_TRUE(capability.allows("dialog", "save"));
  for (const auto& [module, command] : {std::pair{"window", "set_title"},
                                        {"window", "close"},
                                        {"dialog", "ask"},
                                        {"webview", "create"},
                                        {"app", "profils"}}) {
    EXPECT_FALSE(capability.allows(module, command)) << module << "." << command;
  }
}

TEST(AppContext, UnpacksTheEmbeddedInterfaceFilesAtEachLookup) {
  const AppContext context = build_app_context(embedded_interface_files());
  const auto paths = context.files.paths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/index.html"), paths.end());
  const auto page = context.files.lookup("/index.html");
  ASSERT_TRUE(page.has_value()) << page.error();
  EXPECT_NE(page->find("<title>Zephane</title>"), std::string::npos);
  EXPECT_EQ(context.files.lookup("/index.html"), page);

  ASSERT_TRUE(context.window_icon_png.has_value());
  const std::string& icon = *context.window_icon_png;
  ASSERT_GT(icon.size(), 24u);
  EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8));  // 128 × 128

  EXPECT_FALSE(context.files.lookup("/absent.js").has_value());
  EXPECT_FALSE(context.files.lookup("index.html").has_value());
}

TEST(AppContext, RefusesStoredDataThatDoesNotUnpack) {
  const unsigned char broken[] = {0x1b, 0x4f, 0x00, 0x00};
  const EmbeddedFile table[] = {{"/a.js", broken}};
  const EmbeddedFiles files(table);
  const auto bytes = files.lookup("/a.js");
  ASSERT_FALSE(bytes.has_value());
  EXPECT_EQ(bytes.error(), "Décompression impossible : données intégrées altérées");
}

TEST(AppContext, NamesTheMimeTypeOfEachKindOfFile) {
  EXPECT_EQ(mime_type_of("/index.html"), "text/html");
  EXPECT_EQ(mime_type_of("/app.js"), "text/javascript");
  EXPECT_EQ(mime_type_of("/style.css"), "text/css");
  EXPECT_EQ(mime_type_of("/icon.png"), "image/png");
  EXPECT_EQ(mime_type_of("/notes"), "application/octet-stream");
}

}  // namespace
}  // namespace zephane::app
