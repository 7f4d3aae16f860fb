#include "app/FolderChooser.h"

#ifdef __WXGTK__
#include <wx/display.h>

#include <algorithm>
#endif

namespace mwp {

#ifdef __WXGTK__
namespace {

// Big enough to show a folder's contents and the path bar comfortably.
constexpr int kPreferredWidth = 880;
constexpr int kPreferredHeight = 620;
// Room for a window manager's frame and title bar around the chooser.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

}  // namespace
#endif

FolderChooser::FolderChooser(wxWindow* parent, const wxString& message, const wxString& startFolder)
    : wxDirDialog(parent, message, startFolder, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST) {
#ifdef __WXGTK__
  const int shown = wxDisplay::GetFromWindow(parent);
  const wxRect area =
      wxDisplay(shown == wxNOT_FOUND ? 0u : static_cast<unsigned int>(shown)).GetClientArea();
  const int width = std::max(1, std::min(kPreferredWidth, area.width - kFrameWidth));
  const int height = std::max(1, std::min(kPreferredHeight, area.height - kFrameHeight));
  placement_ =
      wxRect(area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height);
  Bind(wxEVT_SHOW, &FolderChooser::OnShow, this);
#endif
}

#ifdef __WXGTK__
void FolderChooser::OnShow(wxShowEvent& event) {
  if (event.IsShown()) {
    // wxDirDialog's own SetSize does nothing on wxGTK: the window is GTK's,
    // not wx's. Its top-level base still moves and sizes the GTK window.
    wxDirDialogBase::DoSetSize(placement_.x, placement_.y, placement_.width, placement_.height,
                               wxSIZE_ALLOW_MINUS_ONE);
  }
  event.Skip();
}
#endif

}  // namespace mwp
