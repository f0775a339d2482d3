// Tests of IOleObject as a control answers it: client site, in-place activation into a parent
// widget, verbs, extent, misc status and close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "tests/platform/com/TestObjects.h"

namespace {

// Drives one control through IOleObject and checks what reaches its overridden handlers and its
// widget. Each test makes a fresh control, queries it for the interface and compares the answers
// with the control's public fields. Showing verbs lead to OnInPlaceActivate, the hide verb to
// OnHide, Close to OnClose and SetClientSite to OnClientSiteChanged. The widget lives from the
// first showing verb until the close or the destructor. A test that may create a widget calls
// Application first, because Qt needs its application object before the first QWidget.
QApplication& Application() {
  static int argc = 1;
  // Qt keeps referring to argc and argv for as long as the application lives, so they are static
  // and not locals.
  static char name[] = "platform_com_tests";
  static char* argv[] = {name, nullptr};
  // An application that already exists in the process is reused, since Qt allows only one; the ?:
  // without a middle operand yields its left side when that is not null.
  static QApplication* application =
      qobject_cast<QApplication*>(QCoreApplication::instance()) ?: new QApplication(argc, argv);
  return *application;
}

constexpr CLSID ControlClsid = MakeGuid("A1B2C3D4-0000-4000-8000-0000000000C0");

// A control whose window is one QWidget, put into the parent widget the host hands over.
class WidgetControl final : public TComObject<OleObjectImpl> {
public:
  WidgetControl() { SetOleObjectOptions({.Clsid = ControlClsid, .MiscStatus = 0x32191}); }
  ~WidgetControl() override { delete FWidget; }

  QWidget* FWidget = nullptr;
  int FCloses = 0;
  int FSiteChanges = 0;

protected:
  // Creates the widget on the first call and reuses it later. A null parent or position leaves the
  // current one as it is, so a later verb without them shows the widget where it was.
  HRESULT OnInPlaceActivate(HWND parent, const RECT* position) override {
    if (!FWidget) FWidget = new QWidget;
    if (parent) FWidget->setParent(static_cast<QWidget*>(parent));
    if (position)
      FWidget->setGeometry(position->left, position->top, position->right - position->left,
                           position->bottom - position->top);
    // setParent hides a widget, so show has to come after it.
    FWidget->show();
    return S_OK;
  }
  HRESULT OnHide() override {
    if (FWidget) FWidget->hide();
    return S_OK;
  }
  HRESULT OnClose() override {
    ++FCloses;
    // The count rises before this check, so the first close passes with 1 and the second throws
    // with 2, before it touches the widget.
    if (FCloses > 1) throw std::runtime_error("closed twice");
    delete FWidget;
    FWidget = nullptr;
    return S_OK;
  }
  void OnClientSiteChanged() override { ++FSiteChanges; }
};

// A host's site, which the control keeps.
class HostSite final : public TComObject<IOleClientSite> {
public:
  HRESULT SaveObject() override { return S_OK; }
  // The out pointer is cleared even though the call fails, so the caller never holds a stray
  // value; GetContainer does the same.
  HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetContainer(IOleContainer** container) override {
    *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
};

}  // namespace

TEST(OleObject, ActivatesInPlaceInsideTheParentWidgetAndCloses) {
  Application();
  QWidget window;
  window.resize(640, 480);
  window.show();
  auto control = MakeComObject<WidgetControl>();
  auto ole = ComQuery<IOleObject>(control->Identity());
  ASSERT_TRUE(ole);

  RECT position{10, 20, 410, 320};
  ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, &window, &position), S_OK);
  ASSERT_NE(control->FWidget, nullptr);
  EXPECT_EQ(control->FWidget->parentWidget(), &window);
  EXPECT_EQ(control->FWidget->geometry(), QRect(10, 20, 400, 300));
  EXPECT_TRUE(control->FWidget->isVisible());

  EXPECT_EQ(ole->DoVerb(OLEIVERB_HIDE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  EXPECT_FALSE(control->FWidget->isVisible());
  EXPECT_EQ(ole->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  EXPECT_TRUE(control->FWidget->isVisible());

  EXPECT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(control->FWidget, nullptr);
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
  // An error of the close handling reaches the host as a failure with its description.
  EXPECT_EQ(ole->Close(OLECLOSE_NOSAVE), E_UNEXPECTED);
  ComPtr<IErrorInfo> error;
  ASSERT_EQ(GetErrorInfo(0, error.Out()), S_OK);
  Bstr description;
  error->GetDescription(description.Out());
  EXPECT_EQ(description.ToUtf8(), "closed twice");
}

TEST(OleObject, VerbsBeyondTheKnownOnes) {
  Application();
  auto control = MakeComObject<WidgetControl>();
  auto ole = ComQuery<IOleObject>(control->Identity());
  EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(control->FWidget, nullptr);
  EXPECT_EQ(ole->DoVerb(5, nullptr, nullptr, 0, nullptr, nullptr), OLEOBJ_S_INVALIDVERB);
  EXPECT_NE(control->FWidget, nullptr);
  IEnumOLEVERB* verbs = nullptr;
  EXPECT_EQ(ole->EnumVerbs(&verbs), OLE_S_USEREG);
  LPOLESTR userType = nullptr;
  EXPECT_EQ(ole->GetUserType(1, &userType), OLE_S_USEREG);
}

TEST(OleObject, KeepsSiteExtentClassAndMiscStatus) {
  auto control = MakeComObject<WidgetControl>();
  auto ole = ComQuery<IOleObject>(control->Identity());
  auto site = MakeComObject<HostSite>();
  ASSERT_EQ(ole->SetClientSite(site.Get()), S_OK);
  EXPECT_EQ(control->FSiteChanges, 1);
  ComPtr<IOleClientSite> kept;
  ASSERT_EQ(ole->GetClientSite(kept.Out()), S_OK);
  EXPECT_EQ(kept.Get(), static_cast<IOleClientSite*>(site.Get()));
  kept.Reset();
  ASSERT_EQ(ole->SetClientSite(nullptr), S_OK);
  ASSERT_EQ(ole->GetClientSite(kept.Out()), S_OK);
  EXPECT_FALSE(kept);

  SIZEL size{5000, 3000};
  EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &size), S_OK);
  SIZEL back{};
  EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &back), S_OK);
  EXPECT_EQ(back.cx, 5000);
  EXPECT_EQ(back.cy, 3000);

  CLSID clsid{};
  EXPECT_EQ(ole->GetUserClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, ControlClsid);
  DWORD status = 0;
  EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  EXPECT_EQ(status, 0x32191u);
  EXPECT_EQ(status, OLEMISC_SIMPLEFRAME | OLEMISC_ACTSLIKELABEL | OLEMISC_RECOMPOSEONRESIZE |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                        OLEMISC_SETCLIENTSITEFIRST);
  DWORD connection = 1;
  EXPECT_EQ(ole->Advise(nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
}
