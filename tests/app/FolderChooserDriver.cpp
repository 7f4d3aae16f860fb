#include "FolderChooserDriver.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

#include <utility>

namespace mwp {
namespace {

// GTK's own calls, taken from the toolkit that wx has loaded into the process:
// the project builds against wx alone, without GTK's headers.
struct GtkCalls {
  // GDK's GdkRectangle.
  struct Rectangle {
    int x;
    int y;
    int width;
    int height;
  };
  using GetFolder = char* (*)(void* chooser);
  using SetFolder = int (*)(void* chooser, const char* folder);
  using Respond = void (*)(void* dialog, int response);
  using Free = void (*)(void* memory);
  using GetWindow = void* (*)(void* widget);
  using GetFrameExtents = void (*)(void* window, Rectangle* extents);

  GetFolder getCurrentFolder = Load<GetFolder>("gtk_file_chooser_get_current_folder");
  SetFolder setCurrentFolder = Load<SetFolder>("gtk_file_chooser_set_current_folder");
  Respond respond = Load<Respond>("gtk_dialog_response");
  Free free = Load<Free>("g_free");
  GetWindow getWindow = Load<GetWindow>("gtk_widget_get_window");
  GetFrameExtents getFrameExtents = Load<GetFrameExtents>("gdk_window_get_frame_extents");

  bool loaded() const {
    return getCurrentFolder && setCurrentFolder && respond && free && getWindow && getFrameExtents;
  }

  // The folder the chooser shows, with a trailing "/"; "" while it has none.
  std::string CurrentFolder(void* chooser) const {
    char* folder = getCurrentFolder(chooser);
    if (folder == nullptr) return "";
    std::string text = std::string(folder) + "/";
    free(folder);
    return text;
  }

  // The window of the dialog `widget` on the screen, with its frame; empty
  // while it has no window.
  wxRect FrameExtents(void* widget) const {
    void* window = getWindow(widget);
    if (window == nullptr) return wxRect();
    Rectangle extents{};
    getFrameExtents(window, &extents);
    return wxRect(extents.x, extents.y, extents.width, extents.height);
  }

 private:
  template <typename Call>
  static Call Load(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, name));
  }
};

const GtkCalls& Gtk() {
  static const GtkCalls calls;
  return calls;
}

constexpr int kGtkResponseAccept = -3;
constexpr int kGtkResponseCancel = -6;
// The chooser reads folders in the background; this many steps of the event
// loop is far beyond what it takes.
constexpr int kSteps = 3000;
constexpr int kStepMilliseconds = 5;

std::string WithoutTrailingSlash(const std::string& folder) {
  return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

}  // namespace

FolderChooserDriver::FolderChooserDriver(std::vector<std::string> answers,
                                         std::function<void()> afterLast)
    : answers_(std::move(answers)), afterLast_(std::move(afterLast)) {
  Register();
}

FolderChooserDriver::~FolderChooserDriver() { Unregister(); }

void FolderChooserDriver::AfterChooser(size_t number, std::function<void()> step) {
  afterChooser_[number] = std::move(step);
}

int FolderChooserDriver::Enter(wxDialog* dialog) {
  if (auto* chooser = dynamic_cast<wxDirDialog*>(dialog)) {
    choosers.push_back({chooser->GetMessage().utf8_string(), "", wxRect()});
    if (choosers.size() > answers_.size() || !Gtk().loaded()) {
      ADD_FAILURE() << "an unexpected chooser, or GTK's calls are missing";
      return wxID_CANCEL;
    }
    startSeen_ = false;
    answerSet_ = false;
    wxTheApp->CallAfter([this, chooser] { Drive(chooser, kSteps); });
    return wxID_NONE;  // shown for real, and answered by Drive
  }
  const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
  if (box == nullptr) return wxID_NONE;  // the dialog under test
  boxes.push_back({box->GetMessage().utf8_string(), box->GetCaption().utf8_string(),
                   box->GetMessageDialogStyle()});
  return wxID_OK;
}

void FolderChooserDriver::Exit(wxDialog* dialog) {
  // Queued now, it runs once the dialog under test has dealt with the answer
  // and is back in its own event loop.
  if (dynamic_cast<wxDirDialog*>(dialog) == nullptr) return;
  if (choosers.size() == answers_.size()) {
    wxTheApp->CallAfter(afterLast_);
  } else if (afterChooser_.count(choosers.size()) != 0) {
    wxTheApp->CallAfter(afterChooser_[choosers.size()]);
  }
}

void FolderChooserDriver::Drive(wxDirDialog* chooser, int stepsLeft) {
  void* widget = chooser->GetHandle();
  const std::string& answer = answers_[choosers.size() - 1];
  const std::string shown = Gtk().CurrentFolder(widget);
  if (!startSeen_ && !shown.empty()) {
    choosers.back().startFolder = shown;
    startSeen_ = true;
    if (answer.empty()) {
      choosers.back().onScreen = Gtk().FrameExtents(widget);
      Gtk().respond(widget, kGtkResponseCancel);
      return;
    }
    Gtk().setCurrentFolder(widget, WithoutTrailingSlash(answer).c_str());
    answerSet_ = true;
  }
  if (answerSet_ && shown == answer) {
    choosers.back().onScreen = Gtk().FrameExtents(widget);
    Gtk().respond(widget, kGtkResponseAccept);
    return;
  }
  if (stepsLeft == 0) {
    ADD_FAILURE() << "the chooser never showed " << (startSeen_ ? answer : "a folder");
    Gtk().respond(widget, kGtkResponseCancel);
    return;
  }
  nextStep_ = [this, chooser, stepsLeft] { Drive(chooser, stepsLeft - 1); };
  StartOnce(kStepMilliseconds);
}

}  // namespace mwp
