#include "platform/ui/DropdownMenuView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// A clear view that takes the taps outside the open list.
class DropdownMenuCover : public View {
public:
    UI_VIEW_CLASS(DropdownMenuCover, View)
    using View::View;
    std::function<void()> onTap;
    void touchesEnded(const TouchSet&, const Event&) override {
        if (onTap) onTap();
    }
};

}  // namespace

// The list's data source and delegate, speaking for the menu.
class DropdownMenuView::Options : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Options(DropdownMenuView* menu) : menu_(menu) {}
    long numberOfRowsInSection(TableView&, long) override { return menu_->numberOfOptions(); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tv, const IndexPath& ip) override {
        auto cell = tv.dequeueReusableCell("option");
        if (!cell) cell = make<TableViewCell>(TableViewCellStyle::Default, "option");
        auto ds = menu_->dataSource_.lock();
        auto label = cell->textLabel();
        label->setText(ds ? ds->titleForOptionAtIndex(*menu_, ip.row) : "");
        label->setFont(menu_->optionFont_);
        label->setTextColor(menu_->optionTextColor_);
        label->setTextAlignment(menu_->optionAlignment_);
        cell->setBackgroundColor(menu_->optionBackgroundColor_);
        if (auto icon = ds ? ds->iconForOptionAtIndex(*menu_, ip.row) : nullptr) cell->imageView()->setImage(icon);
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        auto ds = menu_->dataSource_.lock();
        return ds ? ds->heightForOptionAtIndex(*menu_, ip.row) : 30;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { menu_->selectOption(ip.row); }

    std::shared_ptr<TableView> table;

private:
    DropdownMenuView* menu_;
};

DropdownMenuView::DropdownMenuView(const Rect& frame) : View(frame) {}

DropdownMenuView::~DropdownMenuView() {
    if (cover_) cover_->removeFromSuperview();
    if (options_ && options_->table) options_->table->removeFromSuperview();
}

void DropdownMenuView::didInit() {
    titleLabel_ = make<Label>();
    titleLabel_->setFont(Font::boldSystemFont(12));
    titleLabel_->setInternalSubview(true);
    addSubview(titleLabel_);
    arrowView_ = make<ImageView>();
    arrowView_->setInternalSubview(true);
    addSubview(arrowView_);
    options_ = std::make_shared<Options>(this);
    setNeedsLayout();
}

std::string DropdownMenuView::title() const { return titleLabel_->text(); }

void DropdownMenuView::setTitle(const std::string& title) { titleLabel_->setText(title); }

void DropdownMenuView::setTitleLeftInset(double inset) {
    titleLeftInset_ = inset;
    setNeedsLayout();
}

void DropdownMenuView::setArrowImage(std::shared_ptr<Image> image, Size size) {
    arrowView_->setImage(std::move(image));
    arrowSize_ = size;
    setNeedsLayout();
}

void DropdownMenuView::layoutSubviews() {
    Size s = bounds().size;
    double arrowX = s.width - arrowSize_.width - 5;
    titleLabel_->setFrame({titleLeftInset_, 0, std::max(0.0, arrowX - titleLeftInset_), s.height});
    // The frame is set with the transform cleared so a turned arrow keeps its place.
    AffineTransform t = arrowView_->transform();
    arrowView_->setTransform(AffineTransform());
    arrowView_->setFrame({arrowX, (s.height - arrowSize_.height) / 2, arrowSize_.width, arrowSize_.height});
    arrowView_->setTransform(t);
}

long DropdownMenuView::numberOfOptions() {
    auto ds = dataSource_.lock();
    return ds ? std::max(0L, ds->numberOfOptionsInDropdownMenu(*this)) : 0;
}

std::shared_ptr<TableView> DropdownMenuView::optionsTable() const { return open_ ? options_->table : nullptr; }

void DropdownMenuView::open() {
    Window* w = window();
    if (open_ || !w) return;
    if (auto d = delegate_.lock()) d->dropdownMenuWillShow(*this);
    open_ = true;
    // A clear cover under the list takes the taps outside it.
    auto weak = weakSelf<DropdownMenuView>();
    auto cover = make<DropdownMenuCover>(w->bounds());
    cover->onTap = [weak] {
        if (auto self = weak.lock()) self->close();
    };
    cover_ = cover;
    w->addSubview(cover_);

    Rect bar = convertRectToView(bounds(), w);
    double height = 0;
    auto ds = dataSource_.lock();
    for (long i = 0, n = numberOfOptions(); i < n; ++i) height += ds ? ds->heightForOptionAtIndex(*this, i) : 30;
    height = std::min(height, std::max(0.0, w->bounds().size.height - bar.maxY()));
    auto table = make<TableView>(Rect{bar.minX(), bar.maxY(), bar.size.width, height});
    table->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    table->setBackgroundColor(separatorColor_);
    options_->table = table;
    table->setDataSource(std::shared_ptr<TableViewDataSource>(options_, options_.get()));
    table->setTableDelegate(std::shared_ptr<TableViewDelegate>(options_, options_.get()));
    w->addSubview(table);
    table->layoutIfNeeded();
    arrowView_->setTransform(AffineTransform::rotation(M_PI));
}

void DropdownMenuView::close() {
    if (!open_) return;
    if (auto d = delegate_.lock()) d->dropdownMenuWillHide(*this);
    open_ = false;
    if (cover_) cover_->removeFromSuperview();
    cover_.reset();
    if (options_->table) options_->table->removeFromSuperview();
    options_->table.reset();
    arrowView_->setTransform(AffineTransform());
}

void DropdownMenuView::selectOption(long index) {
    if (index < 0 || index >= numberOfOptions()) return;
    auto self = sharedSelf<DropdownMenuView>();
    if (auto ds = dataSource_.lock()) setTitle(ds->titleForOptionAtIndex(*this, index));
    close();
    if (auto d = delegate_.lock()) d->dropdownMenuDidSelectOptionAtIndex(*this, index);
}

void DropdownMenuView::touchesEnded(const TouchSet&, const Event&) {
    if (open_) close();
    else open();
}

void DropdownMenuView::dumpProperties(DumpProperties& out) const {
    out.add("title", title());
    if (open_) out.add("open", "true");
}

}  // namespace ui
