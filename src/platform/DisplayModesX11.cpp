// X11 implementation of DisplayModes.h: the sizes come from the X server's
// RandR extension.
//
// The X libraries are loaded when the modes are asked for, not linked: the
// command line must start on a machine without them, and there, as without an
// X server, the lookup fails with its reason.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>
// Xlib defines Status as a macro for its int results; below, Status is the
// tool's own.
#undef Status

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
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

// The libraries as loaded once for the life of the process; `functions` is
// null when they are missing, and `problem` then says why.
struct LoadedXLibraries {
  const XLibraries* functions = nullptr;
  std::string problem;
};

std::string LastLoaderError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown error";
}

const LoadedXLibraries& LoadXLibrariesOnce() {
  static const LoadedXLibraries loaded = [] {
    LoadedXLibraries result;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr) {
      result.problem = "the X library cannot be loaded: " + LastLoaderError();
      return result;
    }
    void* xrandr = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
    if (xrandr == nullptr) {
      result.problem = "the X RandR library cannot be loaded: " + LastLoaderError();
      return result;
    }
    static XLibraries x;
    bool found = Find(x11, "XOpenDisplay", x.XOpenDisplay) &&
                 Find(x11, "XCloseDisplay", x.XCloseDisplay) &&
                 Find(xrandr, "XRRQueryExtension", x.XRRQueryExtension) &&
                 Find(xrandr, "XRRQueryVersion", x.XRRQueryVersion) &&
                 Find(xrandr, "XRRGetScreenResources", x.XRRGetScreenResources) &&
                 Find(xrandr, "XRRFreeScreenResources", x.XRRFreeScreenResources) &&
                 Find(xrandr, "XRRGetOutputInfo", x.XRRGetOutputInfo) &&
                 Find(xrandr, "XRRFreeOutputInfo", x.XRRFreeOutputInfo);
    if (found) {
      result.functions = &x;
    } else {
      result.problem = "the X libraries lack a function: " + LastLoaderError();
    }
    return result;
  }();
  return loaded;
}

const XLibraries* LoadXLibraries() { return LoadXLibrariesOnce().functions; }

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
Status ConnectedOutputSizes(const XLibraries& x, Display* display, Window root,
                            std::set<Size>& sizes) {
  ScreenResourcesHandle resources(x.XRRGetScreenResources(display, root));
  if (!resources) {
    return Status::Error("the X display \"" + std::string(DisplayString(display)) +
                         "\" reports no screen resources");
  }
  for (int i = 0; i < resources->noutput; ++i) {
    OutputInfoHandle output(x.XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
    if (!output || output->connection != RR_Connected) continue;
    for (int m = 0; m < output->nmode; ++m) {
      const XRRModeInfo* mode = FindMode(*resources, output->modes[m]);
      if (mode == nullptr) continue;
      sizes.insert(Size(static_cast<int32_t>(mode->width), static_cast<int32_t>(mode->height)));
    }
  }
  return Status::Ok();
}

}  // namespace

Status EnumerateDisplayModes(std::vector<ReportedDisplayMode>& modes) {
  const LoadedXLibraries& loaded = LoadXLibrariesOnce();
  if (loaded.functions == nullptr) return Status::Error(loaded.problem);
  const XLibraries& x = *loaded.functions;
  const char* displayName = std::getenv("DISPLAY");
  if (displayName == nullptr || *displayName == '\0') {
    return Status::Error("there is no X display to ask (DISPLAY is not set)");
  }
  DisplayHandle display(x.XOpenDisplay(nullptr));
  if (!display) {
    return Status::Error("the X display \"" + std::string(displayName) + "\" cannot be opened");
  }
  if (!HasOutputModes(x, display.get())) {
    return Status::Error("the X display \"" + std::string(displayName) +
                         "\" cannot report display modes: it lacks the RandR extension 1.2");
  }
  const Window root = RootWindow(display.get(), DefaultScreen(display.get()));
  std::set<Size> sizes;
  Status status = ConnectedOutputSizes(x, display.get(), root, sizes);
  if (!status.ok()) return status;
  // An X mode has no colour depth of its own. Display drivers offer each size
  // at the usual depths, and the tool asks for 16-bit modes, so every size is
  // reported at each of them.
  constexpr uint32_t kDepths[] = {8, 16, 32};
  for (const Size& size : sizes) {
    for (uint32_t depth : kDepths) {
      modes.push_back(ReportedDisplayMode{size.first, size.second, depth});
    }
  }
  return Status::Ok();
}

}  // namespace mwp
