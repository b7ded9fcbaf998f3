// A plot of 10,000 points drawn: the dots, the axes and the text, in braille
// on 80x24 and as SVG. Goal: under 20 ms.

#include <benchmark/benchmark.h>

#include <cmath>

#include "plot/plot.h"

namespace {

quintaro::plotdata points(int n) {
  quintaro::plotdata d{"x", {}, {{"sin(x) * x", {}}}};
  for (int i = 0; i < n; ++i) {
    const double x = i * 100.0 / n;
    d.x.push_back(x);
    d.curves[0].y.push_back(std::sin(x) * x);
  }
  return d;
}

void BM_PlotText(benchmark::State& state) {
  const quintaro::plotdata d = points(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto p = quintaro::drawplot(d, 80, 24, quintaro::plotdots::braille);
    benchmark::DoNotOptimize(quintaro::plottext(p, true));
  }
}
BENCHMARK(BM_PlotText)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlotSvg(benchmark::State& state) {
  const quintaro::plotdata d = points(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quintaro::plotsvg(d));
}
BENCHMARK(BM_PlotSvg)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
