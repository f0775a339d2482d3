// This file implements the helpers of the dispatch blocks.
#include "platform/com/Dispatch.h"

void ClearExcepInfo(EXCEPINFO* exception) {
  if (!exception) return;
  SysFreeString(exception->bstrSource);
  SysFreeString(exception->bstrDescription);
  SysFreeString(exception->bstrHelpFile);
  *exception = EXCEPINFO{};
}
