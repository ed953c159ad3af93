#pragma once
// The program's start-up list: the one place that knows every subsystem's start-up step and
// their order.
#include "core/environment_startup.h"

#include <vector>

namespace orvapp {

// The program's start-up order. Every unit that must initialise before the main block has
// its entry here, at its place in the order (see start_list.cpp).
const std::vector<orvenv::TStartEntry>& StartList();

// Runs the program's start list (orvenv::Startup over StartList()).
void Startup();

// The start list of programs without a window (the command-line tools): the same steps in
// the same order, less those that register forms, controls, dialogs and their pictures, so
// that such a program links and loads neither Qt Gui nor Qt Widgets (windowless_start.cpp).
const std::vector<orvenv::TStartEntry>& WindowlessStartList();
void StartupWindowless();

// The steps both lists share, kept once so that the two orders cannot drift apart: those
// before the form and control registrations, and those after the script runtime library.
std::vector<orvenv::TStartEntry> StartEntriesBeforeForms();
std::vector<orvenv::TStartEntry> StartEntriesAfterRuntimeLibrary();

}  // namespace orvapp
