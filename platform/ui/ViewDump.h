#pragma once
// A stable text or JSON dump of a view tree (class, frame, flags, class-specific state)
// for assertions. Parts of a control (a button's label and image views) are left out.
#include <string>

#include "platform/ui/View.h"

namespace ui {

struct DumpOptions {
    bool includeHidden = true;   // hidden views (marked "hidden") and their subviews
    bool includeWindows = true;  // dumpWindows: every window, not only the visible ones
};

// One line per view, two spaces of indent per level:
//   Label frame=(10,20,100,21) tag=3 text="Hi" font="system 17" color=#000000
std::string dumpText(const View& root, const DumpOptions& options = {});
// {"class":..,"frame":[x,y,w,h],"tag":..,"hidden":..,"alpha":..,"props":{..},"subviews":[..]}
std::string dumpJson(const View& root, const DumpOptions& options = {});
// Every window of the application, back to front.
std::string dumpWindows(const DumpOptions& options = {});

}  // namespace ui
