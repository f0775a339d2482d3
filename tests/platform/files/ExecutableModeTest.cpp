// This file tests MakeExecutableForOwner on real files.
#include "platform/files/ExecutableMode.h"
#include "tests/fixtures/SigningFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

TEST(ExecutableMode, AddsOwnerExecuteOnly) {
  const SigningFixture folder;
  const std::string path = folder.PathOf("QNL1.tmp");
  WriteTestFile(path, "#!/bin/sh\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(MakeExecutableForOwner(path));
  EXPECT_EQ(ModeOf(path), mode_t{0740});
}

TEST(ExecutableMode, RefusesWhatIsNotARegularFile) {
  const SigningFixture folder;
  const std::string target = folder.PathOf("QNL2.tmp");
  WriteTestFile(target, "#!/bin/sh\n");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  const std::string link = folder.PathOf("link");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  const std::string pipe = folder.PathOf("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

  for (const std::string& path : {link, pipe, folder.Folder(), folder.PathOf("missing")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(MakeExecutableForOwner(path));
  }
  EXPECT_EQ(ModeOf(target), mode_t{0600});
}

}  // namespace
