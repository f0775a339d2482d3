// This file implements HostedControl over the control's COM interfaces.
#include "host/HostedControl.h"

#include <dlfcn.h>

#include <string>

#include "host/HostErrorLog.h"
#include "host/HostEventSink.h"
#include "host/HostOutput.h"

namespace {

// The control's class, as a page names it in its <object classid="clsid:...">.
constexpr CLSID PravexClsid = MakeGuid("D7276DA2-8963-4915-AE3F-3A58190724F2");

using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);

// The control's connection point for its events, and the identifier of its event interface.
ComPtr<IConnectionPoint> EventPoint(IUnknown* control, IID& eventIid) {
  // Takes the first connection point the control enumerates and looks no further. Each failing
  // step returns an empty pointer, which ConnectEvents tests for.
  auto container = ComQuery<IConnectionPointContainer>(control);
  if (!container) return {};
  ComPtr<IEnumConnectionPoints> points;
  if (FAILED(container->EnumConnectionPoints(points.Out())) || !points) return {};
  ComPtr<IConnectionPoint> point;
  ULONG fetched = 0;
  if (points->Next(1, point.Out(), &fetched) != S_OK || !point) return {};
  if (FAILED(point->GetConnectionInterface(&eventIid))) return {};
  return point;
}

// Assigns one property as a page script does: by name through GetIDsOfNames, then a put.
bool AssignProperty(IDispatch* control, const PageParameter& assignment) {
  // Kept in a local variable because names holds a mutable pointer into its buffer, which must
  // live until GetIDsOfNames returns.
  std::u16string name = Utf8ToUtf16(assignment.Name);
  LPOLESTR names[] = {name.data()};
  DISPID dispId = DISPID_UNKNOWN;
  HRESULT code = control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispId);
  if (FAILED(code)) {
    PrintError("no property " + assignment.Name + " (" + HResultText(code) + ")");
    return false;
  }
  TVariant value(assignment.Value);
  // By COM's convention a property put passes the new value as an argument named
  // DISPID_PROPERTYPUT; hence one argument and one named argument in params.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value.Get(), &named, 1, 1};
  EXCEPINFO exception{};
  UINT argumentError = 0;
  code = control->Invoke(dispId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                         nullptr, &exception, &argumentError);
  if (FAILED(code)) {
    std::string line = "assignment to " + assignment.Name + " failed (" + HResultText(code) + ")";
    if (exception.bstrDescription) line += ": " + BstrToUtf8(exception.bstrDescription);
    PrintError(line);
  }
  // Comes after the error line is built, since that line still reads the description.
  ClearExcepInfo(&exception);
  return SUCCEEDED(code);
}

}  // namespace

// Goes from the exported function to the class factory, from there to the control, and then to the
// interfaces the other methods work through. Those methods use the pointers unchecked, so they may
// be called only after this has returned true.
bool HostedControl::Create(void* library) {
  auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
  if (!getClassObject) {
    PrintError("the library has no DllGetClassObject");
    return false;
  }
  ComPtr<IClassFactory> factory;
  HRESULT code = getClassObject(PravexClsid, IID_IClassFactory, factory.OutVoid());
  // A success code with a null pointer counts as a failure too, since the factory is dereferenced
  // next.
  if (FAILED(code) || !factory) {
    PrintError("DllGetClassObject failed (" + HResultText(code) + ")");
    return false;
  }
  code = factory->CreateInstance(nullptr, IID_IUnknown, FControl.OutVoid());
  // One instance is all that is needed, so the factory is let go before the result is checked, on
  // either path.
  factory.Reset();
  if (FAILED(code) || !FControl) {
    PrintError("creating the control failed (" + HResultText(code) + ")");
    return false;
  }
  FOleObject = ComQuery<IOleObject>(FControl.Get());
  FDispatch = ComQuery<IDispatch>(FControl.Get());
  FPersist = ComQuery<IPersistPropertyBag>(FControl.Get());
  if (!FOleObject || !FDispatch || !FPersist) {
    PrintError("the control lacks IOleObject, IDispatch or IPersistPropertyBag");
    return false;
  }
  FSite = MakeComObject<HostClientSite>();
  FOleObject->SetClientSite(FSite.Get());
  return true;
}

void HostedControl::ConnectEvents() {
  IID eventIid = IID_NULL;
  FEventPoint = EventPoint(FControl.Get(), eventIid);
  // A control without an event connection point is accepted silently: it runs on, and no event
  // lines are printed.
  if (!FEventPoint) return;
  auto sink = MakeComObject<HostEventSink>(eventIid);
  // The cookie identifies this connection; Release hands it back to Unadvise.
  const HRESULT code = FEventPoint->Advise(sink->Identity(), &FCookie);
  if (FAILED(code)) PrintError("connecting the event sink failed (" + HResultText(code) + ")");
}

void HostedControl::LoadParameters(const std::vector<PageParameter>& parameters) {
  if (parameters.empty()) {
    FPersist->InitNew();
    return;
  }
  auto bag = MakeComObject<PropertyBag>();
  for (const auto& parameter : parameters) bag->Set(parameter.Name, parameter.Value);
  // Passed along with the bag so that the control can report single refused parameters, while the
  // result of Load is reported separately below.
  auto errorLog = MakeComObject<HostErrorLog>();
  const HRESULT code = FPersist->Load(bag.Get(), errorLog.Get());
  if (FAILED(code)) PrintError("loading the page's parameters failed (" + HResultText(code) + ")");
}

void HostedControl::Embed(QWidget& window) {
  // The size is read once, here, so the window needs its size before this call: at 800 by 600 the
  // control gets {0, 0, 800, 600}.
  const RECT position{0, 0, window.width(), window.height()};
  const HRESULT code =
      FOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, FSite.Get(), 0, &window, &position);
  if (FAILED(code)) PrintError("activating the control failed (" + HResultText(code) + ")");
}

bool HostedControl::AssignProperties(const std::vector<PageParameter>& assignments) {
  // Remembers a refusal without stopping: if the second of three assignments fails, the third is
  // still made and the result is false.
  bool allAssigned = true;
  for (const auto& assignment : assignments)
    if (!AssignProperty(FDispatch.Get(), assignment)) allAssigned = false;
  return allAssigned;
}

void HostedControl::Close() {
  // Closes without asking for a save. The pointers stay held, since Release still needs them.
  const HRESULT code = FOleObject->Close(OLECLOSE_NOSAVE);
  if (FAILED(code)) PrintError("closing the control failed (" + HResultText(code) + ")");
}

// Events are disconnected and the site withdrawn while the interfaces for doing so are still held;
// only then are the pointers dropped. Afterwards the other methods have no control to work on
// until Create succeeds again.
void HostedControl::Release() {
  if (FEventPoint) {
    FEventPoint->Unadvise(FCookie);
    FEventPoint.Reset();
  }
  FOleObject->SetClientSite(nullptr);
  FOleObject.Reset();
  FDispatch.Reset();
  FPersist.Reset();
  FControl.Reset();
}
