// X11 implementation of DisplayModes.h: the sizes come from the X server's
// RandR extension.
//
// The X libraries are loaded when the modes are asked for, not linked: the
// command line must start on a machine without them, and there, as without an
// X server, no mode is reported.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>

#include <memory>
#include <set>
#include <utility>

#include "platform/DisplayModes.h"

namespace mwp {
namespace {

// The functions of libX11 and libXrandr that the lookup uses, found at run time.
struct XLibraries {
  decltype(&::XOpenDisplay) XOpenDisplay = nullptr;
  decltype(&::XCloseDisplay) XCloseDisplay = nullptr;
  decltype(&::XRRQueryExtension) XRRQueryExtension = nullptr;
  decltype(&::XRRQueryVersion) XRRQueryVersion = nullptr;
  decltype(&::XRRGetScreenResources) XRRGetScreenResources = nullptr;
  decltype(&::XRRFreeScreenResources) XRRFreeScreenResources = nullptr;
  decltype(&::XRRGetOutputInfo) XRRGetOutputInfo = nullptr;
  decltype(&::XRRFreeOutputInfo) XRRFreeOutputInfo = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Loaded once and kept for the life of the process; null when missing.
const XLibraries* LoadXLibraries() {
  static const XLibraries* const loaded = []() -> const XLibraries* {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* xrandr = x11 ? dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (xrandr == nullptr) return nullptr;
    static XLibraries x;
    bool found = Find(x11, "XOpenDisplay", x.XOpenDisplay) &&
                 Find(x11, "XCloseDisplay", x.XCloseDisplay) &&
                 Find(xrandr, "XRRQueryExtension", x.XRRQueryExtension) &&
                 Find(xrandr, "XRRQueryVersion", x.XRRQueryVersion) &&
                 Find(xrandr, "XRRGetScreenResources", x.XRRGetScreenResources) &&
                 Find(xrandr, "XRRFreeScreenResources", x.XRRFreeScreenResources) &&
                 Find(xrandr, "XRRGetOutputInfo", x.XRRGetOutputInfo) &&
                 Find(xrandr, "XRRFreeOutputInfo", x.XRRFreeOutputInfo);
    return found ? &x : nullptr;
  }();
  return loaded;
}

struct DisplayCloser {
  void operator()(Display* display) const { LoadXLibraries()->XCloseDisplay(display); }
};
struct ScreenResourcesFreer {
  void operator()(XRRScreenResources* resources) const {
    LoadXLibraries()->XRRFreeScreenResources(resources);
  }
};
struct OutputInfoFreer {
  void operator()(XRROutputInfo* info) const { LoadXLibraries()->XRRFreeOutputInfo(info); }
};

using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;
using ScreenResourcesHandle = std::unique_ptr<XRRScreenResources, ScreenResourcesFreer>;
using OutputInfoHandle = std::unique_ptr<XRROutputInfo, OutputInfoFreer>;

// Width and height; a std::set of them keeps each size once, ordered by width
// and then height.
using Size = std::pair<int32_t, int32_t>;

// Output modes are a RandR 1.2 notion.
bool HasOutputModes(const XLibraries& x, Display* display) {
  int eventBase = 0;
  int errorBase = 0;
  if (!x.XRRQueryExtension(display, &eventBase, &errorBase)) return false;
  int major = 0;
  int minor = 0;
  if (!x.XRRQueryVersion(display, &major, &minor)) return false;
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
std::set<Size> ConnectedOutputSizes(const XLibraries& x, Display* display, Window root) {
  std::set<Size> sizes;
  ScreenResourcesHandle resources(x.XRRGetScreenResources(display, root));
  if (!resources) return sizes;
  for (int i = 0; i < resources->noutput; ++i) {
    OutputInfoHandle output(x.XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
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
  const XLibraries* x = LoadXLibraries();
  if (x == nullptr) return false;
  DisplayHandle display(x->XOpenDisplay(nullptr));
  if (!display) return false;
  if (!HasOutputModes(*x, display.get())) return false;
  const Window root = RootWindow(display.get(), DefaultScreen(display.get()));
  // An X mode has no colour depth of its own. Display drivers offer each size
  // at the usual depths, and the tool asks for 16-bit modes, so every size is
  // reported at each of them.
  constexpr uint32_t kDepths[] = {8, 16, 32};
  for (const Size& size : ConnectedOutputSizes(*x, display.get(), root)) {
    for (uint32_t depth : kDepths) {
      modes.push_back(ReportedDisplayMode{size.first, size.second, depth});
    }
  }
  return true;
}

}  // namespace mwp
