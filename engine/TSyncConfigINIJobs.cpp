// This file implements the job loader of TSyncConfigINI: the job sections become the job tree.
#include <exception>
#include <unordered_set>

#include "engine/TSyncConfigINI.h"
#include "engine/TSyncJob.h"
#include "engine/TSyncSessionText.h"
#include "rtl/CaseFold.h"
#include "rtl/Exception.h"
#include "support/QNL_General.h"
#include "support/QNL_LoggerObj.h"

namespace {

bool StartsWithText(const std::string& text, const std::string& upperPrefix) {
  return AsciiUpperCase(text.substr(0, upperPrefix.size())) == upperPrefix;
}

// Takes a section off the loading path when its load ends, also by an error.
class LoadingScope {
public:
  LoadingScope(std::unordered_set<std::string>& path, std::string name)
      : FPath(path), FName(std::move(name)) {
    FPath.insert(FName);
  }
  ~LoadingScope() { FPath.erase(FName); }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

private:
  std::unordered_set<std::string>& FPath;
  std::string FName;
};

// Logs the bound's "###" line and fails the load with its text.
[[noreturn]] void FailLoad(const std::string& reason) {
  Logger->Log("### " + reason);
  throw Exception(reason);
}

}  // namespace

void TSyncConfigINI::LoadJobs(TStringList& jobs) {
  FreeStringListObjects(jobs);
  FLoadedSections = 0;
  const TStringList sections = FIniFile.SectionNames();

  // Section names compare by their case folding, as the configuration file's lookups do.
  // Every DEPENDENT line of a JOB_ section counts, also one that repeats the key name of an
  // earlier line: LoadJob attaches the sections of all of them, so all of them stay off the top
  // level.
  std::unordered_set<std::string> dependentNames;
  for (int index = 0; index < sections.Count(); ++index) {
    if (!StartsWithText(sections[index], "JOB_")) continue;
    for (const MemIniLine& line : FIniFile.SectionLines(sections[index]))
      if (StartsWithText(line.Name, "DEPENDENT")) dependentNames.insert(FoldCase(line.Value));
  }

  for (int index = 0; index < sections.Count(); ++index) {
    const std::string& section = sections[index];
    if (!StartsWithText(section, "JOB_") || dependentNames.contains(FoldCase(section)))
      continue;
    if (std::unique_ptr<TSyncJob> job = LoadJob(section)) {
      std::string name = job->FSectionName;
      jobs.Add(std::move(name), std::move(job));
    }
  }
}

std::unique_ptr<TSyncJob> TSyncConfigINI::LoadJob(const std::string& section) {
  // The sections on the path from the top-level job down to this one are remembered; a
  // DEPENDENT value that names one of them again would recurse without end, so that line adds
  // nothing and the load goes on. A section reached again on another path is no cycle.
  std::string foldedName = FoldCase(section);
  if (FLoadingSections.contains(foldedName)) {
    Logger->Log("### Circular DEPENDENT reference to section " + section + " ignored.");
    return nullptr;
  }
  if (FLoadingSections.size() >= static_cast<std::size_t>(MaxJobDepth))
    FailLoad("Load jobs failed: dependent jobs nest deeper than " + std::to_string(MaxJobDepth) +
             " levels at section " + section + ".");
  if (FLoadedSections >= MaxLoadedJobs)
    FailLoad("Load jobs failed: the job sections make more than " +
             std::to_string(MaxLoadedJobs) + " jobs (one for each DEPENDENT path).");
  ++FLoadedSections;
  LoadingScope loading(FLoadingSections, std::move(foldedName));

  const std::vector<MemIniLine>& lines = FIniFile.SectionLines(section);
  std::unique_ptr<TSyncJob> job;
  // The update files come before the dependents, each in the order of their lines.
  for (const MemIniLine& line : lines) {
    if (!StartsWithText(line.Name, "UPDATEFILE")) continue;
    if (!job) job = std::make_unique<TSyncJob>(FParser);
    job->AddUpdateFile(line.Value);
  }
  for (const MemIniLine& line : lines) {
    if (!StartsWithText(line.Name, "DEPENDENT")) continue;
    std::unique_ptr<TSyncJob> child = LoadJob(line.Value);
    if (!child) continue;
    if (!job) job = std::make_unique<TSyncJob>(FParser);
    TSyncJob* childJob = child.get();
    job->AddDependent(std::move(child));
    childJob->FParent = job.get();
  }
  if (!job) return nullptr;

  // A job key counts by its first line.
  auto key = [&](const char* name) { return FIniFile.ReadFirstString(section, name, ""); };
  job->FSectionName = section;
  job->FName = key("Name");
  job->FExistFormula = key("ExistFormula");
  job->FStaleFormula = key("StaleFormula");
  job->FExpiredFormula = key("ExpiredFormula");
  job->FRefreshVersion = key("RefreshVersion");
  job->FFileSizeFormula = key("FileSizeFormula");
  // Host and path fall back to the GENERAL values, evaluated now, when the job's own evaluate
  // empty now.
  job->FFTPHost = key("FTPHost");
  if (job->GetFTPHost().empty()) job->FFTPHost = GetFTPHost();
  job->FFTPPath = key("FTPPath");
  if (job->GetFTPPath().empty()) job->FFTPPath = GetFTPPath();
  return job;
}
