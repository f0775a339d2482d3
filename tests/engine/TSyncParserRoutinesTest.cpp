// This file tests the formula routines against real INI files, a real registry store file and
// the loopback HTTP server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/TSyncParser.h"
#include "engine/TSyncTransferHTTP.h"
#include "platform/profile/Registry.h"
#include "rtl/Exception.h"
#include "tests/fixtures/HttpTestServer.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

// The result of formula, or "!" followed by the message of the exception it raises.
std::string Outcome(TSyncParser& parser, const std::string& formula) {
  try {
    return parser.Evaluate(formula);
  } catch (const Exception& error) {
    // The "!" lets one column of a table hold both results and failures. Other exception types are
    // not caught and fail the test.
    return "!" + error.Message();
  }
}

struct FormulaCase {
  std::string Formula;
  std::string Outcome;
};

void ExpectOutcomes(TSyncParser& parser, const std::vector<FormulaCase>& cases) {
  for (const FormulaCase& entry : cases)
    EXPECT_EQ(Outcome(parser, entry.Formula), entry.Outcome) << "formula: " << entry.Formula;
}

class RoutineFixture : public ::testing::Test {
protected:
  // Points the Windows folder and the registry store into the test's own folder, so that relative
  // INI names and registry writes stay inside it.
  void SetUp() override {
    setenv("PRAVEX_WINDIR", FFolder.Path().c_str(), 1);
    setenv("PRAVEX_REGISTRY", (FFolder / "registry.reg").c_str(), 1);
  }
  // The variables belong to the process; left set, they would point later tests at a folder that
  // is gone.
  void TearDown() override {
    unsetenv("PRAVEX_WINDIR");
    unsetenv("PRAVEX_REGISTRY");
  }

  // Opens the key or creates it, then stores the data byte for byte. Terminating nulls are not
  // added, so the caller must put them into the data and thereby decides where they stand. A
  // failed ASSERT leaves just this helper, not the calling test.
  void SetRegistryValue(const std::string& path, const char* name, DWORD type,
                        const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  TemporaryFolder FFolder;
  TSyncParser FParser;
};

TEST_F(RoutineFixture, SplitsArgumentsByTheCommaTextRule) {
  FFolder.WriteFile("file.txt", "x");
  // A folder with a dot in its name shows that Exists chooses its test by the name: App.1 is
  // looked for as a file and gives 0, while Folder gives 1.
  std::filesystem::create_directory(FFolder / "App.1");
  std::filesystem::create_directory(FFolder / "Folder");
  const std::string base = FFolder.Path();
  // An unquoted blank splits, so C:\Program Files\x counts as two parameters, and so does "a"b,
  // where the closing quote ends the first. Two commas in a row enclose an empty parameter, but a
  // blank after the last comma adds none, hence 3 for "f,s,k, ". Text after the closing
  // parenthesis is ignored, and a missing one is tolerated.
  ExpectOutcomes(FParser, {
      {"[Exists()]", "!Routine Exists: 0 parameters found but 1 expected.\r\nExists()"},
      {"[Exists(\"\")]", "0"},
      {"[Exists(C:\\Program Files\\x)]",
       "!Routine Exists: 2 parameters found but 1 expected.\r\nExists(C:\\Program Files\\x)"},
      {"[Exists(\"C:\\Program Files\\x\")]", "0"},
      {"[Exists(" + base + "/file.txt)]", "1"},
      {"[Exists(" + base + "/Folder)]", "1"},
      {"[Exists(" + base + "/App.1)]", "0"},  // a dot makes it a file test
      {"[Exists(" + base + "/absent)]", "0"},
      {"[Exists(" + base + "/file.txt/)]", "0"},
      {"[Uppercase(a,,b)]",
       "!Routine Uppercase: 3 parameters found but 1 expected.\r\nUppercase(a,,b)"},
      {"[Uppercase(\"a\"\"b\")]", "A\"B"},
      {"[Uppercase(\"a\"b)]",
       "!Routine Uppercase: 2 parameters found but 1 expected.\r\nUppercase(\"a\"b)"},
      {"[UPPERCASE(\xE4x)]", "\xE4X"},
      {"[Uppercase(a)trailing]", "A"},
      {"[Uppercase(a]", "A"},
      {"[GetIniValue(f,s,k, )]",
       "!Routine GetIniValue: 3 parameters found but 4 expected.\r\nGetIniValue(f,s,k, )"},
  });
}

TEST_F(RoutineFixture, LessThanComparesUnsignedBytes) {
  // The comparison is by text, not by number: "10" is less than "9" because "1" sorts before "9".
  // A text is greater than its own beginning, and capitals come before small letters. With signed
  // characters byte 80 hex would be negative and the 7f case would turn round. The failure repeats
  // the routine's name as the formula spells it.
  ExpectOutcomes(FParser, {
      {"[LessThan(10,9)]", "1"},
      {"[LessThan(ab,abc)]", "1"},
      {"[LessThan(abc,ab)]", "0"},
      {"[LessThan(abc,abc)]", "0"},
      {"[LessThan(B,a)]", "1"},
      {"[LessThan(a,B)]", "0"},
      {"[LessThan(\x7f,\x80)]", "1"},
      {"[LessThan(,a)]", "1"},
      {"[lessthan(a)]", "!Routine lessthan: 1 parameters found but 2 expected.\r\nlessthan(a)"},
  });
}

TEST_F(RoutineFixture, GetIniValueReadsValuesAndRecordsLookups) {
  const std::string ini =
      FFolder.WriteFile("app.ini", "[Paths]\nHome = C:\\App\\ \nQuoted=\"two words\"\n"
                                   "Percent=50%\nTwo=ends\\\\\n"
                                   "Long=" + std::string(3000, 'v') + "\n");
  const std::string copy = FFolder.WriteFile("PXVER.tmp", "[Versions]\nApp=2.0\n");
  ExpectOutcomes(FParser, {
      {"[GetIniValue(" + ini + ",paths,HOME,x)]", "C:\\App"},
      {"[GetIniValue(" + ini + ",Paths,Quoted,)]", "two words"},
      {"[GetIniValue(" + ini + ",Paths,Percent,)]", "50"},
      {"[GetIniValue(" + ini + ",Paths,Missing,dflt\\)]", "dflt"},
      {"[GetIniValue(" + ini + ",Paths,Missing,)]", ""},
      // Only one trailing backslash goes, from a value and from a default.
      {"[GetIniValue(" + ini + ",Paths,Two,)]", "ends\\"},
      {"[GetIniValue(" + ini + ",Paths,Missing,two\\\\)]", "two\\"},
      {"[getinivalue(" + ini + ",Paths,Home,lower)]", "C:\\App"},
      {"[GetIniValue(" + FFolder / "absent.ini" + ",Paths,Home,none)]", "none"},
      {"[GetIniValue(app.ini,Paths,Home,)]", "C:\\App"},  // in the Windows folder
      {"[getinivalue(" + copy + ",Versions,App,)]", "2.0"},
  });
  EXPECT_EQ(FParser.Evaluate("[GetIniValue(" + ini + ",Paths,Long,)]"), std::string(2047, 'v'));

  const std::vector<std::string> lookups = FParser.IniLookups().Texts();
  // The copy in the ".tmp" file is left out; the rest is recorded as spelt.
  for (const std::string& line : lookups) EXPECT_EQ(line.find("PXVER"), std::string::npos);
  EXPECT_NE(std::find(lookups.begin(), lookups.end(),
                      "GetIniValue " + ini + ",paths,HOME,x ==> C:\\App"),
            lookups.end());
  EXPECT_NE(std::find(lookups.begin(), lookups.end(),
                      "GetIniValue app.ini,Paths,Home, ==> C:\\App"),
            lookups.end());
  EXPECT_NE(std::find(lookups.begin(), lookups.end(),
                      "getinivalue " + ini + ",Paths,Home,lower ==> C:\\App"),
            lookups.end());
  EXPECT_EQ(lookups.size(), 11u);
}

TEST_F(RoutineFixture, IniValuesHoldingVariablesAreSubstituted) {
  const std::string ini = FFolder.WriteFile("app.ini", "[S]\nRef=%Z%\nSelf=%X%\nCall=[Uppercase(c)]\n");
  // X refers to itself only by way of the file: its formula reads the key Self, whose value is
  // %X%. The text of the variable list does not show this.
  FParser.Variables() = TStringList{"Z=zed", "X=[GetIniValue(" + ini + ",S,Self,)]"};
  EXPECT_EQ(FParser.Evaluate("[GetIniValue(" + ini + ",S,Ref,)]"), "zed");
  // A "[" from a routine counts only when a "%" made the text go round again.
  EXPECT_EQ(FParser.Evaluate("[GetIniValue(" + ini + ",S,Call,)]"), "[Uppercase(c)]");
  // The call first yields "[Uppercase(c)]" in front of %Z%. The percent sign sends the text round
  // again, so the call that came from the file now runs and gives "C", followed by "zed".
  EXPECT_EQ(FParser.Evaluate("[GetIniValue(" + ini + ",S,Call,)]%Z%"), "Czed");
  // A routine result that brings back the reference that produced it ends at the bound.
  ASSERT_NO_THROW(FParser.ValidateVariables());
  EXPECT_EQ(Outcome(FParser, "%X%"),
            "!Evaluation nested deeper than " + std::to_string(TSyncParser::MaxEvaluationDepth) +
                " levels in %X%.");
  // With the variable gone the same lookup fails, because the %Z% read from the file is looked up
  // in the parser's own list.
  FParser.Variables() = TStringList{};
  EXPECT_EQ(Outcome(FParser, "[GetIniValue(" + ini + ",S,Ref,)]"), "!Variable not assigned: Z");
}

TEST_F(RoutineFixture, SetIniValueWritesBeforeReturning) {
  const std::string ini = FFolder / "new.ini";
  EXPECT_EQ(FParser.Evaluate("[SetIniValue(" + ini + ",Done,Version,\"2.0 b\")]"), "2.0 b");
  EXPECT_EQ(TemporaryFolder::ReadFile(ini), "[Done]\nVersion=2.0 b\n");
  EXPECT_EQ(FParser.Evaluate("[SetIniValue(" + ini + ",Done,Version,3)]"
                             "[GetIniValue(" + ini + ",DONE,version,)]"),
            "33");
  EXPECT_EQ(FParser.Evaluate("[SetIniValue(rel.ini,S,K,v)]"), "v");
  EXPECT_EQ(TemporaryFolder::ReadFile(FFolder / "rel.ini"), "[S]\nK=v\n");

  // The write made before a failure stays.
  const std::string other = FFolder / "other.ini";
  EXPECT_EQ(Outcome(FParser, "[SetIniValue(" + other + ",S,K,kept)][Nope()]"),
            "!Routine not recognized: Nope");
  EXPECT_EQ(TemporaryFolder::ReadFile(other), "[S]\nK=kept\n");

  const std::string unwritable = FFolder / "no-such-folder/x.ini";
  EXPECT_EQ(Outcome(FParser, "[SetIniValue(" + unwritable + ",S,K,v)]"),
            "!Unable to write to " + unwritable);
  EXPECT_EQ(Outcome(FParser, "[SetIniValue(f,s,k)]"),
            "!Routine SetIniValue: 3 parameters found but 4 expected.\r\nSetIniValue(f,s,k)");
}

TEST_F(RoutineFixture, SetIniValueWritesOnlyIniFilesOfTheirOwn) {
  // A home of its own, with a shell start-up file that a write would make run commands.
  TemporaryFolder home(TemporaryFolder::KeepTmpDir);
  const std::string startup = "# ~/.bashrc\nalias ll='ls -l'\n";
  const std::string bashrc = home.WriteFile(".bashrc", startup);
  const std::string notes = home.WriteFile("notes.txt", "[S]\nK=old\n");
  std::filesystem::create_directory(home / "folder.ini");
  ASSERT_EQ(symlink(bashrc.c_str(), (home / "planted.ini").c_str()), 0);
  ASSERT_EQ(symlink((home / "created-through-link").c_str(), (home / "dangling.ini").c_str()), 0);
  ASSERT_EQ(mkfifo((home / "pipe.ini").c_str(), 0600), 0);

  for (const std::string& target :
       {bashrc, notes, home / "folder.ini", home / "planted.ini", home / "dangling.ini",
        home / "pipe.ini", home / "new.ini.txt", std::string("relative.txt")}) {
    EXPECT_EQ(Outcome(FParser, "[SetIniValue(" + target + ",update,X,\"$(touch owned)\")]"),
              "!Unable to write to " + target);
  }
  EXPECT_EQ(TemporaryFolder::ReadFile(bashrc), startup) << "byte for byte";
  EXPECT_EQ(TemporaryFolder::ReadFile(notes), "[S]\nK=old\n");
  EXPECT_FALSE(std::filesystem::exists(home / "created-through-link"));
  EXPECT_FALSE(std::filesystem::exists(home / "new.ini.txt"));
  EXPECT_FALSE(std::filesystem::exists(FFolder / "relative.txt"));

  // The extension counts in any case; reading any file stays allowed.
  EXPECT_EQ(Outcome(FParser, "[SetIniValue(" + (home / "UPPER.INI") + ",S,K,v)]"), "v");
  EXPECT_EQ(Outcome(FParser, "[SetIniValue(" + (home / "Mixed.Ini") + ",S,K,w)]"), "w");
  EXPECT_EQ(TemporaryFolder::ReadFile(home / "Mixed.Ini"), "[S]\nK=w\n");
  EXPECT_EQ(Outcome(FParser, "[GetIniValue(" + notes + ",S,K,)]"), "old");
  EXPECT_EQ(Outcome(FParser, "[Exists(" + bashrc + ")]"), "1");
}

TEST_F(RoutineFixture, GetRegValueReadsBelowTheMachineKey) {
  SetRegistryValue("SOFTWARE\\Maker\\App", "Path", REG_SZ, std::string("C:\\App\\\0junk", 12));
  SetRegistryValue("SOFTWARE\\Maker\\App", "", REG_SZ, std::string("default value\0", 14));
  SetRegistryValue("SOFTWARE\\Maker\\App", "Empty", REG_SZ, std::string("\0", 1));
  SetRegistryValue("SOFTWARE\\Maker\\App", "Expand", REG_EXPAND_SZ, std::string("%Z%\\bin\0", 9));
  SetRegistryValue("SOFTWARE\\Maker\\App", "Number", REG_DWORD, std::string("\1\0\0\0", 4));
  FParser.Variables().Add("Z=zed");
  ExpectOutcomes(FParser, {
      {"[GetRegValue(SOFTWARE\\Maker,\\App,Path,x)]", "C:\\App"},
      {"[GetRegValue(\\SOFTWARE\\,Maker\\App,path,x)]", "C:\\App"},
      {"[GetRegValue(SOFTWARE\\Maker\\App,,\"\",x)]", "default value"},
      {"[GetRegValue(SOFTWARE\\Maker\\App,,Empty,dflt\\)]", "dflt"},
      {"[GetRegValue(SOFTWARE\\Maker\\App,,Missing,dflt)]", "dflt"},
      {"[GetRegValue(SOFTWARE\\Maker\\App,,Expand,x)]", "zed\\bin"},
      {"[GetRegValue(SOFTWARE\\Maker\\App,,Number,dflt)]", ""},
      {"[GetRegValue(SOFTWARE\\Maker\\New,,Value,made)]", "made"},
      {"[GetRegValue(,,Missing,root)]", "root"},  // the machine key itself
      {"[GetRegValue(a,b,c)]",
       "!Routine GetRegValue: 3 parameters found but 4 expected.\r\nGetRegValue(a,b,c)"},
  });
  // The missing key was created and persisted.
  EXPECT_NE(TemporaryFolder::ReadFile(FFolder / "registry.reg")
                .find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\New]"),
            std::string::npos);
}

TEST_F(RoutineFixture, GetRegValueGivesNothingWhereTheStoreCannotBeWritten) {
  // A plain file stands where the store's folder would have to be, so the store cannot be created.
  // The key is missing as well, and the result is empty text instead of the default.
  const std::string blocker = FFolder.WriteFile("plain-file", "x");
  setenv("PRAVEX_REGISTRY", (blocker + "/registry.reg").c_str(), 1);
  EXPECT_EQ(FParser.Evaluate("[GetRegValue(SOFTWARE\\Maker,,Value,dflt)]"), "");
}

class UrlRoutineFixture : public RoutineFixture {
protected:
  // The base version must be called by hand, as this one replaces it; without it the environment
  // would not point into the test's folder.
  void SetUp() override {
    RoutineFixture::SetUp();
    FParser.SetTransfer(&FTransfer);
    FServer.Serve("/files/Support/logo.bmp", "logo bytes");
  }

  HttpTestServer FServer;
  TSyncTransferHTTP FTransfer;
};

TEST_F(UrlRoutineFixture, GetURLFileFetchesIntoANewTemporaryFile) {
  const std::string path =
      FParser.Evaluate("[GetURLFile(" + FServer.Host() + ",files/Support,logo.bmp)]");
  const std::string name = std::filesystem::path(path).filename();
  EXPECT_EQ(name.rfind("QNL", 0), 0u) << path;
  EXPECT_EQ(path.rfind(FFolder.Path(), 0), 0u) << path;
  EXPECT_EQ(TemporaryFolder::ReadFile(path), "logo bytes");
  EXPECT_EQ(FServer.RequestCount("/files/Support/logo.bmp"), 1);
  EXPECT_EQ(FTransfer.Destination(), path);

  // GetFTPFile takes host, path and file from positions 0, 3 and 4.
  const std::string second = FParser.Evaluate("[GetFTPFile(" + FServer.Host() +
                                              ",user,password,files/Support,logo.bmp,extra)]");
  EXPECT_NE(second, path);
  EXPECT_EQ(TemporaryFolder::ReadFile(second), "logo bytes");
  EXPECT_EQ(FServer.RequestCount("/files/Support/logo.bmp"), 2);

  // The fetched file can go straight on to GetIniValue; that lookup is not recorded.
  FServer.Serve("/files/Support/v.ini", "[V]\nApp=3.1\n");
  EXPECT_EQ(FParser.Evaluate("[GetIniValue([GetURLFile(" + FServer.Host() +
                             ",files/Support,v.ini)],V,App,)]"),
            "3.1");
  EXPECT_EQ(FParser.IniLookups().Count(), 0);
}

// A command run from the message pump while a download waits may evaluate a formula of its own;
// that evaluation starts afresh instead of counting against the one that waits.
TEST_F(UrlRoutineFixture, AnEvaluationDuringADownloadHasTheWholeBound) {
  // The longest chain of references that evaluates on its own.
  TStringList& variables = FParser.Variables();
  int links = 0;
  for (;; ++links) {
    variables = TStringList{};
    for (int i = 0; i < links; ++i)
      variables.Add("C" + std::to_string(i) + "=%C" + std::to_string(i + 1) + "%");
    variables.Add("C" + std::to_string(links) + "=end");
    if (Outcome(FParser, "%C0%") != "end") break;
  }
  --links;
  ASSERT_GT(links, 100);
  variables = TStringList{};
  for (int i = 0; i < links; ++i)
    variables.Add("C" + std::to_string(i) + "=%C" + std::to_string(i + 1) + "%");
  variables.Add("C" + std::to_string(links) + "=end");

  std::vector<std::string> nested;
  FTransfer.SetOnStatus([&](TSyncStatusKind, const std::string&, std::int32_t, std::int32_t) {
    if (nested.empty()) nested.push_back(Outcome(FParser, "%C0%"));
  });
  const std::string path =
      FParser.Evaluate("[GetURLFile(" + FServer.Host() + ",files/Support,logo.bmp)]");
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0], "end");
  EXPECT_EQ(TemporaryFolder::ReadFile(path), "logo bytes");
}

TEST_F(UrlRoutineFixture, FailuresOfTheFetchRoutines) {
  FServer.Fail("/files/missing.txt", 404);
  const std::string failure =
      Outcome(FParser, "[GetURLFile(" + FServer.Host() + ",files,missing.txt)]");
  // Only the beginning is compared, since more detail may follow the URL.
  EXPECT_EQ(failure.rfind("!Error downloading URL: http://" + FServer.Host() + "/files/missing.txt", 0), 0u)
      << failure;
}

TEST_F(RoutineFixture, FetchRoutinesCheckTheirArguments) {
  // GetFTPFile has no count check of its own and reads positions 0, 3 and 4 in turn, so the
  // failure names the first one missing: 4 with four parameters, 3 with one, 0 with none. The last
  // case gets past the count and fails because this fixture sets no transfer.
  ExpectOutcomes(FParser, {
      {"[GetFTPFile(h,u,p,d)]", "!List index out of bounds (4)"},
      {"[GetFTPFile(h)]", "!List index out of bounds (3)"},
      {"[GetFTPFile()]", "!List index out of bounds (0)"},
      {"[GetURLFile(h,p)]",
       "!Routine GetURLFile: 2 parameters found but 3 expected.\r\nGetURLFile(h,p)"},
      {"[GetURLFile(h,p,f)]", "!Routine GetURLFile: no transfer object is set."},
  });
}

TEST_F(RoutineFixture, FilterRefusesRoutines) {
  // The filter receives the routine's own spelling, not the formula's, so an exact comparison with
  // "Uppercase" also admits "uppercase".
  FParser.SetRoutineFilter([](const std::string& name) { return name == "Uppercase"; });
  EXPECT_EQ(FParser.Evaluate("[uppercase(a)]"), "A");
  const std::string ini = FFolder / "x.ini";
  EXPECT_EQ(Outcome(FParser, "[setinivalue(" + ini + ",S,K,V)]"),
            "!Routine not allowed: SetIniValue");
  // The refusal comes before the routine runs, so no file is written.
  EXPECT_FALSE(std::filesystem::exists(ini));
}

}  // namespace
