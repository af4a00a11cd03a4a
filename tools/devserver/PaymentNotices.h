#pragma once
// The payment company's notices of paid orders, as a stand-in server takes them: a form
// POST whose "sign" is the HMAC-SHA256, in lower-case hex, of its other fields sorted by
// name and joined as "name=value&..." (the values as sent, before form encoding), keyed
// by the key the server shares with the company (the demo's payment app). A notice that is
// not signed with that key is no word of the company's, whatever it says.
#include <string>
#include <utility>
#include <vector>

#include "tools/devserver/DevServer.h"

namespace devserver::paymentnotices {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Why the notice's fields are not the company's: "" when they are signed with the key.
// With no key the server takes no notice; a notice without a sign, with a field sent twice,
// or signed otherwise (another key, another order's or amount's sign) is refused.
std::string refusal(const Fields& fields, const std::string& key);
// The same for a notice as the server received it: a field sent twice is refused also when
// both copies are equal (the request's decoded fields hold such a pair once), wherever the
// copies stand (the address's query or the form body), its names read as the server reads
// them (a space or a tab before a copy makes no other name).
std::string refusal(const Request& notice, const std::string& key);

}  // namespace devserver::paymentnotices
