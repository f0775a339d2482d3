// This file declares HostedControl: the control object as pravex-host holds it, from its making
// through the library's class factory to its release.
#pragma once

#include <QWidget>

#include <vector>

#include "host/HostClientSite.h"
#include "host/PageParameters.h"
#include "platform/com/Com.h"

class HostedControl {
public:
  // Makes the control through the library's DllGetClassObject and hands it the host's client
  // site. False, with the reason printed, when the library or the control falls short.
  bool Create(void* library);
  // Connects the host's event sink; done before anything else, so that OnCreate reaches it.
  void ConnectEvents();
  // Loads the page's parameters through IPersistPropertyBag (InitNew when there are none).
  void LoadParameters(const std::vector<PageParameter>& parameters);
  // Activates the control in place inside the window, at the window's size.
  void Embed(QWidget& window);
  // Assigns each property as a page script does; false when any assignment was refused (the
  // later ones are still made).
  bool AssignProperties(const std::vector<PageParameter>& assignments);
  // The control's destroy handling: OnDestroy, then the session's shutdown and log upload.
  void Close();
  // Disconnects the event sink, takes the site back and lets go of the control.
  void Release();

private:
  ComPtr<HostClientSite> FSite;
  ComPtr<IUnknown> FControl;
  ComPtr<IOleObject> FOleObject;
  ComPtr<IDispatch> FDispatch;
  ComPtr<IPersistPropertyBag> FPersist;
  ComPtr<IConnectionPoint> FEventPoint;
  DWORD FCookie = 0;
};
