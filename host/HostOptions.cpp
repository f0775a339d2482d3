// This file implements the parsing of pravex-host's command line.
#include "host/HostOptions.h"

#include <cstdlib>

// Turns the command line into HostOptions in one pass from left to right. Switches set a flag,
// while the other options take the following argument as their value, and --param and --set
// append, so they may be repeated. The first argument that does not fit ends the parsing with
// false and leaves what was already stored in options.
const char* const Usage =
    "usage: pravex-host [--library PATH] [--page FILE] [--param NAME=VALUE]...\n"
    "                   [--set NAME=VALUE]... [--exit-when-hidden] [--close-after SECONDS]\n"
    "                   [--screenshot FILE.png]\n"
    "       pravex-host [--library PATH] --register | --unregister\n"
    "Loads the control (libpravex.so beside this program unless --library names it), loads the\n"
    "page's <object> parameters and the --param values into it, assigns each --set property as a\n"
    "page script would, shows it and prints its events. The control is closed when the window is\n"
    "closed, when it hides itself (--exit-when-hidden) or after SECONDS (--close-after).\n";

bool ParseArguments(int argc, char** argv, HostOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Moves i onto the value it returns, so the loop does not read that value as an option. At the
    // end of the arguments it gives null.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (argument == "--exit-when-hidden") {
      options.ExitWhenHidden = true;
    } else if (argument == "--register") {
      options.Register = true;
    } else if (argument == "--unregister") {
      options.Unregister = true;
    } else if (argument == "--library" || argument == "--page" || argument == "--screenshot" ||
               argument == "--param" || argument == "--set" || argument == "--close-after") {
      const char* text = value();
      if (!text) return false;
      if (argument == "--library") {
        options.Library = text;
      } else if (argument == "--page") {
        options.Page = text;
      } else if (argument == "--screenshot") {
        options.Screenshot = text;
      } else if (argument == "--close-after") {
        char* end = nullptr;
        options.CloseAfter = std::strtod(text, &end);
        // The number must use up the whole text: "2.5" passes, "2s" stops at the s. Empty text
        // needs its own test, because there end also points at the terminator.
        if (*text == '\0' || *end != '\0' || options.CloseAfter < 0) return false;
      } else {
        auto assignment = SplitAssignment(text);
        if (!assignment) return false;
        (argument == "--param" ? options.Params : options.Sets).push_back(*assignment);
      }
    } else {
      return false;
    }
  }
  return !(options.Register && options.Unregister);
}
