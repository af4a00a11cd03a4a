#pragma once
// Where the user centre's pages put their content: under the navigation bar, whose bottom
// edge lies lower on devices with a home indicator (the key window reports a bottom
// safe-area inset).
namespace channel::SuLayout {

// Whether the key window reports a bottom safe-area inset above 0.
bool hasBottomInset();
// The navigation bar's bottom edge: 64 points, or 88 with a bottom inset.
double navigationBarBottom();

}  // namespace channel::SuLayout
