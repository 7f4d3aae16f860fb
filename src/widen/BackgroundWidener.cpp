#include "widen/BackgroundWidener.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "formats/Frame16.h"
#include "formats/GameScreen.h"
#include "formats/RunCoding.h"
#include "formats/Seq16.h"
#include "widen/WideningSteps.h"

namespace mwp {
namespace {

// Border runs hold up to 63 pixels, as many as a control byte allows.
constexpr int kBorderRunLimit = 63;
constexpr uint16_t kTopFill = 0;
constexpr uint16_t kLeftFill = 0;
constexpr uint16_t kRightFill = 0;
constexpr uint16_t kBottomFill = 0;

// When the picture starts at the top edge, the first run of layer 3's first
// row gives way to a fill of one pixel of 0x0201. The old row is expected to
// start with a one-byte run of one pixel there; only its control byte is read.
constexpr int kMarkedSlot = 3;
constexpr uint8_t kTopEdgeMarker[] = {0x01, 0x01, 0x02};

// Adds in unsigned arithmetic, so a field near the limit wraps instead of overflowing.
int32_t WrappingSum(int32_t value, int32_t amount) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(amount));
}

// Where the old picture lands in the new image, in pixels.
struct Placement {
  int32_t oldW;
  int32_t oldH;
  int32_t newW;
  int32_t newH;
  int32_t left;  // left border width
  int32_t top;   // top border height
  int32_t right() const { return newW - left - oldW; }
};

std::string RowText(int32_t row, int slot) {
  return "row " + std::to_string(row) + " of layer " + std::to_string(slot);
}

// Copies one old row's runs until they cover the old width. `markTopEdge`
// replaces its first run by the top-edge marker.
Status CopyPictureRow(const Frame16Layer& layer, int slot, int32_t oldRow,
                      const Placement& placement, bool markTopEdge, std::vector<uint8_t>& out) {
  const int32_t start = layer.rowOffsets[static_cast<size_t>(oldRow)];
  if (start < 0) {
    return Status::Error(StatusKind::kDamaged,
                         "damaged image: " + RowText(oldRow, slot) + " starts outside its block");
  }
  const uint8_t* block = layer.data.data();
  const size_t blockSize = layer.data.size();
  size_t pos = static_cast<size_t>(start);
  int32_t column = 0;
  // A row without even its first byte fails below, as any row that ends early.
  if (markTopEdge && column < placement.oldW && pos < blockSize) {
    out.insert(out.end(), std::begin(kTopEdgeMarker), std::end(kTopEdgeMarker));
    pos += 1;
    column += 1;
  }
  // The runs are copied as they stand, so they are only measured here and
  // copied in one piece.
  const size_t copyFrom = pos;
  while (column < placement.oldW) {
    Run run;
    if (!DecodeRun(block, blockSize, pos, run)) break;
    pos += run.totalBytes();
    column += run.pixels;
  }
  out.insert(out.end(), block + copyFrom, block + pos);
  if (column < placement.oldW) {
    return Status::Error(StatusKind::kDamaged, "damaged image: " + RowText(oldRow, slot) +
                                                   " runs past the end of its block");
  }
  return Status::Ok();
}

// The bytes of a border of `width` pixels.
size_t BorderBytes(int32_t width) {
  const size_t runs = static_cast<size_t>((width + kBorderRunLimit - 1) / kBorderRunLimit);
  return runs * kFillRunBytes;
}

// A border row of `width` pixels as run-coded bytes. Every border row of one
// side is the same, so each is coded once and copied.
std::vector<uint8_t> BorderRow(int32_t width, uint16_t fill) {
  std::vector<uint8_t> row;
  if (width > 0) WriteFill(row, width, fill, kBorderRunLimit);
  return row;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Rebuilds one layer to the new size: border rows above and below, and each
// picture row between a left and a right border.
Status RebuildLayer(Frame16Layer& layer, int slot, const Placement& placement) {
  if (layer.rowOffsets.size() < static_cast<size_t>(placement.oldH)) {
    return Status::Error(StatusKind::kDamaged, "damaged image: the row-offset table of layer " +
                                                   std::to_string(slot) +
                                                   " is shorter than the image");
  }
  LayerBuilder builder;
  std::vector<uint8_t>& out = builder.out();
  // The picture's runs plus the border runs: the block grows only once.
  const size_t borderRows = static_cast<size_t>(placement.newH - placement.oldH);
  out.reserve(layer.data.size() + borderRows * BorderBytes(placement.newW) +
              static_cast<size_t>(placement.oldH) *
                  (BorderBytes(placement.left) + BorderBytes(placement.right())));
  const std::vector<uint8_t> topRow = BorderRow(placement.newW, kTopFill);
  const std::vector<uint8_t> leftBorder = BorderRow(placement.left, kLeftFill);
  const std::vector<uint8_t> rightBorder = BorderRow(placement.right(), kRightFill);
  const std::vector<uint8_t> bottomRow = BorderRow(placement.newW, kBottomFill);
  std::vector<int32_t> rowOffsets(static_cast<size_t>(placement.newH));
  int32_t row = 0;
  for (; row < placement.top; ++row) {
    rowOffsets[static_cast<size_t>(row)] = builder.Offset();
    Append(out, topRow);
  }
  for (int32_t oldRow = 0; oldRow < placement.oldH; ++oldRow, ++row) {
    rowOffsets[static_cast<size_t>(row)] = builder.Offset();
    Append(out, leftBorder);
    const bool markTopEdge = slot == kMarkedSlot && row == 0;
    Status status = CopyPictureRow(layer, slot, oldRow, placement, markTopEdge, out);
    if (!status.ok()) return status;
    // The right border starts where the old width ends, wherever the last run ended.
    Append(out, rightBorder);
  }
  for (; row < placement.newH; ++row) {
    rowOffsets[static_cast<size_t>(row)] = builder.Offset();
    Append(out, bottomRow);
  }
  layer.data = builder.TakeBlock(layer.size);
  layer.rowOffsets = std::move(rowOffsets);
  return Status::Ok();
}

// `name` names the background in messages and log lines.
WidenOutcome WidenBackgroundNamed(const std::string& name, const std::vector<uint8_t>& source,
                                  TargetResolution target, WidenedImage& widened,
                                  WidenResult& result) {
  const int32_t targetWidth = target.width;
  const int32_t targetHeight = target.height;
  Seq16Header header;
  MemoryByteSource contents(source);
  Status status = CheckSourceNotEmpty(source);
  if (status.ok()) status = header.Read(contents);
  if (!status.ok()) return FailWidening(name, status, result);
  Frame16& image = widened.image;
  status = image.ReadHeader(contents);
  if (status.ok()) status = image.ReadBody(contents);
  if (!status.ok()) return FailWidening(name, status, result);
  // The game's own type is the only one whose rows these routines rebuild.
  if (image.Type != Frame16::kTypeGameRunCoded) return WidenOutcome::kUnsupportedType;
  Placement placement{image.W, image.H, targetWidth, targetHeight, 0, 0};
  if (placement.oldW > targetWidth || placement.oldH > targetHeight) {
    result.logLines.push_back(name + " (" + std::to_string(placement.oldW) + "x" +
                              std::to_string(placement.oldH) + ") is larger than the screen (" +
                              std::to_string(targetWidth) + "x" + std::to_string(targetHeight) +
                              "): copied unchanged\n");
    return WidenOutcome::kCopiedUnchanged;
  }
  if (targetWidth > kLargestImageSide || targetHeight > kLargestImageSide) {
    return FailWidening(name,
                        Status::Error("an image can't be " + std::to_string(targetWidth) + "x" +
                                      std::to_string(targetHeight) + " pixels large"),
                        result);
  }
  placement.left = (targetWidth - placement.oldW) / 2;
  placement.top = (targetHeight - placement.oldH) / 2;

  header.SetPictureLeft(WrappingSum(header.PictureLeft(), placement.left));
  header.SetPictureTop(WrappingSum(header.PictureTop(), placement.top));
  header.SetScreenWidth(targetWidth);
  header.SetScreenHeight(targetHeight);

  image.W = static_cast<uint16_t>(targetWidth);
  image.H = static_cast<uint16_t>(targetHeight);
  for (int slot = 0; slot < Frame16::kLayerCount; ++slot) {
    if (image.layers[slot].size == 0) continue;
    status = RebuildLayer(image.layers[slot], slot, placement);
    if (!status.ok()) return FailWidening(name, status, result);
  }

  widened.prefix.assign(header.bytes().begin(), header.bytes().end());
  return WidenOutcome::kWritten;
}

}  // namespace

WidenResult WidenBackground(const std::vector<uint8_t>& source, TargetResolution target,
                            std::vector<uint8_t>& out, const std::string& name) {
  out.clear();
  WidenResult result;
  if (target.width <= kNativeScreenWidth) return result;
  WidenedImage widened;
  result.outcome = WidenBackgroundNamed(name, source, target, widened, result);
  TakeNewFile(name, source, widened, result, out);
  return result;
}

}  // namespace mwp
