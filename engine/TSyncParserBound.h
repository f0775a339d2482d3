// This file declares the guards that bound the re-evaluation of TSyncParser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TSyncParser;

// One level of nested evaluation. The outermost level remembers the formula for the messages
// and starts the count of scanned characters afresh; a level beyond MaxEvaluationDepth throws.
class EvaluationScope {
public:
  EvaluationScope(TSyncParser& parser, const std::string& text);
  ~EvaluationScope();
  EvaluationScope(const EvaluationScope&) = delete;
  EvaluationScope& operator=(const EvaluationScope&) = delete;

  // Adds characters scanned or produced to the evaluation's count; throws past the limit.
  static void CountWork(TSyncParser& parser, std::size_t characters);

private:
  TSyncParser& FParser;
};

// Sets the evaluation in progress aside while a routine waits for the outside world (a download
// pumps the message queue, and a command run from there may start an evaluation of its own,
// which must not count against this one); restores it at the end.
class DetachedEvaluation {
public:
  explicit DetachedEvaluation(TSyncParser& parser);
  ~DetachedEvaluation();
  DetachedEvaluation(const DetachedEvaluation&) = delete;
  DetachedEvaluation& operator=(const DetachedEvaluation&) = delete;

private:
  TSyncParser& FParser;
  int FDepth;
  std::int64_t FWork;
  std::string FOuterText;
};
