// Entry point of the tests that open windows: wx is started once for the
// process, on the X server in DISPLAY, with the tool's own application class
// so that a test can run its OnInit.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>

#include "app/MorvessanWidescreenPatchApp.h"

wxIMPLEMENT_APP_NO_MAIN(mwp::MorvessanWidescreenPatchApp);

namespace {

// wx would otherwise show its assertion in a modal box that nobody closes.
void FailOnAssert(const wxString& file, int line, const wxString& function,
                  const wxString& condition, const wxString& message) {
  ADD_FAILURE_AT(file.utf8_str().data(), line)
      << "wx assertion \"" << condition << "\" failed in " << function << ": " << message;
}

class WxEnvironment : public testing::Environment {
 public:
  explicit WxEnvironment(char* programName) : programName_(programName) {}

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) return;  // the tests skip themselves
    wxSetAssertHandler(FailOnAssert);
    int argc = 1;
    char* argv[] = {programName_, nullptr};
    started_ = wxEntryStart(argc, argv);
    ASSERT_TRUE(started_) << "wx could not start on DISPLAY=" << std::getenv("DISPLAY");
    // Errors go to the test's output rather than into message boxes.
    wxLog::SetActiveTarget(&log_);
  }

  void TearDown() override {
    if (!started_) return;
    wxLog::SetActiveTarget(nullptr);
    wxEntryCleanup();
  }

 private:
  char* programName_;
  bool started_ = false;
  wxLogStderr log_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // GoogleTest takes ownership of the environment.
  testing::AddGlobalTestEnvironment(new WxEnvironment(argv[0]));
  return RUN_ALL_TESTS();
}
