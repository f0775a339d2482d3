// This file reads the control's settings from the environment.
#include "control/PravexSettings.h"

#include <algorithm>
#include <cstdlib>

#include "control/PravexMain.h"
#include "rtl/AsciiCase.h"

std::string MakerWebAddress() {
  const char* value = std::getenv("PRAVEX_MAKER_URL");
  return value != nullptr && *value != '\0' ? value : "https://www.quenlor.com/";
}

TShiftState DefaultMenuGesture() {
  TShiftState gesture{ssCtrl, ssShift, ssRight};
  // A text that fails to parse leaves the default in gesture untouched.
  if (const char* value = std::getenv("PRAVEX_MENU_GESTURE")) ParseMenuGesture(value, gesture);
  return gesture;
}

bool ParseMenuGesture(const std::string& text, TShiftState& gesture) {
  TShiftState parsed;
  int buttons = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t plus = std::min(text.find('+', start), text.size());
    const std::string word = AsciiUpperCase(text.substr(start, plus - start));
    start = plus + 1;
    if (word == "SHIFT") {
      parsed.Include(ssShift);
    } else if (word == "ALT") {
      parsed.Include(ssAlt);
    } else if (word == "CTRL") {
      parsed.Include(ssCtrl);
    } else if (word == "LEFT" || word == "RIGHT" || word == "MIDDLE") {
      ++buttons;
      parsed.Include(word == "LEFT" ? ssLeft : word == "RIGHT" ? ssRight : ssMiddle);
    } else {
      return false;
    }
  }
  if (buttons != 1) return false;
  gesture = parsed;
  return true;
}
