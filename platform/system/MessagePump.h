// This file declares the message-pump hook through which long work keeps the UI responsive.
#pragma once

#include <functional>

// Installs the function that handles the waiting UI messages; the UI layer sets it to its event
// processing. An empty function (the default) makes ProcessMessages do nothing.
void SetProcessMessagesHook(std::function<void()> hook);

// Lets the user interface handle every message that is waiting. May run any event handler.
void ProcessMessages();
