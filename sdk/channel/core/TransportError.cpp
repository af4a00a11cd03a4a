#include "sdk/channel/core/TransportError.h"

namespace channel {

std::string describeError(const net::URLError& error) {
    std::string domain = error.domain.empty() ? net::kURLErrorDomain : error.domain;
    return "Error Domain=" + domain + " Code=" + std::to_string(error.code) + " \"" + error.localizedDescription + "\"";
}

net::URLError unacceptableStatusError(int status) {
    return net::URLError::make(net::URLErrorBadServerResponse,
                               "Request failed: unacceptable status (" + std::to_string(status) + ")");
}

net::URLError unacceptableContentTypeError(const std::string& mimeType) {
    return net::URLError::make(net::URLErrorCannotDecodeContentData,
                               "Request failed: unacceptable content-type: " + mimeType);
}

net::URLError jsonReadError(const std::string& reason) {
    net::URLError e;
    e.code = 3840;
    e.domain = "NSCocoaErrorDomain";
    e.localizedDescription = "The data couldn't be read because it isn't in the correct format. (" + reason + ")";
    return e;
}

}  // namespace channel
