#pragma once
// Which server-given addresses the channel's screens load or open.
#include <string>

namespace channel {

// Whether a server-given address may be opened or loaded: http or https (whatever the case
// of the scheme) with a host.
bool isWebAddress(const std::string& url);

}  // namespace channel
