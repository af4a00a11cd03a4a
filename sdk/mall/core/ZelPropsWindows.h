#pragma once
// What the mall's core asks of the windows and boot popups that the feature folders
// build: the gift centre (window type "1"), the resource hall ("2") and the super
// discount ("3"), each in a landscape and a portrait skin, and the two limited-offer
// boot popups. Each feature registers a maker for its classes; the facade and the
// scheduler create them through these makers and find open windows among the host
// window's subviews by this interface.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/mall/core/models/ZelJHBootModels.h"

namespace publisher {
class ZelJSuperRoleModel;
}
namespace ui {
class View;
}

namespace mall {

// A mall window. The concrete classes are views (ui::View) that also implement this.
class ZelPropsWindow {
public:
    virtual ~ZelPropsWindow() = default;

    // "1", "2" or "3".
    virtual std::string windowType() const = 0;
    virtual bool isPortraitSkin() const = 0;
    // The window's view, as added to the host window.
    virtual ui::View& windowView() = 0;

    virtual void setUserInfo(std::shared_ptr<publisher::ZelJSuperRoleModel> role) = 0;
    // setMenuGiftsInfo (types "1" and "3") or setMenuHallInfo (type "2").
    virtual void setMenuInfo(const ZelJHMenuList& menus) = 0;
    // The close block with its close type (0 closed, 1 the gift centre asks for the
    // recharge page); windows whose own block takes no argument pass 0.
    virtual void setPropsCloseBlock(std::function<void(long closeType)> block) = 0;
    // `show` of the gift centre (the index is not read); `showWithIndex:` of the others.
    virtual void showWithIndex(long index) = 0;
    // Runs the close block, cancels the window's countdowns, announces the closing and
    // removes the window.
    virtual void dissmiss() = 0;
};

// The limited-time boot popup of menu 2.
class ZelJHLimitTimePopup {
public:
    virtual ~ZelJHLimitTimePopup() = default;
    virtual void setViewBlock(std::function<void()> block) = 0;   // after the "go" button
    virtual void setCloseBlock(std::function<void()> block) = 0;  // after close or auto-close
    virtual void show() = 0;
};

// The level-reached limited-purchase boot popup of menu 7.
class ZelJHLimitBuyPopup {
public:
    virtual ~ZelJHLimitBuyPopup() = default;
    virtual void binData(const std::vector<std::shared_ptr<ZelJHTLFitems>>& items) = 0;
    virtual void setPopBlock(std::function<void()> block) = 0;    // after the "go" button
    virtual void setCloseBlock(std::function<void()> block) = 0;  // after the close button
    virtual void show() = 0;
};

// The makers of the feature folders' classes. A kind without a maker is not built yet:
// asking for it gives null and the caller opens nothing.
class ZelPropsClasses {
public:
    using WindowMaker = std::function<std::shared_ptr<ZelPropsWindow>()>;
    using LimitTimeMaker = std::function<std::shared_ptr<ZelJHLimitTimePopup>()>;
    using LimitBuyMaker = std::function<std::shared_ptr<ZelJHLimitBuyPopup>()>;

    static void registerWindow(const std::string& type, bool portrait, WindowMaker maker);
    static void registerLimitTimePopup(LimitTimeMaker maker);
    static void registerLimitBuyPopup(LimitBuyMaker maker);
    // Tests: forgets every maker.
    static void reset();

    static std::shared_ptr<ZelPropsWindow> makeWindow(const std::string& type, bool portrait);
    static std::shared_ptr<ZelJHLimitTimePopup> makeLimitTimePopup();
    static std::shared_ptr<ZelJHLimitBuyPopup> makeLimitBuyPopup();
};

// The mall windows among the host window's subviews and then among its root view
// controller's view's subviews, in that order; only the portrait or only the landscape
// skin when asked.
enum class ZelPropsSkin { Any, Landscape, Portrait };
std::vector<std::shared_ptr<ZelPropsWindow>> openPropsWindows(ZelPropsSkin skin = ZelPropsSkin::Any);

// The host window of the mall's views: the application delegate's window, else the key
// window; null when there is none.
std::shared_ptr<ui::View> zelHostWindow();

}  // namespace mall
