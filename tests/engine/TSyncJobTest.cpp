// This file tests the job tree: the loader's top-level rule, cycles and order, the update files,
// and the resolution of a job's state, over real configuration and INI files.
#include "engine/TSyncJob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/TSyncConfigINI.h"
#include "engine/TSyncParser.h"
#include "engine/TSyncUpdateFile.h"
#include "rtl/Exception.h"
#include "support/QNL_General.h"
#include "support/QNL_LoggerObj.h"
#include "tests/fixtures/TemporaryFolder.h"

namespace {

// A configuration file in a fresh folder, loaded as the start-up loads it.
class JobTree {
public:
  // The given text goes straight after the [GENERAL] keys, so it can add general keys before its
  // first section header. TempDir is added by hand because the folder's path is known only at run
  // time; a [VARIABLES] value may still mention %TempDir%, since it is evaluated when something
  // refers to it.
  explicit JobTree(const std::string& text, const std::string& general = "FTPHost=general.host\r\n"
                                                                         "FTPPath=general/path\r\n") {
    FFileName = FFolder.WriteFile("config.ini", "[GENERAL]\r\n" + general + text);
    FConfig = std::make_unique<TSyncConfigINI>(FFileName);
    FConfig->SetParser(&FParser);
    FConfig->LoadGeneral();
    FConfig->LoadVariables();
    FParser.Variables().Add("TempDir=" + FFolder.Path() + "/");
  }
  // The destructor body runs before the members are destroyed, so the jobs are freed while the
  // parser they were built with still exists.
  ~JobTree() { FreeStringListObjects(FJobs); }

  // Kept apart from the constructor so that a test can write further files first, or catch a
  // failing load and still look at FJobs afterwards.
  void Load() { FConfig->LoadJobs(FJobs); }

  // The tree as text: each job by its section name, its update files' keys in braces and its
  // dependents in parentheses; top-level jobs separated by blanks.
  std::string Shape() const {
    // Two top-level jobs, the second with files a and b and a child c holding file k, read
    // "JOB_X{x} JOB_Y{a,b}(c{k})".
    std::string shape;
    for (int index = 0; index < FJobs.Count(); ++index) {
      if (index) shape += " ";
      shape += ShapeOf(*static_cast<TSyncJob*>(FJobs.Objects(index)));
    }
    return shape;
  }

  // Shows the section name, not the evaluated Name. The recursion ends only because no job stands
  // below itself; a cycle left in the tree would recurse without end instead of giving a wrong
  // text.
  static std::string ShapeOf(const TSyncJob& job) {
    std::string shape = job.SectionName();
    // Braces and parentheses appear only around something, so a job without files reads
    // "JOB_P(child{c})" and not "JOB_P{}(child{c})".
    if (job.UpdateFileCount()) {
      shape += "{";
      for (int index = 0; index < job.UpdateFileCount(); ++index)
        shape += (index ? "," : "") + job.UpdateFiles()[index];
      shape += "}";
    }
    if (job.DependentCount()) {
      shape += "(";
      for (int index = 0; index < job.DependentCount(); ++index)
        shape += (index ? " " : "") + ShapeOf(*job.GetDependent(index));
      shape += ")";
    }
    return shape;
  }

  // The cast is unchecked: the list must hold a TSyncJob at this index. The job stays owned by
  // FJobs, so the reference ends with the next Load or with the tree.
  TSyncJob& At(int index) const { return *static_cast<TSyncJob*>(FJobs.Objects(index)); }

  TemporaryFolder FFolder;
  std::string FFileName;
  TSyncParser FParser;
  std::unique_ptr<TSyncConfigINI> FConfig;
  TStringList FJobs;
};

struct ShapeCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* Name;
  const char* Configuration;
  const char* Shape;
};

void PrintTo(const ShapeCase& shapeCase, std::ostream* stream) { *stream << shapeCase.Name; }

class LoadJobsShape : public testing::TestWithParam<ShapeCase> {};

// Comparing the tree as one text checks job order, nesting, file keys and the absence of extra
// jobs at once.
TEST_P(LoadJobsShape, BuildsTheTree) {
  JobTree tree(GetParam().Configuration);
  tree.Load();
  EXPECT_EQ(tree.Shape(), GetParam().Shape);
}

const ShapeCase ShapeCases[] = {
    {"FileOrderAndDependents",
     "[JOB_B]\r\nUPDATEFILE=b,b.exe,\r\n"
     "[JOB_A]\r\nDEPENDENT1=JOB_C\r\nUPDATEFILE=a,a.exe,\r\n"
     "[JOB_C]\r\nUPDATEFILE=c,c.exe,\r\n",
     "JOB_B{b} JOB_A{a}(JOB_C{c})"},
    {"SectionWithoutFilesOrDependentsMakesNoJob",
     "[JOB_EMPTY]\r\nName=Nothing\r\n[JOB_A]\r\nUPDATEFILE=a,a.exe,\r\n", "JOB_A{a}"},
    {"OnlyDependentsMakeAJobWithoutFiles",
     "[JOB_P]\r\nDEPENDENT=child\r\n[child]\r\nUPDATEFILE=c,c.exe,\r\n", "JOB_P(child{c})"},
    {"DependentNamingNoSectionAddsNothing",
     "[JOB_P]\r\nUPDATEFILE=p,p.exe,\r\nDEPENDENT=missing\r\n", "JOB_P{p}"},
    {"DependentInAnotherCaseFindsItsSectionAndKeepsItOffTheTop",
     "[JOB_P]\r\nDEPENDENT=job_child\r\n[JOB_CHILD]\r\nUPDATEFILE=c,c.exe,\r\n",
     "JOB_P(job_child{c})"},
    // Names fold by Unicode simple folding (JOB_Ä, job_ä), also in the top-level rule.
    {"DependentInAnotherUnicodeCaseFindsItsSectionAndKeepsItOffTheTop",
     "[JOB_P]\r\nDEPENDENT=job_\xC3\xA4\r\n[JOB_\xC3\x84]\r\nUPDATEFILE=c,c.exe,\r\n",
     "JOB_P(job_\xC3\xA4{c})"},
    // Bytes that are no UTF-8 fold only by the ASCII letters: Latin-1 ä names no section Ä.
    {"DependentInLatin1NamesNoSection",
     "[JOB_P]\r\nUPDATEFILE=p,p.exe,\r\nDEPENDENT=job_\xE4\r\n[JOB_\xC4]\r\nUPDATEFILE=c,c.exe,\r\n",
     "JOB_P{p} JOB_\xC4{c}"},
    {"SectionOfTwoParentsStandsUnderBoth",
     "[JOB_P1]\r\nDEPENDENT=JOB_S\r\n[JOB_P2]\r\nDEPENDENT=JOB_S\r\n[JOB_S]\r\nUPDATEFILE=s,s.exe,\r\n",
     "JOB_P1(JOB_S{s}) JOB_P2(JOB_S{s})"},
    {"JobNamedOnlyByAPlainSectionIsAlsoTopLevel",
     "[JOB_X]\r\nUPDATEFILE=x,x.exe,\r\n[JOB_P]\r\nDEPENDENT=plain\r\n"
     "[plain]\r\nDEPENDENT=JOB_X\r\n",
     "JOB_X{x} JOB_P(plain(JOB_X{x}))"},
    {"HeaderWrittenTwiceGivesTwoJobsFromTheLastSection",
     "[JOB_T]\r\nUPDATEFILE=first,f.exe,\r\n[JOB_T]\r\nUPDATEFILE=last,l.exe,\r\n",
     "JOB_T{last} JOB_T{last}"},
    {"UpdateFilesInLineOrderBeforeDependents",
     "[JOB_A]\r\nDEPENDENT=d\r\nUPDATEFILE2=second,2.exe,\r\nUPDATEFILE1=first,1.exe,\r\n"
     "[d]\r\nupdatefile=d,d.exe,\r\n",
     "JOB_A{second,first}(d{d})"},
    // Every line of a repeated DEPENDENT key name counts, for the tree and for the top level.
    {"RepeatedDependentKeyNameAttachesEveryLine",
     "[JOB_P]\r\nDEPENDENT=JOB_C1\r\nDEPENDENT=JOB_C2\r\n"
     "[JOB_C1]\r\nUPDATEFILE=c1,c1.exe,\r\n[JOB_C2]\r\nUPDATEFILE=c2,c2.exe,\r\n",
     "JOB_P(JOB_C1{c1} JOB_C2{c2})"},
    // Cycles: the DEPENDENT line that leads back to a section on the loading path adds nothing.
    {"SelfReferenceBelowATopLevelJob",
     "[JOB_TOP]\r\nDEPENDENT=self\r\n[self]\r\nUPDATEFILE=s,s.exe,\r\nDEPENDENT=SELF\r\n",
     "JOB_TOP(self{s})"},
    {"SelfReferenceInAnotherUnicodeCase",
     "[JOB_TOP]\r\nDEPENDENT=\xC3\xA4\r\n[\xC3\xA4]\r\nUPDATEFILE=s,s.exe,\r\nDEPENDENT=\xC3\x84\r\n",
     "JOB_TOP(\xC3\xA4{s})"},
    {"TwoSectionCycle",
     "[JOB_TOP]\r\nDEPENDENT=b\r\n[b]\r\nUPDATEFILE=b,b.exe,\r\nDEPENDENT=c\r\n"
     "[c]\r\nUPDATEFILE=c,c.exe,\r\nDEPENDENT=b\r\n",
     "JOB_TOP(b{b}(c{c}))"},
    {"CycleBackToTheTopLevelJob",
     "[JOB_A]\r\nUPDATEFILE=a,a.exe,\r\nDEPENDENT=other\r\n[other]\r\nDEPENDENT=JOB_A\r\n", "JOB_A{a}"},
    // A JOB_ section that names itself is a dependent name, so it is never a top-level job.
    {"SelfReferencingJobSectionMakesNoJob",
     "[JOB_SELF]\r\nUPDATEFILE=s,s.exe,\r\nDEPENDENT=JOB_SELF\r\n[JOB_OK]\r\nUPDATEFILE=o,o.exe,\r\n",
     "JOB_OK{o}"},
    {"TwoJobSectionsNamingEachOtherMakeNoJob",
     "[JOB_X]\r\nUPDATEFILE=x,x.exe,\r\nDEPENDENT=JOB_Y\r\n"
     "[JOB_Y]\r\nUPDATEFILE=y,y.exe,\r\nDEPENDENT=JOB_X\r\n",
     ""},
};

// Without the name generator the cases would be numbered, and a failure would not tell which rule
// broke.
INSTANTIATE_TEST_SUITE_P(JobTree, LoadJobsShape, testing::ValuesIn(ShapeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The path is JOB_TOP, b, c and then b again, so the line in section c is the one that is stopped,
// and the message names b, the section it leads back to.
TEST(TSyncConfigINI, LoadJobsLogsTheCycleItStops) {
  JobTree tree("[JOB_TOP]\r\nDEPENDENT=b\r\n[b]\r\nUPDATEFILE=b,b.exe,\r\nDEPENDENT=c\r\n"
               "[c]\r\nUPDATEFILE=c,c.exe,\r\nDEPENDENT=b\r\n");
  tree.Load();
  TStringList lines;
  Logger->GetLines(lines, false);
  // The log is shared by the whole process, so the test looks just at its newest entry, and by
  // search, because the entry may hold more than the message.
  EXPECT_NE(lines[lines.Count() - 1].find("### Circular DEPENDENT reference to section b ignored."),
            std::string::npos);
  // The stopped line leaves the rest of the tree linked as usual.
  const TSyncJob& b = *tree.At(0).GetDependent(0);
  EXPECT_EQ(b.Parent(), &tree.At(0));
  EXPECT_EQ(b.GetDependent(0)->Parent(), &b);
  // Section c keeps its own job and loses only the dependent that would have closed the circle.
  EXPECT_EQ(b.GetDependent(0)->DependentCount(), 0);
}

// A load that appended to the list would give "JOB_A{a} JOB_A{a}" here.
TEST(TSyncConfigINI, LoadJobsReplacesWhatTheListHeld) {
  JobTree tree("[JOB_A]\r\nUPDATEFILE=a,a.exe,\r\n");
  tree.Load();
  tree.Load();
  EXPECT_EQ(tree.Shape(), "JOB_A{a}");
}

// JOB_A covers three sources of a value: a repeated key, where the first line counts, a key of its
// own, and an empty key, which falls back to [GENERAL]. JOB_B has no FTP keys and so takes the
// general host.
TEST(TSyncConfigINI, LoadJobSetsTheFieldsFromTheFirstKeyLines) {
  JobTree tree(
      "[VARIABLES]\r\nProduct=Widget\r\n"
      "[JOB_A]\r\nName=%Product% Pro\r\nName=ignored\r\nExistFormula=1\r\nUPDATEFILE=a,a.exe,\r\n"
      "RefreshVersion=r\r\nFTPHost=own.host\r\nFTPPath=\r\n"
      "[JOB_B]\r\nUPDATEFILE=b,b.exe,\r\n");
  tree.Load();
  const TSyncJob& a = tree.At(0);
  EXPECT_EQ(a.GetName(), "Widget Pro");
  EXPECT_EQ(a.GetRefreshVersion(), "r");
  EXPECT_EQ(a.GetFTPHost(), "own.host");
  EXPECT_EQ(a.GetFTPPath(), "general/path");  // empty: the general value as evaluated at load
  EXPECT_EQ(tree.At(1).GetFTPHost(), "general.host");
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(a.FileSize(), 0);
  // ExistFormula is 1, yet Exist is still false: loading leaves the state flags alone until
  // ResolveSettings runs.
  EXPECT_FALSE(a.Exist() || a.Stale() || a.Expired() || a.Selected() || a.Error());
}

TEST(TSyncConfigINI, LoadJobEvaluatesKeysNamesAndHostAtLoadTime) {
  JobTree tree(
      "[JOB_A]\r\nDEPENDENT=kid\r\n"
      "FTPHost=[SetIniValue(%TempDir%effects.ini,Load,Host,h)]\r\n"
      "[kid]\r\nName=[SetIniValue(%TempDir%effects.ini,Load,Name,n)]\r\n"
      "UPDATEFILE=\"[SetIniValue(%TempDir%effects.ini,Load,Key,k)]\",k.exe,\r\n");
  tree.Load();
  const std::string effects = TemporaryFolder::ReadFile(tree.FFolder / "effects.ini");
  EXPECT_NE(effects.find("Host=h"), std::string::npos);
  EXPECT_NE(effects.find("Name=n"), std::string::npos);
  EXPECT_NE(effects.find("Key=k"), std::string::npos);
  EXPECT_EQ(tree.Shape(), "JOB_A(kid{k})");
  EXPECT_EQ(tree.At(0).Dependents()[0], "n");  // named by the child's Name
}

// "b,b.exe" has two items where three are needed; the trailing comma in the other lines supplies
// an empty third one. The failure ends the load, so JOB_C is not reached.
TEST(TSyncConfigINI, TwoItemUpdateFileFailsTheLoadAndKeepsTheJobsBefore) {
  JobTree tree("[JOB_A]\r\nUPDATEFILE=a,a.exe,\r\n[JOB_B]\r\nUPDATEFILE=b,b.exe\r\n"
               "[JOB_C]\r\nUPDATEFILE=c,c.exe,\r\n");
  try {
    tree.Load();
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // does not swallow it.
    FAIL() << "the load went through";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Incorrect parameter count in AddUpdateFile.");
  }
  // The job being built when the load failed is not in the list, while the finished one before it
  // stays usable.
  EXPECT_EQ(tree.Shape(), "JOB_A{a}");
}

// The child's Name is evaluated while its parent is being built, so the failure takes JOB_A with
// it and the list stays empty.
TEST(TSyncConfigINI, FailingDependentNameFailsTheLoad) {
  JobTree tree("[JOB_A]\r\nDEPENDENT=kid\r\n[kid]\r\nName=%Undefined%\r\nUPDATEFILE=k,k.exe,\r\n");
  EXPECT_THROW(tree.Load(), std::exception);
  EXPECT_EQ(tree.FJobs.Count(), 0);
}

// The update-file line is split before anything is evaluated; then each item is a formula.
TEST(TSyncJob, AddUpdateFileSplitsByTheCommaTextRule) {
  TSyncParser parser;
  parser.Variables().Add("Where=C:\\Temp");
  struct Case {
    const char* Value;
    const char* Key;
    const char* RemoteName;
    const char* Arguments;
  } const cases[] = {
      {"setup,setup.exe,/quiet", "setup", "setup.exe", "/quiet"},
      {"k,r,a,fourth ignored", "k", "r", "a"},
      {"k,r,/a /b", "k", "r", "/a"},
      {"k,r,\"/a /b\"", "k", "r", "/a /b"},
      {"\"[Uppercase(k)]\",r,\"/dir=\"\"%Where%\"\"\"", "K", "r", "/dir=\"C:\\Temp\""},
      {"k,r,", "k", "r", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Value);
    TSyncJob job(&parser);
    job.AddUpdateFile(test.Value);
    ASSERT_EQ(job.UpdateFileCount(), 1);
    const TSyncUpdateFile& file = *job.GetUpdateFile(0);
    EXPECT_EQ(file.GetKey(), test.Key);
    EXPECT_EQ(job.UpdateFiles()[0], test.Key);
    EXPECT_EQ(file.GetRemoteName(), test.RemoteName);
    EXPECT_EQ(file.GetArguments(), test.Arguments);
    EXPECT_EQ(file.GetLocalPath(), "");
    EXPECT_FALSE(file.Transferred() || file.Executed());
  }
}

TEST(TSyncJob, AddUpdateFileCountFailureAndSilentDiscard) {
  TSyncParser parser;
  TSyncJob job(&parser);
  // "k r" fails like "k,r" because the blank splits it into two items, and the empty text has no
  // items at all.
  for (const char* value : {"", "k", "k,r", "k r"}) {
    SCOPED_TRACE(value);
    try {
      job.AddUpdateFile(value);
      // Unlike FAIL, this does not return, so the remaining values are still tried.
      ADD_FAILURE() << "no failure";
    } catch (const Exception& error) {
      EXPECT_STREQ(error.what(), "Incorrect parameter count in AddUpdateFile.");
    }
  }
  // Other tests write to the same log, so the number of entries is compared before and after
  // instead of with a fixed number.
  const std::size_t linesBefore = [] {
    TStringList lines;
    Logger->GetLines(lines, false);
    return static_cast<std::size_t>(lines.Count());
  }();
  job.AddUpdateFile("%Undefined%,r,a");  // a key that cannot be evaluated: dropped without a word
  job.AddUpdateFile("kept,r,a");
  // Neither the four refused values nor the dropped one left an entry behind, so "kept" stands at
  // index 0.
  EXPECT_EQ(job.UpdateFileCount(), 1);
  EXPECT_EQ(job.UpdateFiles()[0], "kept");
  TStringList lines;
  Logger->GetLines(lines, false);
  EXPECT_EQ(static_cast<std::size_t>(lines.Count()), linesBefore);
}

// With one file, both neighbours of the valid range, -1 and 1, give null; with no dependents even
// index 0 does.
TEST(TSyncJob, IndexesOutOfRangeGiveNone) {
  TSyncParser parser;
  TSyncJob job(&parser);
  job.AddUpdateFile("k,r,a");
  EXPECT_NE(job.GetUpdateFile(0), nullptr);
  EXPECT_EQ(job.GetUpdateFile(-1), nullptr);
  EXPECT_EQ(job.GetUpdateFile(1), nullptr);
  EXPECT_EQ(job.GetDependent(0), nullptr);
  EXPECT_EQ(job.GetDependent(-1), nullptr);
}

// ResolveSettings over the job of a real section; the formulas read a real INI file.
class ResolveSettingsTest : public testing::Test {
protected:
  // Builds a new tree on each call, so a reference from an earlier call is dead afterwards. The
  // keys come after Name=App, and since the first line of a key counts they cannot replace that
  // name.
  TSyncJob& Load(const std::string& keys) {
    // make_unique builds the new tree before the assignment destroys the old one, so without this
    // reset two folders would exist at once.
    FTree.reset();  // first, so that the folders hand TMPDIR back in order
    FTree = std::make_unique<JobTree>(
        "[VARIABLES]\r\nInstalled=[GetIniValue(%TempDir%app.ini,App,Installed,0)]\r\n"
        "[JOB_A]\r\nUPDATEFILE=a,a.exe,\r\nName=App\r\n" + keys);
    // Written after the tree is built, because the file goes into the tree's own folder, and
    // before the formulas are resolved, so that %Installed% gives 1.
    FTree->FFolder.WriteFile("app.ini", "[App]\r\nInstalled=1\r\nVersion=1.0\r\n");
    FTree->Load();
    return FTree->At(0);
  }
  std::unique_ptr<JobTree> FTree;
};

TEST_F(ResolveSettingsTest, StateFlagsFollowTheExactTruth) {
  struct Case {
    const char* Exist;
    const char* Expired;
    const char* Stale;
    bool WantExist, WantExpired, WantStale;
  } const cases[] = {
      {"%Installed%", "0", "1", true, false, true},
      {"1", "1", "1", true, true, false},  // expired wins: stale is not looked at
      {"1", "", "", true, false, false},
      {"[Uppercase(\" 1\")]", "1", "1", false, false, false},  // blanks count
      {"01", "1", "1", false, false, false},
      {"0", "%Undefined%", "%Undefined%", false, false, false},  // never evaluated
      {"", "1", "1", false, false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.Exist) + "/" + test.Expired + "/" + test.Stale);
    TSyncJob& job = Load(std::string("ExistFormula=") + test.Exist + "\r\nExpiredFormula=" +
                         test.Expired + "\r\nStaleFormula=" + test.Stale + "\r\n");
    EXPECT_TRUE(job.ResolveSettings());
    EXPECT_EQ(job.Exist(), test.WantExist);
    EXPECT_EQ(job.Expired(), test.WantExpired);
    EXPECT_EQ(job.Stale(), test.WantStale);
    EXPECT_FALSE(job.Error());
  }
}

TEST_F(ResolveSettingsTest, FileSizeReadsDecimalAndHexadecimal) {
  // Hexadecimal may be written with 0x or $: "0x10" is 16 and "$ff" is 15 * 16 + 15 = 255. The
  // last case is the largest signed 32-bit value; one more is a failure in the next test. An empty
  // formula means 0.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"", 0}, {"1000", 1000}, {" -5", -5}, {"0x10", 16}, {"$ff", 255}, {"2147483647", 2147483647},
  };
  for (const auto& [formula, size] : cases) {
    SCOPED_TRACE(formula);
    TSyncJob& job = Load(std::string("FileSizeFormula=") + formula + "\r\n");
    EXPECT_TRUE(job.ResolveSettings());
    EXPECT_EQ(job.FileSize(), size);
  }
}

TEST_F(ResolveSettingsTest, FailureSetsErrorLogsTheBlockAndKeepsEarlierFlags) {
  // The size is worked out after the flags, so its failure finds Exist and Stale already set.
  // 2147483648 is one above the 32-bit limit and fails like plain text. The third tail starts at a
  // line break, which leaves the exception's class unchecked.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "EConvertError\r\n'abc' is not a valid integer value"},
      {"2147483648", "EConvertError\r\n'2147483648' is not a valid integer value"},
      {"%Undefined%", "\r\nVariable not assigned: Undefined"},
  };
  for (const auto& [formula, tail] : cases) {
    SCOPED_TRACE(formula);
    TSyncJob& job = Load(std::string("ExistFormula=1\r\nStaleFormula=1\r\nFileSizeFormula=") +
                         formula + "\r\n");
    EXPECT_FALSE(job.ResolveSettings());
    EXPECT_TRUE(job.Error());
    EXPECT_TRUE(job.Exist());
    EXPECT_TRUE(job.Stale());
    EXPECT_EQ(job.FileSize(), 0);
    TStringList lines;
    Logger->GetLines(lines, false);
    const std::string& last = lines[lines.Count() - 1];
    // The whole block is a single log entry with line breaks inside: the heading, then the
    // exception's class, then its message.
    EXPECT_NE(last.find(": \r\n### Exception in TSyncJob.ResolveSettings\r\n"), std::string::npos)
        << last;
    EXPECT_EQ(last.substr(last.size() - std::string(tail).size()), tail) << last;
    // A later good run leaves the error flag alone: only the phases clear it.
    EXPECT_FALSE(job.ResolveSettings());
    EXPECT_TRUE(job.Error());
  }
}

TEST_F(ResolveSettingsTest, RunsOverAFlippedValueKeepTheErrorAndAFailureKeepsTheSize) {
  TSyncJob& job = Load("FileSizeFormula=[GetIniValue(%TempDir%app.ini,App,Size,0)]\r\n");
  const auto writeSize = [&](const std::string& size) {
    FTree->FFolder.WriteFile("app.ini", "[App]\r\nSize=" + size + "\r\n");
  };
  struct Step {
    const char* Size;
    bool Result;
    bool Error;
    std::int32_t FileSize;
  } const steps[] = {
      {"1234", true, false, 1234},
      {"abc", false, true, 1234},  // the failing run leaves the size of the last good one
      {"99", true, true, 99},      // a good run overwrites the size but never clears the error
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Size);
    writeSize(step.Size);
    EXPECT_EQ(job.ResolveSettings(), step.Result);
    EXPECT_EQ(job.Error(), step.Error);
    EXPECT_EQ(job.FileSize(), step.FileSize);
  }
}

TEST_F(ResolveSettingsTest, ExistVariableValue) {
  // The result is the value of the first %name% in the formula. A lone percent sign names nothing
  // and gives empty text, and in the last case the undefined Other does no harm because Installed
  // comes before it.
  const std::pair<const char*, const char*> cases[] = {
      {"[Exists(x)]", ""},
      {"50%", ""},
      {"%Installed%", "1"},
      {"a%Installed%b%Other%", "1"},
  };
  for (const auto& [formula, value] : cases) {
    SCOPED_TRACE(formula);
    TSyncJob& job = Load(std::string("ExistFormula=") + formula + "\r\n");
    EXPECT_EQ(job.GetExistVariableValue(), value);
  }
  // The first name counts, also inside a routine call.
  TSyncJob& inCall = Load("ExistFormula=[Exists(%TempDir%x)]%Installed%\r\n");
  EXPECT_EQ(inCall.GetExistVariableValue(), FTree->FFolder.Path() + "/");
  TSyncJob& failing = Load("ExistFormula=%Undefined%\r\n");
  // Here the failure reaches the caller, whereas ResolveSettings catches it, logs it and returns
  // false.
  EXPECT_THROW(failing.GetExistVariableValue(), std::exception);
}

}  // namespace
