#pragma once

// The system's folder chooser, kept wholly on a small screen.

#include <wx/dirdlg.h>

namespace mwp {

// On wxGTK the chooser opens at GTK's natural size for it, 1096x822 with the
// usual font: taller than a 1280x800 screen, so that its top and its buttons
// fall off the edges. This one opens at a moderate size, shrunk further to
// the client area of the screen that shows `parent` (the desktop's panels
// left out) and centred in it. On Windows the system's own chooser keeps
// itself on its screen.
class FolderChooser : public wxDirDialog {
 public:
  FolderChooser(wxWindow* parent, const wxString& message, const wxString& startFolder);

 private:
#ifdef __WXGTK__
  void OnShow(wxShowEvent& event);
  // Where the chooser goes: decided before it shows, applied once it does,
  // since GTK sets the natural size as it maps the window.
  wxRect placement_;
#endif
};

}  // namespace mwp
