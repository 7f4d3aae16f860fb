// Windows implementation of DisplayModes.h: the modes come from DirectDraw, in
// the order in which the display driver reports them.
//
// ddraw.dll is loaded when the modes are asked for, not linked: without it the
// program still starts, and no mode is reported.

#include <windows.h>
// Needs the types of windows.h.
#include <ddraw.h>

#include <cstdio>
#include <string>

#include "platform/DisplayModes.h"

namespace mwp {
namespace {

using DirectDrawCreateFunction = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);

// Called by EnumDisplayModes once for each mode, before it returns.
HRESULT WINAPI ReportMode(DDSURFACEDESC* description, void* context) {
  auto& modes = *static_cast<std::vector<ReportedDisplayMode>*>(context);
  modes.push_back(ReportedDisplayMode{static_cast<int32_t>(description->dwWidth),
                                      static_cast<int32_t>(description->dwHeight),
                                      description->ddpfPixelFormat.dwRGBBitCount});
  return DDENUMRET_OK;
}

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const wchar_t* name) : module_(LoadLibraryW(name)) {}
  ~LoadedLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

}  // namespace

Status EnumerateDisplayModes(std::vector<ReportedDisplayMode>& modes) {
  LoadedLibrary ddraw(L"ddraw.dll");
  if (ddraw.get() == nullptr) return Status::Error("ddraw.dll can't be loaded");
  // GetProcAddress gives a generic function pointer; the cast through
  // void (*)() tells the compiler that the real type is known.
  const auto create = reinterpret_cast<DirectDrawCreateFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(ddraw.get(), "DirectDrawCreate")));
  if (create == nullptr) return Status::Error("ddraw.dll has no DirectDrawCreate");
  IDirectDraw* directDraw = nullptr;
  // The active display driver, no outer object.
  const HRESULT created = create(nullptr, &directDraw, nullptr);
  if (created != DD_OK || directDraw == nullptr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(created));
    return Status::Error(std::string("DirectDrawCreate failed (HRESULT ") + code + ")");
  }
  // Normal windowed cooperation: the tool never changes the display mode.
  directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  // The modes as the driver reports them, partly collected if it fails half-way.
  std::vector<ReportedDisplayMode> reported;
  directDraw->EnumDisplayModes(DDEDM_STANDARDVGAMODES, nullptr, &reported, ReportMode);
  directDraw->Release();
  modes.insert(modes.end(), reported.begin(), reported.end());
  return Status::Ok();
}

}  // namespace mwp
