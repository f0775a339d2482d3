// This file declares HostErrorLog, which prints what a property-bag load refused.
#pragma once

#include "platform/com/Com.h"

class HostErrorLog final : public TComObject<IErrorLog> {
public:
  HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* exception) override;
};
