#pragma once
// Frame arithmetic (ui/ViewFrame.h), corners, borders and shadows on the channel SDK's
// views; the nib loader; the height a label needs; a bar item of one image button.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewFrame.h"
#include "platform/ui/ViewController.h"

namespace channel::Extension {

// Every frame accessor and setter of ui::ViewFrame, by its short name here.
using namespace ui::ViewFrame;

void setLayerBorderWidth(ui::View& view, double width, ui::Color color);
// Rounds all corners and clips to them.
void setLayerCornerRadius(ui::View& view, double radius);
// Rounds only the given corners (ui::RectCorner bits) with a mask of the view's bounds now.
void setCornerRadius(ui::View& view, double radius, unsigned corners);
// A light grey shadow (opacity 0.9) around a view with corner radius 5, shadow radius 3.
void setShadow(ui::View& view);
void setShadowWithCornerRadius(ui::View& view, double cornerRadius, double shadowRadius, ui::Size offset);
void setShadowWithRadius(ui::View& view, double cornerRadius);

// The last top-level view of the SDK nib with the name (the class name of the view it
// makes); null, logged, when there is no such nib.
ui::ViewPtr ViewFromXib(const std::string& nibName);
template <class T>
std::shared_ptr<T> ViewFromXib(const std::string& nibName) {
    return std::dynamic_pointer_cast<T>(ViewFromXib(nibName));
}

// A bar item whose view is a plain button with the named images as its normal and
// highlighted backgrounds, running the action on touch up inside; the button takes the
// size, or the normal image's size when the size's width is 0.
std::shared_ptr<ui::BarButtonItem> itemWithTarget(std::function<void()> action, const std::string& image,
                                                  const std::string& highImage, ui::Size size);

}  // namespace channel::Extension

namespace channel::LabelHeight {

// The height of a label of the width showing the text in the font on any number of lines.
double getLabelHeightByWidth(double width, const std::string& title, const ui::Font& font);

}  // namespace channel::LabelHeight
