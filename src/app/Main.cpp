#include <wx/app.h>

#include "app/MorvessanWidescreenPatchApp.h"

wxIMPLEMENT_APP_NO_MAIN(mwp::MorvessanWidescreenPatchApp);

// The tool takes no arguments: the library (and the toolkit below it, which
// would act on options such as --display) is handed the program name only.
int main(int argc, char** argv) {
  int programNameOnly = argc > 0 ? 1 : 0;
  return wxEntry(programNameOnly, argv);
}
