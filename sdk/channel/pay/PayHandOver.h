#pragma once
// Where the pay centre hands an Alipay or WeChat H5 payment on once the channel server has
// made the order: the payment bridge takes the signed order to the payment company's
// client package, and the WeChat pay page shows the server's pay page.
//
// The shared hand-over pays through the payment bridge (VTPayPlug) and shows the web pay
// page; a test installs a RecordingPayHandOver, which keeps what it was handed and pays
// nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/channel/core/ReplyModels.h"
#include "sdk/channel/pay/PayError.h"

namespace channel {

class VTPayVC;

class PayHandOver {
public:
    // The payment's end: the status text and an error, or none for a paid order.
    using AlipayDone = std::function<void(const std::string& message, const std::optional<PayError>& error)>;

    virtual ~PayHandOver() = default;

    static std::shared_ptr<PayHandOver> shared();
    // Null: back to the payment bridge and the web pay page.
    static void install(std::shared_ptr<PayHandOver> handOver);

    // Pays the signed order; `done` runs once the payment app reports.
    virtual void payWithAlipay(const std::shared_ptr<AlipayInfo>& order, AlipayDone done) = 0;
    // Shows the WeChat H5 pay page on the pay centre's navigation stack.
    virtual void showWxPayPage(const std::shared_ptr<VTPayVC>& payCentre, const std::string& url) = 0;
};

class RecordingPayHandOver : public PayHandOver {
public:
    struct Record {
        std::string kind;  // "alipay" or "wxpage"
        std::string detail;  // the signed order, or the page address
    };

    void payWithAlipay(const std::shared_ptr<AlipayInfo>& order, AlipayDone done) override;
    void showWxPayPage(const std::shared_ptr<VTPayVC>& payCentre, const std::string& url) override;

    const std::vector<Record>& records() const { return records_; }
    // The last Alipay payment's `done`, to play the payment app's report.
    const AlipayDone& lastAlipayDone() const { return lastAlipayDone_; }

private:
    std::vector<Record> records_;
    AlipayDone lastAlipayDone_;
};

}  // namespace channel
