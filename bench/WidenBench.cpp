// Throughput of the widening routines on images of the game's sizes, built in
// memory so that no disk time is measured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formats/ByteOrder.h"
#include "formats/ByteStream.h"
#include "formats/Frame16.h"
#include "formats/RunCoding.h"
#include "formats/Seq16.h"
#include "widen/BackgroundWidener.h"
#include "widen/HudImageWidener.h"

namespace mwp {
namespace {

using Bytes = std::vector<uint8_t>;

// A run-coded layer and, alongside, one companion byte per stored colour.
struct GeneratedLayer {
  Bytes runs;
  // One entry for each row, holding where its first run starts, counted from the start of the
  // block and not of `runs`.
  std::vector<int32_t> offsets;
  Bytes companion;
  std::vector<int32_t> companionOffsets;
};

// Rows of a painted picture: mostly literals, with fills and transparent gaps.
GeneratedLayer PaintedRows(int width, int height, uint32_t seed) {
  // The fixed seeds that the callers pass give the same picture on every run of one build, so
  // timings can be compared.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> kind(0, 99);
  std::uniform_int_distribution<int> count(1, 63);
  std::uniform_int_distribution<int> colour(0, 0xFFFF);
  GeneratedLayer layer;
  for (int row = 0; row < height; ++row) {
    // The 4 is the slot that SetLayer puts before the rows, so it has to agree with
    // kBlockSizeSlotBytes. The first row starts at 4; if it takes 100 bytes, the second starts at
    // 104.
    layer.offsets.push_back(static_cast<int32_t>(4 + layer.runs.size()));
    layer.companionOffsets.push_back(static_cast<int32_t>(4 + layer.companion.size()));
    // n is at least 1 and at most `left`, so the loop ends and the runs of a row add up to exactly
    // `width`.
    for (int x = 0; x < width;) {
      const int left = width - x;
      const int choice = kind(random);
      // A long gap covers 64 to 127 pixels in one byte: n = 100 gives 0xC0 + 36 = 0xE4. With fewer
      // than 64 pixels left, such a choice falls through and becomes a literal.
      if (choice < 5 && left >= 64) {
        const int n = std::min(left, 64 + count(random));
        layer.runs.push_back(static_cast<uint8_t>(0xC0 + n - 64));
        x += n;
        continue;
      }
      const int n = std::min(left, count(random));
      if (choice < 55) {
        // The top two bits tell the kind and the low six the length, which is why `count` stops at
        // 63. A literal of 10 is 0x4A followed by 10 colours, and so by 10 companion bytes.
        layer.runs.push_back(static_cast<uint8_t>(0x40 + n));
        for (int i = 0; i < n; ++i) {
          AppendLE16(layer.runs, static_cast<uint16_t>(colour(random)));
          layer.companion.push_back(static_cast<uint8_t>(i));
        }
      } else if (choice < 85) {
        layer.runs.push_back(static_cast<uint8_t>(n));
        AppendLE16(layer.runs, static_cast<uint16_t>(colour(random)));
        // A fill stores a single colour however long it is, so it gets a single companion byte;
        // gaps store no colour and get none.
        layer.companion.push_back(0x80);
      } else {
        layer.runs.push_back(static_cast<uint8_t>(0x80 + n));
      }
      x += n;
    }
  }
  return layer;
}

// Gives a layer the rows of `runs`, which start at `offsets` counted from the
// start of the block.
void SetLayer(Frame16Layer& layer, const Bytes& runs, const std::vector<int32_t>& offsets) {
  layer.data.assign(kBlockSizeSlotBytes, 0);
  layer.data.insert(layer.data.end(), runs.begin(), runs.end());
  // The size counts the slot as well as the rows.
  layer.size = static_cast<uint32_t>(layer.data.size());
  layer.rowOffsets = offsets;
}

// The file of a record of the game's run-coded type with layer 4 and, when
// `withCompanion`, layer 3.
Bytes Frame16File(int width, int height, bool withCompanion) {
  const GeneratedLayer layer = PaintedRows(width, height, 20240611);
  Frame16 image;
  image.W = static_cast<uint16_t>(width);
  image.H = static_cast<uint16_t>(height);
  image.Type = Frame16::kTypeGameRunCoded;
  if (withCompanion) SetLayer(image.layers[3], layer.companion, layer.companionOffsets);
  SetLayer(image.layers[4], layer.runs, layer.offsets);
  Bytes out;
  VectorByteSink sink(out);
  // A failed write gives no bytes at all, not a record cut short.
  if (!image.WriteHeader(sink).ok() || !image.WriteLayers(sink).ok()) return {};
  return out;
}

void BM_WidenBackground800x600To2560x1440(benchmark::State& state) {
  const Seq16Header header;
  Bytes source(header.bytes().begin(), header.bytes().end());
  const Bytes image = Frame16File(800, 600, false);
  source.insert(source.end(), image.begin(), image.end());
  // Declared outside the loop because the counter below reads the size of the last result.
  Bytes out;
  for (auto _ : state) {
    if (WidenBackground(source, {2560, 1440}, out).outcome != WidenOutcome::kWritten) {
      state.SkipWithError("the background was not widened");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput is counted in source bytes, not in the larger output.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(source.size()));
  state.counters["source_bytes"] = static_cast<double>(source.size());
  state.counters["widened_bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_WidenBackground800x600To2560x1440)->Unit(benchmark::kMillisecond);

void BM_WidenHudImage400x100To2160(benchmark::State& state) {
  const Bytes source = Frame16File(400, 100, true);
  Bytes out;
  for (auto _ : state) {
    // By the check in fuzz_widen_hud.cpp, an image written for 2160 is 2160 - 400 = 1760 pixels
    // wide.
    if (WidenHudImage(source, 2160, out).outcome != WidenOutcome::kWritten) {
      state.SkipWithError("the HUD image was not widened");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(source.size()));
  state.counters["source_bytes"] = static_cast<double>(source.size());
  state.counters["widened_bytes"] = static_cast<double>(out.size());
}
// The source has 40,000 pixels against the background's 480,000, hence the finer unit.
BENCHMARK(BM_WidenHudImage400x100To2160)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mwp
