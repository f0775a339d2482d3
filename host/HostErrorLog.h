// This file declares THostErrorLog, which prints what a property-bag load refused.
#pragma once

#include "platform/com/Com.h"

class THostErrorLog final : public TComObject<IErrorLog> {
public:
  HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* exception) override;
};
