#include "runtime/ios/MemoryUsageInfo.h"

#include "platform/device/DeviceFacts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "runtime/core/foundation/Log.h"

namespace nimbo {

namespace {
constexpr double kMegabyte = 1024.0 * 1024.0;
}

MemoryUsageInfo::MemoryUsageInfo(Reader totalMemory, Reader usedMemory) : usedReader_(std::move(usedMemory)) {
    totalMemory_ = totalMemory ? totalMemory() : static_cast<double>(device::DeviceFacts::physicalMemory()) / kMegabyte;
    if (!usedReader_)
        usedReader_ = [] { return static_cast<double>(device::DeviceFacts::residentMemory()) / kMegabyte; };
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, ui::ApplicationDidReceiveMemoryWarningNotification, nullptr,
        [this](const foundation::Notification&) { handleMemoryWarning(); });
}

MemoryUsageInfo::~MemoryUsageInfo() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

double MemoryUsageInfo::usedMemory() const { return usedReader_ ? usedReader_() : 0; }

bool MemoryUsageInfo::lowMemory() {
    if (!lowMemoryState_) {
        if (warningReceived_) {
            lowMemoryState_ = true;
            warningReceived_ = false;
            Log::systemLog(Log::threadTag(), "NimboNative", "_lowMemory = true;");
        }
        return lowMemoryState_;
    }
    // A warning that came while low is taken now; recovery is then judged by the memory
    // itself, so the state cannot stick at low for the rest of the run.
    warningReceived_ = false;
    if (usedMemory() < 0.4 * totalMemory_) {
        lowMemoryState_ = false;
        Log::systemLog(Log::threadTag(), "NimboNative", "_lowMemory = false;");
    }
    return lowMemoryState_;
}

}  // namespace nimbo
