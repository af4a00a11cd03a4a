#pragma once
// The device's model name from its hardware identifier.
#include <string>

namespace channel {

class DeveicePlatform {
public:
    // "iPhone 6" for "iPhone7,2" and so on for the models it knows; "Simulator" for the
    // simulator's identifiers; any other identifier unchanged.
    static std::string platform();
    static std::string platformForMachine(const std::string& machine);
};

}  // namespace channel
