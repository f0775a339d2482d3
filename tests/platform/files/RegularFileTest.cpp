// This file tests ReadRegularFile on real files, a folder and a pipe.
#include "platform/files/RegularFile.h"

#include <cerrno>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/fixtures/TemporaryFolder.h"

namespace {

TEST(RegularFile, ReadsAFileWholeAcrossBlocks) {
  TemporaryFolder folder;
  std::string text;
  for (int i = 0; text.size() < 40000; ++i) text += std::to_string(i) + '\n';
  const std::string path = folder.WriteFile("large.txt", text);
  std::string content = "left over";
  int error = 0;
  EXPECT_EQ(ReadRegularFile(path, content, error), RegularFileRead::Done);
  EXPECT_EQ(content, text);
}

TEST(RegularFile, RefusesWhatItCannotOpenOrIsNoRegularFile) {
  TemporaryFolder folder;
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string Path;
    RegularFileRead Expected;
    int Error;
  };
  const Case cases[] = {
      {folder / "missing", RegularFileRead::CannotOpen, ENOENT},
      {folder.Path(), RegularFileRead::NotRegular, EINVAL},
      {pipe, RegularFileRead::NotRegular, EINVAL},  // no writer: a blocking open would wait
  };
  for (const Case& c : cases) {
    std::string content;
    int error = 0;
    EXPECT_EQ(ReadRegularFile(c.Path, content, error), c.Expected) << c.Path;
    EXPECT_EQ(error, c.Error) << c.Path;
  }
}

}  // namespace
