// X11 implementation of DisplayModes.h: the sizes come from the X server's
// RandR extension.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <set>
#include <utility>

#include "platform/DisplayModes.h"

namespace mwp {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ScreenResourcesFreer {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct OutputInfoFreer {
  void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};

using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;
using ScreenResourcesHandle = std::unique_ptr<XRRScreenResources, ScreenResourcesFreer>;
using OutputInfoHandle = std::unique_ptr<XRROutputInfo, OutputInfoFreer>;

// Width and height; a std::set of them keeps each size once, ordered by width
// and then height.
using Size = std::pair<int32_t, int32_t>;

// Output modes are a RandR 1.2 notion.
bool HasOutputModes(Display* display) {
  int eventBase = 0;
  int errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return false;
  int major = 0;
  int minor = 0;
  if (!XRRQueryVersion(display, &major, &minor)) return false;
  return major > 1 || (major == 1 && minor >= 2);
}

const XRRModeInfo* FindMode(const XRRScreenResources& resources, RRMode id) {
  for (int i = 0; i < resources.nmode; ++i) {
    if (resources.modes[i].id == id) return &resources.modes[i];
  }
  return nullptr;
}

// The sizes of the modes of every connected output of the screen. Modes that
// differ only in their timings (refresh rate) give the same size, once.
std::set<Size> ConnectedOutputSizes(Display* display, Window root) {
  std::set<Size> sizes;
  ScreenResourcesHandle resources(XRRGetScreenResources(display, root));
  if (!resources) return sizes;
  for (int i = 0; i < resources->noutput; ++i) {
    OutputInfoHandle output(XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
    if (!output || output->connection != RR_Connected) continue;
    for (int m = 0; m < output->nmode; ++m) {
      const XRRModeInfo* mode = FindMode(*resources, output->modes[m]);
      if (mode == nullptr) continue;
      sizes.insert(Size(static_cast<int32_t>(mode->width), static_cast<int32_t>(mode->height)));
    }
  }
  return sizes;
}

}  // namespace

bool EnumerateDisplayModes(std::vector<ReportedDisplayMode>& modes) {
  DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) return false;
  if (!HasOutputModes(display.get())) return false;
  const Window root = RootWindow(display.get(), DefaultScreen(display.get()));
  // An X mode has no colour depth of its own. Display drivers offer each size
  // at the usual depths, and the tool asks for 16-bit modes, so every size is
  // reported at each of them.
  constexpr uint32_t kDepths[] = {8, 16, 32};
  for (const Size& size : ConnectedOutputSizes(display.get(), root)) {
    for (uint32_t depth : kDepths) {
      modes.push_back(ReportedDisplayMode{size.first, size.second, depth});
    }
  }
  return true;
}

}  // namespace mwp
