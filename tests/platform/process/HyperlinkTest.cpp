// This file tests NavigateHyperlink against a stand-in xdg-open program on PATH.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/process/Hyperlink.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

// Puts only the test folder, with an xdg-open that notes its arguments, on PATH.
class HyperlinkTest : public ::testing::Test {
protected:
  void SetUp() override {
    FOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", FFolder.Path().c_str(), 1);
    // The script names /bin/sh in full and relies on the shell's own printf, as PATH offers no
    // other programs. It writes the argument count first, then each argument followed by a bar.
    FFolder.WriteFile("xdg-open",
                      "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " + FFolder / "opened" + "\n",
                      0755);
  }
  // PATH belongs to the whole test process, so later tests need the old value back.
  void TearDown() override { setenv("PATH", FOldPath.c_str(), 1); }

  // A missing file means that xdg-open was not started. Removing the file after reading keeps one
  // case's launch from being counted for the next.
  std::string Opened() {
    const std::string path = FFolder / "opened";
    if (!std::filesystem::exists(path)) return "";
    const std::string text = TemporaryFolder::ReadFile(path);
    std::filesystem::remove(path);
    return text;
  }

  TemporaryFolder FFolder;
  std::string FOldPath;
};

}  // namespace

TEST_F(HyperlinkTest, OpensWebAndMailTargetsOnly) {
  const struct {
    const char* Target;
    bool Opened;
  } cases[] = {
      {"https://www.example.com/", true},
      {"HTTP://example.com/a b?c=d;e", true},
      {"mailto:support@example.com", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"", false},
      {"https://example.com/\n--help", false},
      {"httpx://example.com/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Target);
    EXPECT_EQ(IsNavigableHyperlink(c.Target), c.Opened);
    EXPECT_EQ(NavigateHyperlink(c.Target), c.Opened);
    // The leading 1 proves that a target with a blank or semicolon arrives as one argument. The
    // file is read at once, so NavigateHyperlink must not return before the script has written it.
    EXPECT_EQ(Opened(), c.Opened ? "1|" + std::string(c.Target) + "|" : "");
  }
}

TEST_F(HyperlinkTest, FailsWithoutAnOpener) {
  std::filesystem::remove(FFolder / "xdg-open");
  EXPECT_FALSE(NavigateHyperlink("https://www.example.com/"));
}
