#pragma once
// The game notice of the age badge: a popup over a cover with the title and the text of
// the mall server's /notice/index data. It closes only through its close button.
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace publisher {

class ZelJHNoticeView : public ui::View {
public:
    UI_VIEW_CLASS(ZelJHNoticeView, ui::View)
    using ui::View::View;

    // Takes "title" and "content" of the reply's data, each as "%@".
    void binData(const foundation::Value& data);
    void show();
    // Removes the cover, the close button and the popup on the next turn of the main queue.
    void dissmiss();

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::TextView> textView() const { return textView_; }
    std::shared_ptr<ui::Button> closeButton() const { return closeBtn_; }
    std::shared_ptr<ui::ImageView> background() const { return background_; }
    std::shared_ptr<ui::Button> cover() const { return cover_; }

private:
    void didInit();
    void layoutForOrientation();
    void fitTitleToPlate();

    std::shared_ptr<ui::Button> cover_;
    std::shared_ptr<ui::ImageView> background_;
    std::shared_ptr<ui::ImageView> titleBackground_;
    std::shared_ptr<ui::Button> closeBtn_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TextView> textView_;
};

}  // namespace publisher
