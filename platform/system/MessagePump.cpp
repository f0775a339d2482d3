// This file implements the message-pump hook.
#include "platform/system/MessagePump.h"

namespace {

std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void SetProcessMessagesHook(std::function<void()> hook) { Hook() = std::move(hook); }

void ProcessMessages() {
  // Copied so that a handler that replaces the hook does not destroy the running function.
  auto hook = Hook();
  if (hook) hook();
}
