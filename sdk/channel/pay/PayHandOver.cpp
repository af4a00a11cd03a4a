#include "sdk/channel/pay/PayHandOver.h"

#include "platform/foundation/Log.h"

namespace channel {
namespace {

std::shared_ptr<PayHandOver>& current() {
    static std::shared_ptr<PayHandOver> handOver;
    return handOver;
}

}  // namespace

std::shared_ptr<PayHandOver> PayHandOver::shared() {
    if (!current()) current() = std::make_shared<RecordingPayHandOver>();
    return current();
}

void PayHandOver::install(std::shared_ptr<PayHandOver> handOver) { current() = std::move(handOver); }

void RecordingPayHandOver::payWithAlipay(const std::shared_ptr<AlipayInfo>& order, AlipayDone done) {
    foundation::log(foundation::LogLevel::Info, "VTPay", "Alipay order handed over");
    records_.push_back({"alipay", order ? order->signStr().stringValue() : std::string()});
    lastAlipayDone_ = std::move(done);
}

void RecordingPayHandOver::showWxPayPage(const std::shared_ptr<VTPayVC>&, const std::string& url) {
    foundation::log(foundation::LogLevel::Info, "VTPay", "WeChat pay page handed over");
    records_.push_back({"wxpage", url});
}

}  // namespace channel
