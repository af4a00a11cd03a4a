#pragma once
// The design scale of the publisher SDK's screens (the props mall's too). Their lengths
// are given for a 667 x 375 landscape or a 375 x 667 portrait canvas and become screen
// points by the screen's short side, or by its long side on screens less elongated than
// 1.7 : 1. Font sizes and corner radii are points and are not scaled.
#include "platform/ui/Geometry.h"

namespace publisher {

// Landscape: x * height / 375 when width / height is above 1.7, else x * width / 667.
double ZelJHLandscapeScale(double x);
// Portrait: x * width / 375 when height / width is above 1.7, else x * height / 667.
double ZelJHPortraitScale(double x);
// The portrait scale of the screen held upright (its short side as the width), the same
// in every orientation.
double ZelJHUprightPortraitScale(double x);
// A design rectangle in screen points by the landscape or the portrait scale.
ui::Rect ZelJHLandscapeRect(double x, double y, double width, double height);
ui::Rect ZelJHPortraitRect(double x, double y, double width, double height);
// A design rectangle in screen points by the given scale.
ui::Rect ZelJHRectByScale(double (*scale)(double), const ui::Rect& rect);

// Whether the status bar stands in one of the two landscape orientations.
bool ZelJHIsLandscape();
// The scale of the current status-bar orientation.
double ZelJHScale(double x);
// A design rectangle in screen points, by the scale of the current orientation.
ui::Rect ZelJHScaledRect(double x, double y, double width, double height);

}  // namespace publisher
