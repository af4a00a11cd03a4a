#pragma once
// The sub-account picker of the voucher pages: the account's sub-accounts with whether each
// has claimed the voucher, one chosen, and the claim of that voucher (or of every voucher,
// for the id "0") for the chosen sub-account. It lies on a cover that it removes with
// itself when it closes.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RequestGuard.h"

namespace channel {

// One sub-account: its nickname, framed, and its claim status.
class VTSuCouponSubViewCol : public ui::CollectionViewCell {
public:
    UI_VIEW_CLASS(VTSuCouponSubViewCol, ui::CollectionViewCell)
    using ui::CollectionViewCell::CollectionViewCell;
    static ui::ViewPtr makeNib();

    static constexpr const char* kUnclaimed = "未领";
    static constexpr const char* kAccentColor = "#4958A7";
    static constexpr const char* kClaimedBackground = "#DDE1EE";

    const foundation::Value& dic() const { return dic_; }
    void setDic(const foundation::Value& dic);
    void setSelected(bool selected) override;
    void awakeFromNib() override;

    // ---- outlets
    std::shared_ptr<ui::Label> subL() const { return subL_.lock(); }
    std::shared_ptr<ui::Label> statusL() const { return statusL_.lock(); }

private:
    foundation::Value dic_;
    std::weak_ptr<ui::Label> subL_, statusL_;
};

class VTSuCouponSubView : public ui::View, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    UI_VIEW_CLASS(VTSuCouponSubView, ui::View)
    using ui::View::View;
    static ui::ViewPtr makeNib();

    static constexpr const char* kNibName = "VTSuCouponSubView";
    static constexpr const char* kCellId = "VTSuCouponSubViewCol";

    const std::string& cid() const { return cid_; }
    void setCid(const std::string& cid) { cid_ = cid; }
    // The sub-account records of the last list, in reply order.
    const foundation::Value& dataSource() const { return dataSource_; }
    const foundation::Value& selectDic() const { return selectDic_; }

    void awakeFromNib() override;
    // Asks for the sub-accounts and their claim status.
    void loadData();
    // Claims for the chosen sub-account.
    void doGet();
    // Takes the picker and its cover away and forgets the list and the choice.
    void doClose();

    long numberOfItemsInSection(ui::CollectionView& cv, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                   const ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) override;

    // ---- outlets
    std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_.lock(); }

private:
    // Whether the id claims every voucher (its integer reading is 0).
    bool forAllCoupons() const;
    void toast(const std::string& text);

    std::string cid_;
    foundation::Value dataSource_ = foundation::Value::array();
    foundation::Value selectDic_;
    std::weak_ptr<ui::CollectionView> collectionView_;
    std::weak_ptr<ui::Button> getBtn_;
    ui::RequestGuard claimGuard_;
};

}  // namespace channel
