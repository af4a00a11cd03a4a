#pragma once
// Addresses the pay screens open outside the app: the box app's web page from the server,
// and the box app's rebate page (or its download page when the box app is missing).
#include <string>

#include "platform/foundation/Value.h"

namespace channel::PayLinks {

// Opens a server-given web address outside the app when it is http(s); anything else is
// not opened (false).
bool openWebAddress(const std::string& address);
// The box app's rebate page ("fennBox://fanliURL") when it can be opened, else the box
// app's download page with the channel ("<page>?ag=<chanelid>").
void openRebatePage(const foundation::Value& chanelid);

}  // namespace channel::PayLinks
