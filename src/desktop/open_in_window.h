#pragma once

#include "desktop/open_plan.h"

namespace corvan {

class Form2;

// Carries out `plan` in the window, through its own controls: a folder
// comes into view in the browse layout; a file of it then starts as a
// double-click on it would; other paths and playlists fill List1 as "Load
// List" does and become the opened list, which the end of a file, Next and
// Previous then move through; its first entry starts. A folder of files
// only the opened list takes shows them there, and nothing starts.
void OpenInWindow(Form2& form, const OpenPlan& plan);

}  // namespace corvan
