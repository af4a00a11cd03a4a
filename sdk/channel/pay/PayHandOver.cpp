/*
 * Keeps one process-wide PayHandOver behind current(): shared() creates the bridge on first use
 * unless install() put another there. The bridge pays Alipay orders through VTPayPlug and shows
 * the WeChat page on the pay centre; the recording variant only logs and records what it was
 * handed.
 */
#include "sdk/channel/pay/PayHandOver.h"

#include "platform/foundation/Log.h"
#include "sdk/channel/pay/VTPayPlug.h"
#include "sdk/channel/pay/VTPayVC.h"

namespace channel {
namespace {

// The bridge pays the Alipay order; the pay centre shows the WeChat page on its stack.
class BridgeHandOver : public PayHandOver {
public:
    void payWithAlipay(const std::shared_ptr<AlipayInfo>& order, AlipayDone done) override {
        auto plug = VTPayPlug::sharedInstance();
        plug->setAlipayInfo(order);
        plug->setPayWay(VTPayPlug::kPayWayAlipay);
        // The plug's numeric first argument is dropped; done gets only the message and optional
        // error, and an empty done is skipped.
        plug->doPay([done = std::move(done)](unsigned long, const std::string& message,
                                             const std::optional<PayError>& error) {
            if (done) done(message, error);
        });
    }
    void showWxPayPage(const std::shared_ptr<VTPayVC>& payCentre, const std::string& url) override {
        if (payCentre) payCentre->showWxPayPage(url);
    }
};

std::shared_ptr<PayHandOver>& current() {
    static std::shared_ptr<PayHandOver> handOver;
    return handOver;
}

}  // namespace

std::shared_ptr<PayHandOver> PayHandOver::shared() {
    // Installing null sends the next shared() call back to a fresh bridge.
    if (!current()) current() = std::make_shared<BridgeHandOver>();
    return current();
}

void PayHandOver::install(std::shared_ptr<PayHandOver> handOver) { current() = std::move(handOver); }

void RecordingPayHandOver::payWithAlipay(const std::shared_ptr<AlipayInfo>& order, AlipayDone done) {
    foundation::log(foundation::LogLevel::Info, "VTPay", "Alipay order handed over");
    // A null order is recorded with an empty text.
    records_.push_back({"alipay", order ? order->signStr().stringValue() : std::string()});
    // Stored without being called, so the payment stays unanswered until this callback is invoked;
    // a later order replaces it.
    lastAlipayDone_ = std::move(done);
}

void RecordingPayHandOver::showWxPayPage(const std::shared_ptr<VTPayVC>&, const std::string& url) {
    foundation::log(foundation::LogLevel::Info, "VTPay", "WeChat pay page handed over");
    records_.push_back({"wxpage", url});
}

}  // namespace channel
