// This file declares TApplication and the global Application: the message pump, the handler of
// unhandled errors and the service that shows modal message boxes.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/TComponent.h"
#include "rtl/Exception.h"

class TForm;
class TWinControl;

// Message box flags and answers, with their classic values.
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_DEFBUTTON1 = 0x0;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
  std::string Text;
  std::string Caption;
  int Flags = MB_OK;
  TWinControl* Owner = nullptr;  // nullptr: the application's window
};

// Shows a modal box and returns the answer (IDOK, IDYES, ...).
using MessageBoxService = std::function<int(const MessageBoxRequest& request)>;
using TExceptionEvent = std::function<void(TObject* sender, const Exception& error)>;

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Creates the Qt application object when there is none yet and installs ProcessMessages as
  // the platform's message-pump hook. Runs again harmlessly; the layer calls it when the first
  // control is made.
  void Initialize();
  // Handles every waiting message (timers, input, painting) once.
  void ProcessMessages();
  // Runs action from the message loop once every call now on the stack has returned, inside
  // Guard, so that its errors reach OnException like a handler's.
  void DeferredInvoke(std::function<void()> action);
  // Runs the message loop until Terminate or the close of the main form.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }

  TForm* MainForm() const { return FMainForm; }
  void SetMainForm(TForm* form) { FMainForm = form; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string title) { FTitle = std::move(title); }

  // Runs action; an error that escapes it goes to HandleException and never further. Every event
  // handler that the layer dispatches runs inside this guard.
  void Guard(TObject* sender, const std::function<void()>& action) noexcept;
  // Hands the error being handled (call inside a catch block) to OnException, or shows it when
  // no handler is set. Errors that are not an Exception arrive as one with their message and
  // the class name "Exception".
  void HandleException(TObject* sender) noexcept;
  // The default report: a box with the message, captioned with the title.
  void ShowException(const Exception& error);
  TExceptionEvent OnException;

  // Shows a modal box through the message box service.
  int MessageBox(const std::string& text, const std::string& caption, int flags,
                 TWinControl* owner = nullptr);
  // Replaces the service (an empty one restores the Qt box); returns the one it replaces.
  MessageBoxService SetMessageBoxService(MessageBoxService service);

  // Called by a form that is destroyed.
  void FormDestroyed(TForm* form);

private:
  TForm* FMainForm = nullptr;
  std::string FTitle = "Pravex";
  bool FTerminated = false;
  MessageBoxService FMessageBoxService;
};

// The one application object of the process.
extern TApplication* Application;
