#pragma once
// A dropdown menu: a bar showing a title and an arrow; a tap opens the list of options
// under it (over everything else in the window), the arrow turned half a turn. Choosing
// an option makes its title the bar's title, closes the list and tells the delegate; a
// tap outside the list closes it without a choice. Options come from a data source.
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "platform/ui/Font.h"

namespace ui {

class DropdownMenuView;
class Label;
class ImageView;
class Image;
class TableView;

class DropdownMenuDataSource {
public:
    virtual ~DropdownMenuDataSource() = default;
    virtual long numberOfOptionsInDropdownMenu(DropdownMenuView& menu) = 0;
    virtual std::string titleForOptionAtIndex(DropdownMenuView& menu, long index) = 0;
    virtual double heightForOptionAtIndex(DropdownMenuView& menu, long index) { return 30; }
    virtual std::shared_ptr<Image> iconForOptionAtIndex(DropdownMenuView& menu, long index) { return nullptr; }
};

class DropdownMenuDelegate {
public:
    virtual ~DropdownMenuDelegate() = default;
    virtual void dropdownMenuDidSelectOptionAtIndex(DropdownMenuView& menu, long index) {}
    virtual void dropdownMenuWillShow(DropdownMenuView& menu) {}
    virtual void dropdownMenuWillHide(DropdownMenuView& menu) {}
};

class DropdownMenuView : public View {
public:
    UI_VIEW_CLASS(DropdownMenuView, View)
    explicit DropdownMenuView(const Rect& frame = {});
    ~DropdownMenuView() override;

    void setDataSource(std::weak_ptr<DropdownMenuDataSource> d) { dataSource_ = std::move(d); }
    void setDelegate(std::weak_ptr<DropdownMenuDelegate> d) { delegate_ = std::move(d); }

    // ---- the bar
    std::string title() const;
    void setTitle(const std::string& title);
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    double titleLeftInset() const { return titleLeftInset_; }
    void setTitleLeftInset(double inset);
    void setArrowImage(std::shared_ptr<Image> image, Size size = {15, 15});
    std::shared_ptr<ImageView> arrowView() const { return arrowView_; }

    // ---- the options
    Font optionFont() const { return optionFont_; }
    void setOptionFont(const Font& f) { optionFont_ = f; }
    Color optionTextColor() const { return optionTextColor_; }
    void setOptionTextColor(Color c) { optionTextColor_ = c; }
    Color optionBackgroundColor() const { return optionBackgroundColor_; }
    void setOptionBackgroundColor(Color c) { optionBackgroundColor_ = c; }
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color c) { separatorColor_ = c; }
    TextAlignment optionTextAlignment() const { return optionAlignment_; }
    void setOptionTextAlignment(TextAlignment a) { optionAlignment_ = a; }
    Size optionIconSize() const { return optionIconSize_; }
    void setOptionIconSize(Size s) { optionIconSize_ = s; }

    bool isOpen() const { return open_; }
    void open();
    void close();
    // Chooses the option as a tap would (title, close, delegate).
    void selectOption(long index);
    // The list while it is open.
    std::shared_ptr<TableView> optionsTable() const;
    long numberOfOptions();

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;
    void dumpProperties(DumpProperties& out) const override;
    std::string displayText() const override { return title(); }

private:
    void didInit();
    class Options;
    std::weak_ptr<DropdownMenuDataSource> dataSource_;
    std::weak_ptr<DropdownMenuDelegate> delegate_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> arrowView_;
    Size arrowSize_{15, 15};
    double titleLeftInset_ = 0;
    Font optionFont_ = Font::systemFont(12);
    Color optionTextColor_ = Color::white(0.2);
    Color optionBackgroundColor_ = Color::whiteColor();
    Color separatorColor_ = Color::rgb255(240, 240, 240);
    TextAlignment optionAlignment_ = TextAlignment::Center;
    Size optionIconSize_{0, 0};
    bool open_ = false;
    std::shared_ptr<View> cover_;
    std::shared_ptr<Options> options_;
};

}  // namespace ui
