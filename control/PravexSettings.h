// This file declares the control's settings: the maker's web address and the menu gesture.
#pragma once

#include <string>

#include "platform/ui/UiTypes.h"

// The maker's web address, which the maker's logo links to: the setting PRAVEX_MAKER_URL, by
// default "https://www.quenlor.com/".
std::string MakerWebAddress();

// The press on the product logo that opens the hidden menu: the setting PRAVEX_MENU_GESTURE when
// it parses, otherwise Ctrl + Shift + the right mouse button.
TShiftState DefaultMenuGesture();

// The gesture setting's text form ("Ctrl+Shift+Right"): modifier names Shift, Alt, Ctrl and one
// button name Left, Right, Middle, joined by "+", in any order and letter case. Returns false
// for any other text.
bool ParseMenuGesture(const std::string& text, TShiftState& gesture);
