#include "app/MorvessanWidescreenPatchApp.h"

#include <wx/image.h>
#include <wx/log.h>

#include "app/MorvessanWidescreenPatchDialog.h"
#include "platform/Memory.h"

namespace mwp {

bool MorvessanWidescreenPatchApp::OnInit() {
  // The patch run reports each of its failures itself; wx's own error boxes
  // would report the same failure a second time.
  wxLog::EnableLogging(false);
  KeepFreedMemoryForReuse();
  wxInitAllImageHandlers();
  MorvessanWidescreenPatchDialog dialog;
  SetTopWindow(&dialog);
  dialog.ShowModal();
  return false;
}

}  // namespace mwp
