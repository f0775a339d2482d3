// This file declares TSyncParser, the formula evaluator of an update session, and IndexOfVariable.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rtl/TStringList.h"

class TSyncTransferHTTP;

// Index of the first line of list ("name=value") whose name equals name without regard to the
// case of the ASCII letters; -1 when none does. A line without "=" has the empty name.
int IndexOfVariable(const TStringList& list, const std::string& name);

// Test seam: the date and time built-ins read this moment instead of the system clock; nullptr
// goes back to the clock.
void SetBuiltInClockForTesting(const std::chrono::system_clock::time_point* now);

// The one evaluator of a session. It owns the variable list ("name=value" lines, filled by the
// configuration and extended by the session) and the list of INI lookups made by formulas; it
// only refers to the session's transfer object, through which GetURLFile downloads.
//
// Every failure is an Exception carrying the system's message; nothing is caught, and effects
// made before the failure (INI values written, files fetched, lookups recorded) stay.
//
// Re-evaluation is bounded: a formula whose evaluation nests deeper than MaxEvaluationDepth
// levels, or whose evaluation scans more than WorkBound() characters in all, fails with
// "Evaluation nested deeper than %d levels in %s." or "Evaluation exceeded %d characters in
// %s.", naming the formula handed to the outermost Evaluate or SubstituteVariables. This stops
// circular chains (A=%B% with B=%A%, or a routine result that brings back its own reference).
//
// Used on the session's thread only. An evaluation may start while another one runs (a
// download pumps the message queue); each keeps its own scan state.
class TSyncParser {
public:
  static constexpr int MaxEvaluationDepth = 200;
  // The default of WorkBound, sized so that a release build gives up on a runaway formula
  // within a fraction of a second.
  static constexpr std::int64_t MaxEvaluationWork = 16 * 1024 * 1024;

  // Called with the routine's name before a routine runs; returning false refuses the call
  // with "Routine not allowed: %s". Without a filter every routine runs. Lets the fuzz harness
  // keep fuzzed formulas from writing to the machine.
  using RoutineFilter = std::function<bool(const std::string& routineName)>;

  TSyncParser();
  virtual ~TSyncParser();
  TSyncParser(const TSyncParser&) = delete;
  TSyncParser& operator=(const TSyncParser&) = delete;

  // Expands the routine calls, then substitutes the variables; text with neither "[" nor "%"
  // comes back unchanged.
  std::string Evaluate(const std::string& text);
  // Replaces every %name% by its built-in's or variable's raw value and evaluates the result
  // again; text without "%" comes back unchanged. "Variable not assigned: %s" for an unknown
  // name.
  std::string SubstituteVariables(const std::string& text);
  // Replaces every top-level [call] by the result of RunRoutine on its evaluated text.
  std::string ExpandRoutines(const std::string& text);
  // Refuses duplicate names and values naming their own variable; raises on the first problem.
  void ValidateVariables();
  // Appends the recorded lookups, sorted, to the session log and saves the log file.
  void LogIniLookups();
  // Runs one call text "Name(arguments)"; returns the routine's result.
  std::string RunRoutine(const std::string& call);

  TStringList& Variables() { return FVariables; }
  const TStringList& Variables() const { return FVariables; }
  // The session's transfer object; not owned. GetURLFile fails while none is set.
  TSyncTransferHTTP* Transfer() const { return FTransfer; }
  void SetTransfer(TSyncTransferHTTP* transfer) { FTransfer = transfer; }
  // The recorded lookup lines in their sorted order.
  TStringList IniLookups() const;
  void SetRoutineFilter(RoutineFilter filter) { FRoutineFilter = std::move(filter); }
  // The characters one outermost evaluation may scan in all. A lower bound lets a slow build
  // (the fuzz harness under the sanitizers) reach the bound's failure quickly.
  std::int64_t WorkBound() const { return FWorkBound; }
  void SetWorkBound(std::int64_t bound) { FWorkBound = bound; }

private:
  friend class EvaluationScope;
  friend class DetachedEvaluation;

  // The scans themselves; the public operations add one level of the bound around them.
  std::string ExpandText(const std::string& text);
  std::string SubstituteText(const std::string& text);
  // The routines, each with its checked argument list.
  std::string GetIniValue(const std::string& name, const std::vector<std::string>& arguments);
  std::string GetRegValue(const std::vector<std::string>& arguments);
  std::string GetURLFile(const std::vector<std::string>& arguments);
  void AddIniLookup(const std::string& line);

  TStringList FVariables;
  TSyncTransferHTTP* FTransfer = nullptr;
  // Sorted by the locale's collation without regard to case: the key is the line's collation
  // key, so equal keys are the duplicates that are dropped.
  std::map<std::string, std::string> FIniLookups;
  RoutineFilter FRoutineFilter;
  std::int64_t FWorkBound = MaxEvaluationWork;

  // State of the evaluation in progress, kept for the bound on re-evaluation.
  int FDepth = 0;
  std::int64_t FWork = 0;
  std::string FOuterText;
};
