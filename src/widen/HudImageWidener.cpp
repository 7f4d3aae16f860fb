#include "widen/HudImageWidener.h"

#include <cstddef>

#include "formats/Frame16.h"
#include "formats/GameScreen.h"
#include "formats/RunCoding.h"
#include "widen/WideningSteps.h"

namespace mwp {
namespace {

// Every row grows by repeating the pixel of this column.
constexpr int32_t kWideningColumn = 351;
// Inserted runs hold at most 62 pixels, one less than a control byte allows.
constexpr int kInsertedRunLimit = 62;
// Layer 3 holds one byte for each colour that layer 4's runs store.
constexpr int kCompanionSlot = 3;
constexpr int kCompanionOwnerSlot = 4;

// The name used in messages when the bytes come from no file.

std::string RowText(int row, int slot) {
  return "row " + std::to_string(row) + " of layer " + std::to_string(slot);
}

// How many companion bytes belong to a run: one per stored colour.
size_t CompanionBytesOf(const Run& run) {
  if (run.runClass == kRunFill) return 1;
  if (run.runClass == kRunLiteral) return static_cast<size_t>(run.count);
  return 0;
}

// Rewrites one run-coded layer row by row, and its companion layer alongside
// when it has one. Reads the old blocks, which the image keeps owning until
// Finish replaces them with the new ones. The row-offset tables are updated in
// place as the rows are written.
class HudLayerWidener {
 public:
  HudLayerWidener(Frame16Layer& layer, int slot, Frame16Layer* companion, int32_t oldW,
                  int32_t extra, std::vector<std::string>& logLines)
      : layer_(layer),
        slot_(slot),
        companion_(companion),
        oldW_(oldW),
        extra_(extra),
        logLines_(logLines) {}

  Status WidenRows(int rowCount) {
    if (layer_.rowOffsets.size() < static_cast<size_t>(rowCount) ||
        (companion_ != nullptr && companion_->rowOffsets.size() < static_cast<size_t>(rowCount))) {
      return Status::Error(StatusKind::kDamaged,
                           "damaged image: a row-offset table is shorter than the image");
    }
    // Each row gains at most a split run and a fill of `extra` pixels; with
    // room for them the blocks grow only once.
    const size_t insertedRuns = static_cast<size_t>(extra_ / kInsertedRunLimit + 3);
    main_.out().reserve(layer_.data.size() +
                        static_cast<size_t>(rowCount) * insertedRuns * kFillRunBytes);
    if (companion_ != nullptr) {
      companionOut_.out().reserve(companion_->data.size() +
                                  static_cast<size_t>(rowCount) * insertedRuns);
    }
    for (int row = 0; row < rowCount; ++row) {
      Status status = WidenRow(row);
      if (!status.ok()) return status;
    }
    return Status::Ok();
  }

  // Replaces the old blocks by the new ones.
  void Finish() {
    layer_.data = main_.TakeBlock(layer_.size);
    if (companion_ != nullptr) companion_->data = companionOut_.TakeBlock(companion_->size);
  }

 private:
  const uint8_t* block() const { return layer_.data.data(); }

  Status WidenRow(int row) {
    const int32_t start = layer_.rowOffsets[row];
    layer_.rowOffsets[row] = main_.Offset();
    size_t cpos = 0;
    if (companion_ != nullptr) {
      const int32_t companionStart = companion_->rowOffsets[row];
      companion_->rowOffsets[row] = companionOut_.Offset();
      if (companionStart < 0) {
        return Status::Error(
            StatusKind::kDamaged,
            "damaged image: " + RowText(row, kCompanionSlot) + " starts outside its block");
      }
      cpos = static_cast<size_t>(companionStart);
    }
    if (start < prevEnd_) {
      logLines_.push_back("Line " + std::to_string(row) +
                          ": in previous line we used too many pixels!!!\n");
    }
    if (start < 0) {
      return Status::Error(StatusKind::kDamaged,
                           "damaged image: " + RowText(row, slot_) + " starts outside its block");
    }

    size_t pos = static_cast<size_t>(start);
    int32_t x = 0;
    bool widened = false;
    // The row's last run, whose last pixel is repeated when no run reaches column 351.
    bool hasRun = false;
    Run lastRun;
    size_t lastRunPos = 0;
    const uint8_t* lastRunCompanion = nullptr;
    while (x < oldW_) {
      Run run;
      if (!DecodeRun(block(), layer_.data.size(), pos, run)) {
        return Status::Error(StatusKind::kDamaged, "damaged image: " + RowText(row, slot_) +
                                                       " runs past the end of its block");
      }
      const uint8_t* companionBytes = nullptr;
      if (companion_ != nullptr) {
        const size_t count = CompanionBytesOf(run);
        if (cpos > companion_->data.size() || companion_->data.size() - cpos < count) {
          return Status::Error(
              StatusKind::kDamaged,
              "damaged image: layer 3 ends before the companion bytes of " + RowText(row, slot_));
        }
        companionBytes = companion_->data.data() + cpos;
        cpos += count;
      }

      const int32_t lastColumn = x + run.pixels - 1;
      const bool coversWideningColumn = x <= kWideningColumn && lastColumn >= kWideningColumn;
      if (coversWideningColumn && lastColumn > kWideningColumn) {
        WriteSpanningRun(run, pos, companionBytes, kWideningColumn - x);
      } else {
        CopyRun(block(), pos, run, main_.out());
        PutCompanion(companionBytes, CompanionBytesOf(run));
        // The run ends right at column 351: the new pixels follow it.
        if (coversWideningColumn) RepeatLastPixel(run, pos, companionBytes);
      }
      widened = widened || coversWideningColumn;
      hasRun = true;
      lastRun = run;
      lastRunPos = pos;
      lastRunCompanion = companionBytes;
      pos += run.totalBytes();
      x = lastColumn + 1;
    }
    // An image narrower than 352 pixels has no column 351; its rows grow at
    // their end, so that every row covers the width the header announces.
    if (!widened) {
      if (hasRun) {
        RepeatLastPixel(lastRun, lastRunPos, lastRunCompanion);
      } else {
        WriteSkip(main_.out(), extra_, kInsertedRunLimit);
      }
    }
    prevEnd_ = static_cast<int64_t>(pos);
    return Status::Ok();
  }

  // Writes a run that covers columns 351 and 352 with the pixel of column 351
  // (the run's pixel `split`) standing extra + 1 times. The counts stay within
  // one control byte: such a fill or literal starts at column 290 or later.
  void WriteSpanningRun(const Run& run, size_t pos, const uint8_t* companion, int split) {
    std::vector<uint8_t>& out = main_.out();
    if (run.runClass == kRunFill) {
      const uint16_t colour = RunColour(block(), pos, run, 0);
      if (split > 0) {
        WriteFill(out, split, colour, kMaxRunCount);
        RepeatCompanion(companion, 1);
      }
      RepeatCompanion(companion, WriteFill(out, extra_, colour, kInsertedRunLimit));
      WriteFill(out, run.count - split, colour, kMaxRunCount);
      RepeatCompanion(companion, 1);
    } else if (run.runClass == kRunLiteral) {
      const uint8_t* colours = block() + pos + 1;
      const size_t at = static_cast<size_t>(split);
      WriteLiteral(out, colours, split + 1);
      PutCompanion(companion, at + 1);
      const uint8_t* splitCompanion = companion == nullptr ? nullptr : companion + at;
      // Both halves of the literal hold the split pixel, so the fill adds one less.
      if (extra_ > 1) {
        const int runs =
            WriteFill(out, extra_ - 1, RunColour(block(), pos, run, split), kInsertedRunLimit);
        RepeatCompanion(splitCompanion, runs);
      }
      WriteLiteral(out, colours + kColourBytes * at, run.count - split);
      PutCompanion(splitCompanion, static_cast<size_t>(run.count - split));
    } else {
      out.push_back(run.control);
      WriteSkip(out, extra_, kInsertedRunLimit);
    }
  }

  // Writes extra more pixels like the run's last one, right after the run.
  void RepeatLastPixel(const Run& run, size_t pos, const uint8_t* companion) {
    std::vector<uint8_t>& out = main_.out();
    if (run.runClass == kRunFill || run.runClass == kRunLiteral) {
      const int last = run.runClass == kRunFill ? 0 : run.count - 1;
      const int runs =
          WriteFill(out, extra_, RunColour(block(), pos, run, last), kInsertedRunLimit);
      RepeatCompanion(companion == nullptr ? nullptr : companion + last, runs);
    } else {
      WriteSkip(out, extra_, kInsertedRunLimit);
    }
  }

  void PutCompanion(const uint8_t* bytes, size_t count) {
    if (bytes == nullptr) return;
    companionOut_.out().insert(companionOut_.out().end(), bytes, bytes + count);
  }

  void RepeatCompanion(const uint8_t* byte, int times) {
    if (byte == nullptr || times <= 0) return;
    companionOut_.out().insert(companionOut_.out().end(), static_cast<size_t>(times), *byte);
  }

  Frame16Layer& layer_;
  const int slot_;
  Frame16Layer* const companion_;  // layer 3 when layer 4 is rewritten; not owned
  const int32_t oldW_;
  const int32_t extra_;
  std::vector<std::string>& logLines_;
  LayerBuilder main_;
  LayerBuilder companionOut_;
  // Where the previous row's decoding ended in the old block.
  int64_t prevEnd_ = 0;
};

// `name` names the image in messages and log lines.
WidenOutcome WidenHudImageNamed(const std::string& name, const std::vector<uint8_t>& source,
                                int32_t targetWidth, WidenedImage& widened, WidenResult& result) {
  const int32_t newW = HudTextWindowWidth(targetWidth);

  Frame16& image = widened.image;
  MemoryByteSource contents(source);
  Status status = CheckSourceNotEmpty(source);
  if (status.ok()) status = image.ReadHeader(contents);
  if (status.ok()) status = image.ReadBody(contents);
  if (!status.ok()) return FailWidening(name, status, result);
  // The game's own type is the only one whose rows these routines rebuild.
  if (image.Type != Frame16::kTypeGameRunCoded) return WidenOutcome::kUnsupportedType;
  const int32_t oldW = image.W;
  if (oldW >= newW) {
    result.logLines.push_back(name + " is already " + std::to_string(oldW) +
                              " pixels wide: copied unchanged\n");
    return WidenOutcome::kCopiedUnchanged;
  }
  if (newW > kLargestImageSide) {
    return FailWidening(
        name, Status::Error("an image can't be " + std::to_string(newW) + " pixels wide"), result);
  }
  const int32_t extra = newW - oldW;
  image.W = static_cast<uint16_t>(newW);

  for (int slot = 0; slot < Frame16::kLayerCount; ++slot) {
    // Layer 3 is rewritten together with layer 4, or kept as it is without it.
    if (image.layers[slot].size == 0 || slot == kCompanionSlot) continue;
    Frame16Layer* companion = nullptr;
    if (slot == kCompanionOwnerSlot && image.layers[kCompanionSlot].size != 0) {
      companion = &image.layers[kCompanionSlot];
    }
    HudLayerWidener widener(image.layers[slot], slot, companion, oldW, extra, result.logLines);
    status = widener.WidenRows(image.H);
    if (!status.ok()) return FailWidening(name, status, result);
    widener.Finish();
  }

  return WidenOutcome::kWritten;
}

}  // namespace

WidenResult WidenHudImage(const std::vector<uint8_t>& source, int32_t targetWidth,
                          std::vector<uint8_t>& out, const std::string& name) {
  out.clear();
  WidenResult result;
  if (targetWidth <= kNativeScreenWidth) return result;
  WidenedImage widened;
  result.outcome = WidenHudImageNamed(name, source, targetWidth, widened, result);
  TakeNewFile(name, source, widened, result, out);
  return result;
}

}  // namespace mwp
