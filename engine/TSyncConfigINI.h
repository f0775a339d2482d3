// This file declares TSyncConfigINI, the loaded configuration file of an update session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "rtl/TMemIniFile.h"
#include "rtl/TStringList.h"

class TSyncParser;
class TSyncJob;

// The configuration over the local copy of the configuration file. Settings are held as raw
// formula text and evaluated with the session's evaluator on every accessor call; nothing
// evaluated is cached. Owns only its in-memory reading of the file; the evaluator and the jobs
// belong to the session.
//
// The most jobs one LoadJobs may make. A section named on several DEPENDENT paths makes one job
// per path, so a few kilobytes of sections can ask for millions; no real catalogue comes near.
inline constexpr int MaxLoadedJobs = 100000;
// The deepest nesting of dependent jobs that LoadJobs follows (a top-level job is level 1).
inline constexpr int MaxJobDepth = 64;

// Calling order: create, SetParser, LoadGeneral, LoadVariables, LoadJobs. Accessors may be called
// any time after LoadGeneral and propagate every evaluation failure.
class TSyncConfigINI {
public:
  // Reads the file; an empty configuration when it does not exist. A file that exists but cannot
  // be read throws Exception.
  explicit TSyncConfigINI(const std::string& fileName);
  virtual ~TSyncConfigINI();
  TSyncConfigINI(const TSyncConfigINI&) = delete;
  TSyncConfigINI& operator=(const TSyncConfigINI&) = delete;

  void SetParser(TSyncParser* parser) { FParser = parser; }
  TSyncParser* Parser() const { return FParser; }

  // Reads the GENERAL keys with their defaults; evaluates nothing.
  void LoadGeneral();
  // Replaces the evaluator's variables by the VARIABLES lines and validates them.
  void LoadVariables();
  // Frees the jobs held by jobs, empties it, and adds the top-level jobs (named by their section
  // names) with their update files and dependents. Past MaxLoadedJobs jobs or MaxJobDepth
  // levels it logs a "###" line and throws its text; the jobs completed before stay in jobs.
  void LoadJobs(TStringList& jobs);
  // The job of one section with its update files and dependents; none when the section yields
  // neither. A DEPENDENT value that leads back to a section being loaded on the same path adds
  // nothing (a "###" line is logged), so a cycle ends there.
  std::unique_ptr<TSyncJob> LoadJob(const std::string& section);

  std::string GetCompanyName();
  std::string GetCompanyURL();
  // Evaluates CompanyLogo and renames that file to its ".bmp" name, never replacing an existing
  // file; the new path, or empty when the formula is empty or the rename fails. Only a "QNL" file
  // right inside the private temporary folder (a fetched logo) is renamed; any other gives empty.
  std::string GetCompanyLogo();
  std::string GetSessionLogPath();
  std::string GetFTPHost();
  std::string GetFTPPath();
  // Upper-cased (ASCII letters only).
  std::string GetOptions();
  std::string GetVersionFile();
  std::string GetLogServer();
  // 0 until LoadGeneral; then the Retries key, or 2 when it is missing or no integer.
  std::int32_t Retries() const { return FRetries; }

  // The parsed file. The start-up sets one CustInfo key in it (in memory only) and reads that
  // section's lines; the job loader reads the job sections.
  TMemIniFile& IniFile() { return FIniFile; }
  const TMemIniFile& IniFile() const { return FIniFile; }

private:
  std::string Evaluate(const std::string& formula);

  TSyncParser* FParser = nullptr;
  std::string FCompanyName;
  std::string FCompanyURL;
  std::string FCompanyLogo;
  std::string FSessionLogPath;
  std::string FFTPHost;
  std::string FFTPPath;
  std::string FOptions;
  std::string FVersionFile;
  std::string FLogServer;
  std::int32_t FRetries = 0;
  TMemIniFile FIniFile;
  // Upper-cased names of the sections on the path that LoadJob is loading.
  std::unordered_set<std::string> FLoadingSections;
  // Sections that LoadJob has read since LoadJobs began: each one is a job in the making.
  int FLoadedSections = 0;
};

// The ".bmp" name of a file: the extension (from the last "." after the last "/", "\" or ":")
// replaced, or ".bmp" appended when there is none.
std::string ChangeFileExtToBmp(const std::string& fileName);

