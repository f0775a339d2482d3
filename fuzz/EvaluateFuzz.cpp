// This file holds the fuzz target of formula evaluation: the first line of the input is the
// formula, every further line a variable line. Evaluation must end with a result or an
// Exception, whatever the chains of references, so the bound on re-evaluation is exercised.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/TSyncParser.h"
#include "rtl/Exception.h"

namespace {

// Enough for every ordinary formula and variable list a fuzzer builds, small enough for
// thousands of runs per second.
constexpr std::int64_t FuzzWorkBound = 16 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t firstEnd = std::min(input.find('\n'), input.size());
  const std::string formula(input.substr(0, firstEnd));

  TSyncParser parser;
  // The default bound is sized for a release build; under the sanitizers a runaway formula would
  // take seconds to reach it, and the fuzzer would spend its time on the seeds.
  parser.SetWorkBound(FuzzWorkBound);
  // Only the routines that change nothing outside the process run; the others fail like any
  // refused call.
  parser.SetRoutineFilter([](const std::string& name) {
    return name == "Uppercase" || name == "LessThan" || name == "Exists";
  });
  std::size_t position = firstEnd + 1;
  while (position < input.size()) {
    const std::size_t end = std::min(input.find('\n', position), input.size());
    parser.Variables().Add(std::string(input.substr(position, end - position)));
    position = end + 1;
  }

  try {
    parser.ValidateVariables();
  } catch (const Exception&) {
    // Evaluation still has to cope with a list that validation refuses.
  }
  try {
    const std::string result = parser.Evaluate(formula);
    // A finished evaluation never leaves a variable reference behind.
    if (result.find('%') != std::string::npos) __builtin_trap();
  } catch (const Exception&) {
  }
  try {
    parser.SubstituteVariables(formula);
  } catch (const Exception&) {
  }
  return 0;
}
