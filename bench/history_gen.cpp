// Writes a history of realistic events into a working folder, for the
// benchmarks and for trying the history window on a history of many years.
// Usage: history_gen FOLDER [events (100000)] [seed (1)] [units (events / 20)]
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "history_generator.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: history_gen FOLDER [events] [seed] [units]\n");
    return 2;
  }
  dialset::bench::HistoryShape shape;
  if (argc > 2) shape.events = std::atoi(argv[2]);
  if (argc > 3) shape.seed = static_cast<unsigned>(std::atoi(argv[3]));
  if (argc > 4) shape.units = std::atoi(argv[4]);
  std::filesystem::create_directories(argv[1]);
  const auto started = std::chrono::steady_clock::now();
  const auto made = dialset::bench::GenerateHistory(argv[1], shape);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!made.problem.empty()) {
    std::fprintf(stderr, "history_gen: %s\n", made.problem.c_str());
    return 1;
  }
  std::printf("%d events of %d units written in %.1f s\n", made.events, made.units, seconds);
  return 0;
}
