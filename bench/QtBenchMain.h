// main() for benchmarks that paint: the program's application object on the offscreen
// platform unless another is asked for.
#pragma once

#include <benchmark/benchmark.h>

#include "vcl/TApplication.h"

// The platform is chosen before the application object is built, because Qt reads the variable
// during construction; an empty value counts as unset. The application also has to exist before
// the benchmarks run, since they create widgets, and as a local of main it outlives them all.
// Benchmark flags are parsed after it.
#define KAVOLT_QT_BENCHMARK_MAIN()                                                               \
  int main(int argc, char** argv) {                                                              \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
    vcl::TApplication app(argc, argv);                                                           \
    app.Initialize();                                                                            \
    benchmark::Initialize(&argc, argv);                                                          \
    benchmark::RunSpecifiedBenchmarks();                                                         \
    benchmark::Shutdown();                                                                       \
    return 0;                                                                                    \
  }
