#pragma once
// The index of a tour of screens: a page, index.html, that shows every screen the tour
// shot with its pictures in portrait and landscape side by side and the layout check's
// findings under each, so a person sees all the screens at a glance in a browser.
//
// The tour's folder holds one folder per orientation ("portrait", "landscape"), each
// written by the tour's scenario runs (ScenarioRunner.h): NAME.png, NAME.txt and the runs'
// reports, report.txt and report-NAME.txt (read in that order, as one).
#include <string>

namespace app {

// Writes FOLDER/index.html from the orientation folders in it; false with `error` when
// the folder holds no report or the page cannot be written.
bool writeTourIndex(const std::string& folder, std::string& error);

}  // namespace app
