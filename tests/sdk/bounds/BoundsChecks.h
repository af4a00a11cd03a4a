#pragma once
// What every screen must keep whatever a server sends: it lies inside the window, no label
// of it grows past a few screens, it builds a bounded number of views, and its close
// control takes a tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"

namespace boundstest {

// 100 kB of text without a line break.
inline std::string longText() {
    std::string text;
    while (text.size() < 100 * 1024) text += "refused 订单已被拒绝 ";
    return text;
}

// Stands in a reply's data for a list of 100,000 props, which withLists puts in as text
// (made as text, such a list costs little to build).
inline const char* const kManyProps = "@many-props@";

// The JSON of the data with each kManyProps replaced by a list of n props.
inline std::string withLists(const foundation::Value& data, std::size_t n = 100000) {
    const std::string prop = R"({"name":"元宝","mid":"m","amount":5})";
    std::string list = "[";
    for (std::size_t i = 0; i < n; ++i) list += (i ? "," : "") + prop;
    list += "]";
    std::string json = data.toJSON();
    const std::string mark = std::string("\"") + kManyProps + "\"";
    for (std::size_t at = json.find(mark); at != std::string::npos; at = json.find(mark, at + list.size()))
        json.replace(at, mark.size(), list);
    return json;
}

inline ui::Rect onScreen(const ui::View& view) {
    return view.convertRectToView(view.bounds(), nullptr);
}

inline bool inside(const ui::Rect& r, const ui::Rect& area) {
    return r.origin.x >= area.origin.x - 0.5 && r.origin.y >= area.origin.y - 0.5 &&
           r.maxX() <= area.maxX() + 0.5 && r.maxY() <= area.maxY() + 0.5;
}

inline std::size_t viewCount(const ui::View& view) {
    std::size_t n = 1;
    for (const auto& sub : view.subviews()) n += viewCount(*sub);
    return n;
}

// The largest label of the tree, by its longer side.
inline double largestLabel(const ui::View& view) {
    double most = 0;
    if (dynamic_cast<const ui::Label*>(&view))
        most = std::max(view.bounds().size.width, view.bounds().size.height);
    for (const auto& sub : view.subviews()) most = std::max(most, largestLabel(*sub));
    return most;
}

// The screen inside its window, with few views and no label past four screens; the close
// control shows its centre on the window, and a tap there hits it.
inline void expectUsable(ui::TestDriver& driver, const ui::View& screen, const ui::ViewPtr& close) {
    driver.layout();
    const ui::Rect window = ui::Screen::main().bounds();
    EXPECT_TRUE(inside(onScreen(screen), window)) << "the screen leaves the window";
    EXPECT_LT(viewCount(screen), 3000u) << "views were built for every entry of a list";
    const ui::Size s = window.size;
    EXPECT_LE(largestLabel(screen), 4 * std::max(s.width, s.height)) << "a label grew with its text";
    ASSERT_TRUE(close);
    const ui::Point centre = ui::TestDriver::screenCenter(*close);
    EXPECT_TRUE(inside({centre, {0, 0}}, window)) << "the close control lies off the window";
    const ui::ViewPtr hit = driver.tapAt(centre);
    EXPECT_TRUE(hit && (hit == close || hit->isDescendantOfView(close.get())))
        << "the close control is covered";
}

}  // namespace boundstest
