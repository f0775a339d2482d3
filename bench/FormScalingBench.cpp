// This file holds the form scaling benchmark: generated sites of 1,000 and 10,000 jobs started,
// listed and validated through the whole form (offscreen), their cost per job beyond the form's
// fixed delays, against the engine alone on the same sites.
#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/JobsSite.h"
#include "bench/PairedRounds.h"
#include "tests/control/FormTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a user waits for: from the start tick until the list stands validated, with the header
// animation and the start-up. The tick itself is called at once, so the timer's second is left
// out. Throws unless every job ended in its row.
double FormSeconds(int jobs) {
  JobsSite site(jobs);
  AnsweringBoxes boxes;
  auto form = MakeForm();
  form->SetConfigFile(site.ConfigUrl());
  const auto started = Clock::now();
  Application->Guard(form.get(), [&] { form->tiInitTimer(form->tiInit); });
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  TListItems* rows = form->lvProducts->Items();
  if (!boxes.Requests.empty()) throw std::runtime_error("the form said: " + boxes.Requests[0].Text);
  if (rows->Count() != jobs || rows->Item(jobs - 1)->SubItems()->Strings(0) != "Current")
    throw std::runtime_error("the form did not list and validate every job");
  return seconds;
}

// The runs' cost per job beyond what a run of a single group of jobs costs: the header
// animation, the start-up and the other fixed parts.
constexpr int FixedJobs = 5;

double FormCostPerJob(int jobs) {
  const double fixed = FormSeconds(FixedJobs);
  return (FormSeconds(jobs) - fixed) / (jobs - FixedJobs);
}

double EngineCostPerJob(int jobs) {
  const double fixed = RunEngine(FixedJobs).Total();
  return (RunEngine(jobs).Total() - fixed) / (jobs - FixedJobs);
}

void PrintCosts(const char* side, const PairedRatio& ratio, int small, int large) {
  std::printf("%-7s cost per job: %8.1f us at %d jobs, %8.1f us at %d jobs; growth per added "
              "job %8.1f us\n",
              side, ratio.MedianSecond * 1e6, small, ratio.MedianFirst * 1e6, large,
              (ratio.MedianFirst * large - ratio.MedianSecond * small) / (large - small) * 1e6);
}

int Measure(int rounds) {
  const int small = 1000, large = 10000;
  FormSeconds(FixedJobs);  // warms up Qt, the fonts and the loopback connection
  const PairedRatio form = RunPairedRounds(rounds, [&] { return FormCostPerJob(large); },
                                           [&] { return FormCostPerJob(small); });
  const PairedRatio engine = RunPairedRounds(rounds, [&] { return EngineCostPerJob(large); },
                                             [&] { return EngineCostPerJob(small); });
  std::printf("start, listing and validation through the whole form, offscreen; medians of %d "
              "rounds, beyond a run of %d jobs\n",
              rounds, FixedJobs);
  PrintCosts("form", form, small, large);
  PrintCosts("engine", engine, small, large);
  PrintPairedRatio("form cost per job, 10,000 / 1,000", form, "goal: at most 1.2");
  PrintPairedRatio("engine cost per job, 10,000 / 1,000", engine);
  std::printf("form / engine cost per job at %d jobs: %.1f\n", large,
              form.MedianFirst / engine.MedianFirst);
  const double growth = (form.MedianFirst * large - form.MedianSecond * small) / (large - small);
  std::printf("form growth per added job: %.3f ms (goal: at most 0.25 ms)\n", growth * 1e3);
  return 0;
}

}  // namespace

// form_scaling_bench [rounds]: rounds (default 3) pairs of form runs, then of engine runs.
int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  try {
    return Measure(rounds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "form_scaling_bench: %s\n", error.what());
    return 1;
  }
}
