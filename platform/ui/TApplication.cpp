// This file implements TApplication: the message pump, the guard around event handlers and the
// message box service.
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/system/MessagePump.h"
#include "platform/ui/TForm.h"
#include "platform/ui/UiInternal.h"

namespace {

int ShowQtMessageBox(const MessageBoxRequest& request) {
  QMessageBox box;
  box.setText(ToQString(request.Text));
  box.setWindowTitle(ToQString(request.Caption));
  switch (request.Flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice {
    QMessageBox::StandardButton Button;
    int Answer;
  };
  std::vector<Choice> choices;
  switch (request.Flags & 0xF) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO},
                 {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
  }
  for (const Choice& choice : choices) box.addButton(choice.Button);
  const std::size_t defaultIndex = (request.Flags & 0xF00) >> 8;
  if (defaultIndex < choices.size()) box.setDefaultButton(choices[defaultIndex].Button);
  if (request.Owner && request.Owner->Widget()) {
    box.setParent(request.Owner->Widget()->window(), Qt::Dialog);
  }
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const Choice& choice : choices) {
    if (choice.Button == clicked) return choice.Answer;
  }
  // Closed without a choice: the answer of the cancel button, or of the only one.
  return choices.size() == 1 ? choices[0].Answer : IDCANCEL;
}

}  // namespace

TApplication* Application = new TApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (!QCoreApplication::instance()) {
    // The application object lives as long as the process; it needs an argument vector that
    // outlives it.
    static int argc = 1;
    static char name[] = "pravex";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
  }
  SetProcessMessagesHook([this] { ProcessMessages(); });
}

void TApplication::ProcessMessages() {
  // Deferred deletions are left to Qt, which runs only those posted at this nesting level or
  // deeper: forcing them all could free an object whose handler is still on the stack.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::DeferredInvoke(std::function<void()> action) {
  QTimer::singleShot(0, [this, action = std::move(action)] { Guard(nullptr, action); });
}

void TApplication::Run() {
  Initialize();
  FTerminated = false;
  if (FMainForm && !FMainForm->Visible()) FMainForm->Show();
  QApplication::exec();
  FTerminated = true;
}

void TApplication::Terminate() {
  FTerminated = true;
  QCoreApplication::quit();
}

void TApplication::Guard(TObject* sender, const std::function<void()>& action) noexcept {
  try {
    action();
  } catch (...) {
    HandleException(sender);
  }
}

void TApplication::HandleException(TObject* sender) noexcept {
  try {
    try {
      throw;
    } catch (const Exception& error) {
      if (OnException) OnException(sender, error); else ShowException(error);
    } catch (const std::exception& error) {
      const Exception converted(error.what(), "Exception");
      if (OnException) OnException(sender, converted); else ShowException(converted);
    } catch (...) {
      const Exception converted("Unknown error", "Exception");
      if (OnException) OnException(sender, converted); else ShowException(converted);
    }
  } catch (...) {
    // The handler failed itself: nothing is left to report it to, and nothing may escape into
    // the toolkit's event loop.
  }
}

void TApplication::ShowException(const Exception& error) {
  MessageBox(error.Message(), FTitle, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags,
                             TWinControl* owner) {
  Initialize();
  const MessageBoxRequest request{.Text = text, .Caption = caption, .Flags = flags,
                                  .Owner = owner};
  // Copied so that a service that replaces itself keeps running.
  MessageBoxService service = FMessageBoxService;
  return service ? service(request) : ShowQtMessageBox(request);
}

MessageBoxService TApplication::SetMessageBoxService(MessageBoxService service) {
  MessageBoxService previous = std::move(FMessageBoxService);
  FMessageBoxService = std::move(service);
  return previous;
}

void TApplication::FormDestroyed(TForm* form) {
  if (FMainForm == form) FMainForm = nullptr;
}
