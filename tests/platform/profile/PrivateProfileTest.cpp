// This file tests the private-profile functions on real INI files.
#include "platform/profile/PrivateProfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/fixtures/TemporaryFolder.h"

namespace {

// Returns as many characters as the call reports. The buffer is filled with 'x' and is one larger
// than the size passed on, so the check for the terminator finds a zero only if the call wrote it,
// and stays in range even for a count equal to the size.
std::string Read(const std::string& file, const char* section, const char* key,
                 const char* defaultValue = "default", std::uint32_t size = 2048) {
  std::vector<char> buffer(size + 1, 'x');
  const std::uint32_t count =
      GetPrivateProfileString(section, key, defaultValue, buffer.data(), size, file.c_str());
  EXPECT_EQ(buffer[count], '\0');
  return std::string(buffer.data(), count);
}

// One lookup with its expected answer. "default" as the answer means that the name was not found,
// since Read hands in that text when no other default is given.
struct ReadCase {
  const char* Section;
  const char* Key;
  std::string Expected;
};

TEST(PrivateProfile, ReadsTrimmedUnquotedValuesByCaseInsensitiveNames) {
  TemporaryFolder folder;
  // Some literals are split in two, as in "\x9F" "e", because a hex escape takes in all hex digits
  // that follow and would swallow the letter.
  const std::string file = folder.WriteFile(
      "app.ini",
      "; leading comment\r\n"
      "[Settings]\r\n"
      "  Path  =   C:\\App\\   \r\n"
      "Quoted=\"  spaced  \"\r\n"
      "Single='one'\r\n"
      "Half=\"open\r\n"
      "Empty=\r\n"
      ";Hidden=1\r\n"
      "Equals=a=b\r\n"
      "Path=second line ignored\r\n"
      " [ Other ] \r\n"
      "Path=other\r\n"
      "[settings]\r\n"
      "Late=in a later section of the same name\r\n"
      "[Gr\xC3\xB6\xC3\x9F" "e]\r\n"
      "\xC3\x84pfel=7\r\n"
      "[Latin\xC4]\r\n"
      "\xC4=latin\r\n");
  // The first match wins: the second Path line is ignored, and Late stays unseen because only the
  // first section of that name is searched. A value starts after the first equals sign, so Equals
  // gives a=b. Quotes are removed only in pairs, so Half keeps its single one.
  const ReadCase cases[] = {
      {"settings", "PATH", "C:\\App\\"},
      {"Settings", "quoted", "  spaced  "},
      {"Settings", "Single", "one"},
      {"Settings", "Half", "\"open"},
      {"Settings", "Empty", ""},
      {"Settings", "Hidden", "default"},
      {"Settings", ";Hidden", "default"},
      {"Settings", "Equals", "a=b"},
      {"OTHER", "path", "other"},
      {"Settings", "Late", "default"},
      {"Missing", "Path", "default"},
      // UTF-8 names fold by Unicode simple folding: GRÖßE, äPFEL.
      {"GR\xC3\x96\xC3\x9F" "E", "\xC3\xA4PFEL", "7"},
      // Other bytes only by the ASCII letters: Latin-1 Ä is no ä.
      {"latin\xC4", "\xC4", "latin"},
      {"latin\xE4", "\xC4", "default"},
      {"latin\xC4", "\xE4", "default"},
  };
  for (const ReadCase& entry : cases)
    EXPECT_EQ(Read(file, entry.Section, entry.Key), entry.Expected)
        << entry.Section << "/" << entry.Key;
  // The default goes through the same trimming at its end: "fallback  " comes back without the two
  // blanks.
  EXPECT_EQ(Read(folder / "absent.ini", "Settings", "Path", "fallback  "), "fallback");
  EXPECT_EQ(Read(folder.Path(), "Settings", "Path"), "default");  // a folder is no profile
}

TEST(PrivateProfile, ReadStopsAtTheBufferSize) {
  TemporaryFolder folder;
  const std::string file =
      folder.WriteFile("long.ini", "[S]\nK=" + std::string(3000, 'v') + "\n");
  // The size includes the terminator: 2048 leaves room for 2047 characters, and 5 for four. A
  // value that is too long is cut and does not count as an error.
  EXPECT_EQ(Read(file, "S", "K", "", 2048), std::string(2047, 'v'));
  EXPECT_EQ(Read(file, "S", "K", "", 5), "vvvv");
}

TEST(PrivateProfile, RelativeNamesReferToTheWindowsFolder) {
  TemporaryFolder folder;
  // The variable stands in for the Windows folder, to which names without a path belong. Absolute
  // names must pass through unchanged.
  setenv("PRAVEX_WINDIR", folder.Path().c_str(), 1);
  folder.WriteFile("win.ini", "[Windows]\nLoad=yes\n");
  EXPECT_EQ(ProfileFilePath("win.ini"), folder / "win.ini");
  EXPECT_EQ(ProfileFilePath("/abs/x.ini"), "/abs/x.ini");
  EXPECT_EQ(Read("win.ini", "windows", "load"), "yes");
  EXPECT_NE(WritePrivateProfileString("New", "Key", "1", "made.ini"), 0);
  EXPECT_EQ(TemporaryFolder::ReadFile(folder / "made.ini"), "[New]\nKey=1\n");
  unsetenv("PRAVEX_WINDIR");
}

TEST(PrivateProfile, WriteCreatesFileSectionAndKey) {
  TemporaryFolder folder;
  const std::string file = folder / "new.ini";
  // A result other than 0 means success. B has to land at the end of [First] and not of the file,
  // which the text compared below shows once [Second] follows.
  ASSERT_NE(WritePrivateProfileString("First", "A", "1", file.c_str()), 0);
  ASSERT_NE(WritePrivateProfileString("First", "B", "2", file.c_str()), 0);
  ASSERT_NE(WritePrivateProfileString("Second", "C", "3", file.c_str()), 0);
  EXPECT_EQ(TemporaryFolder::ReadFile(file), "[First]\nA=1\nB=2\n[Second]\nC=3\n");
  EXPECT_EQ(Read(file, "first", "b"), "2");
  // A missing folder is not created.
  const std::string deep = folder / "no/such/folder/x.ini";
  EXPECT_EQ(WritePrivateProfileString("S", "K", "V", deep.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "no"));
}

TEST(PrivateProfile, WriteChangesOnlyItsValueAndKeepsEveryOtherByte) {
  TemporaryFolder folder;
  // The text is irregular on purpose: indented keys, blanks around values, CR LF, and a last line
  // without a line end.
  const std::string original =
      "; keep me  \r\n"
      "[App]\r\n"
      "  Version = 1.0 ; old\r\n"
      "Other=  spaced  \r\n"
      "\r\n"
      "[Next]\r\n"
      "Version=untouched";
  const std::string file = folder.WriteFile("app.ini", original, 0640);
  ASSERT_NE(WritePrivateProfileString("APP", "version", "2.0", file.c_str()), 0);
  // The line is kept up to and including its equals sign, so the indent and the blank before the
  // sign survive. What follows, with the old "; old" part, gives way to the new value.
  EXPECT_EQ(TemporaryFolder::ReadFile(file),
            "; keep me  \r\n[App]\r\n  Version =2.0\r\nOther=  spaced  \r\n\r\n[Next]\r\n"
            "Version=untouched");
  ASSERT_NE(WritePrivateProfileString("App", "Added", "x", file.c_str()), 0);
  ASSERT_NE(WritePrivateProfileString("Next", "Tail", "y", file.c_str()), 0);
  // Added goes below the last filled line of [App], in front of the blank line that separates the
  // sections. Tail first needs a line end after "untouched", and it gets CR LF like the rest of
  // the file.
  EXPECT_EQ(TemporaryFolder::ReadFile(file),
            "; keep me  \r\n[App]\r\n  Version =2.0\r\nOther=  spaced  \r\nAdded=x\r\n\r\n"
            "[Next]\r\nVersion=untouched\r\nTail=y\r\n");
  struct stat status{};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  // The write puts a new file in the place of the old one, so the permissions have to be carried
  // over; otherwise 0640 would turn into whatever a new file gets.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(PrivateProfile, WriteReplacesTheFileAtomically) {
  TemporaryFolder folder;
  const std::string file = folder.WriteFile("app.ini", "[S]\nK=old\n");
  struct stat before{};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  ASSERT_NE(WritePrivateProfileString("S", "K", "new", file.c_str()), 0);
  struct stat after{};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  // A new inode: the old file was never opened for writing, so a reader sees old or new only.
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(Read(file, "S", "K"), "new");
}

TEST(PrivateProfile, WriteThroughALinkKeepsTheLink) {
  TemporaryFolder folder;
  const std::string target = folder.WriteFile("target.ini", "[S]\nK=1\n");
  const std::string link = folder / "link.ini";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // Renaming a new file onto the link's own name would replace the link by a plain file. The link
  // therefore has to be resolved first and its target replaced.
  ASSERT_NE(WritePrivateProfileString("S", "K", "2", link.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(TemporaryFolder::ReadFile(target), "[S]\nK=2\n");
}

TEST(PrivateProfile, RemovesKeysAndSectionsAndChecksTheFlush) {
  TemporaryFolder folder;
  const std::string file = folder.WriteFile("app.ini", "[A]\nX=1\nY=2\n[B]\nZ=3\n");
  // A null value removes the key, and a null key removes the section with all its lines. With
  // section, key and value all null the call is a flush request, which must report success.
  ASSERT_NE(WritePrivateProfileString("A", "X", nullptr, file.c_str()), 0);
  EXPECT_EQ(TemporaryFolder::ReadFile(file), "[A]\nY=2\n[B]\nZ=3\n");
  ASSERT_NE(WritePrivateProfileString("a", nullptr, nullptr, file.c_str()), 0);
  EXPECT_EQ(TemporaryFolder::ReadFile(file), "[B]\nZ=3\n");
  EXPECT_NE(WritePrivateProfileString(nullptr, nullptr, nullptr, file.c_str()), 0);
  EXPECT_EQ(WritePrivateProfileString("B", "Z", "4", ""), 0);
}

TEST(PrivateProfile, WriteFailsWhereTheFolderCannotTakeAFile) {
  TemporaryFolder folder;
  // A plain file in the place of a folder stops root too, which permission bits would not.
  const std::string blocker = folder.WriteFile("plain-file", "x");
  const std::string inside = blocker + "/x.ini";
  EXPECT_EQ(WritePrivateProfileString("S", "K", "V", inside.c_str()), 0);
  EXPECT_EQ(WritePrivateProfileString("S", "K", "V", folder.Path().c_str()), 0);
}

}  // namespace
