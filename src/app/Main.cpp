#include <wx/app.h>

#include "app/MorvessanWidescreenPatchApp.h"

wxIMPLEMENT_APP_NO_MAIN(mwp::MorvessanWidescreenPatchApp);

// The tool takes no arguments: the library is handed no command line (on
// Windows) or the program name only (elsewhere, where the toolkit below it
// would act on options such as --display). The library's entry routine ends
// with OnInit's refusal, -1, which becomes the exit status.
#ifdef _WIN32
extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* /*commandLine*/,
                              int showCommand) {
  return wxEntry(instance, previousInstance, nullptr, showCommand);
}
#else
int main(int argc, char** argv) {
  int programNameOnly = argc > 0 ? 1 : 0;
  return wxEntry(programNameOnly, argv);
}
#endif
