#pragma once

#include <wx/app.h>

namespace mwp {

// Runs the dialog from OnInit and never enters the main event loop.
class MorvessanWidescreenPatchApp : public wxApp {
 public:
  // Shows the dialog modally until it is closed, then returns false: the
  // process therefore always ends with exit status -1.
  bool OnInit() override;
};

}  // namespace mwp
