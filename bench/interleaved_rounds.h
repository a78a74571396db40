// Interleaved rounds: every benchmark of a table runs once per round, in
// turn, so that a change in the machine's load weighs on all of them alike;
// a reporter then compares the medians of the rounds. Each run is named
// "<name>/round:<n>".
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace kavrelin::bench {

using NamedBenchmark = std::pair<const char*, void (*)(benchmark::State&)>;

// Registers `rounds` rounds of the benchmarks; configure sets each run's
// unit and length.
template <typename Configure>
void RegisterInterleavedRounds(std::initializer_list<NamedBenchmark> benchmarks, int rounds,
                               Configure configure) {
  for (int round = 0; round < rounds; ++round) {
    for (const auto& [name, function] : benchmarks) {
      configure(benchmark::RegisterBenchmark(
          (std::string(name) + "/round:" + std::to_string(round)).c_str(), function));
    }
  }
}

}  // namespace kavrelin::bench
