#include "sdk/publisher/core/ZelJHDesignScale.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace publisher {

double ZelJHLandscapeScale(double x) {
    ui::Rect b = ui::Screen::main().bounds();
    double w = b.size.width, h = b.size.height;
    if (w <= 0 || h <= 0) return x;
    return w / h > 1.7 ? x * h / 375.0 : x * w / 667.0;
}

namespace {

double portraitScale(double x, double w, double h) {
    if (w <= 0 || h <= 0) return x;
    return h / w > 1.7 ? x * w / 375.0 : x * h / 667.0;
}

}  // namespace

double ZelJHPortraitScale(double x) {
    ui::Rect b = ui::Screen::main().bounds();
    return portraitScale(x, b.size.width, b.size.height);
}

double ZelJHUprightPortraitScale(double x) {
    ui::Size s = ui::Screen::main().bounds().size;
    return portraitScale(x, std::min(s.width, s.height), std::max(s.width, s.height));
}

ui::Rect ZelJHLandscapeRect(double x, double y, double width, double height) {
    return {ZelJHLandscapeScale(x), ZelJHLandscapeScale(y), ZelJHLandscapeScale(width), ZelJHLandscapeScale(height)};
}

ui::Rect ZelJHPortraitRect(double x, double y, double width, double height) {
    return {ZelJHPortraitScale(x), ZelJHPortraitScale(y), ZelJHPortraitScale(width), ZelJHPortraitScale(height)};
}

ui::Rect ZelJHRectByScale(double (*scale)(double), const ui::Rect& rect) {
    return {scale(rect.origin.x), scale(rect.origin.y), scale(rect.size.width), scale(rect.size.height)};
}

bool ZelJHIsLandscape() { return ui::isLandscape(ui::Application::shared().statusBarOrientation()); }

double ZelJHScale(double x) { return ZelJHIsLandscape() ? ZelJHLandscapeScale(x) : ZelJHPortraitScale(x); }

ui::Rect ZelJHScaledRect(double x, double y, double width, double height) {
    return {ZelJHScale(x), ZelJHScale(y), ZelJHScale(width), ZelJHScale(height)};
}

}  // namespace publisher
