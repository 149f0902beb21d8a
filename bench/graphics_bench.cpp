// The plain fill of the whole empty 640 x 480 screen: every pixel is visited
// once, so this is the longest fill the program can meet.
#include <benchmark/benchmark.h>

#include "platform/drawing/graphics.h"

namespace platform::graphics {
namespace {

void BM_FloodFillWholeScreen(benchmark::State& state) {
  Screen screen;
  screen.select(ScreenMode::graphics);
  int colour = 1;
  for (auto _ : state) {
    flood_fill(screen, {320, 240}, colour, 15);
    colour = colour == 1 ? 2 : 1;
  }
  if (screen.picture().pixel(639, 479) == 0) state.SkipWithError("the fill did not reach the corner");
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_FloodFillWholeScreen)->Unit(benchmark::kMillisecond);

void BM_TiledFillWholeScreen(benchmark::State& state) {
  Screen screen;
  screen.select(ScreenMode::graphics);
  const std::string side_tile("\x55\x55\x55\x00\xAA\xAA\xAA\x00", 8);
  for (auto _ : state) {
    state.PauseTiming();
    screen.clear();
    state.ResumeTiming();
    flood_fill_tiled(screen, {320, 240}, side_tile, 15);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TiledFillWholeScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace platform::graphics
