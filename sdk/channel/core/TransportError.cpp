/*
 * Builds the transport's error values and the log text for them. unacceptableStatusError and
 * unacceptableStatusOf work as a pair: the second reads the status back out of the description the
 * first writes. Both depend on the shared prefix kUnacceptableStatus, so the message format must
 * stay in step between them.
 */
#include "sdk/channel/core/TransportError.h"

#include <charconv>
#include <string_view>

namespace channel {

std::string describeError(const net::URLError& error) {
    // An error with no domain is logged under the URL error domain, so the line never starts
    // "Error Domain= Code=".
    std::string domain = error.domain.empty() ? net::kURLErrorDomain : error.domain;
    return "Error Domain=" + domain + " Code=" + std::to_string(error.code) + " \"" + error.localizedDescription + "\"";
}

namespace {
constexpr std::string_view kUnacceptableStatus = "Request failed: unacceptable status (";
}  // namespace

net::URLError unacceptableStatusError(int status) {
    return net::URLError::make(net::URLErrorBadServerResponse,
                               std::string(kUnacceptableStatus) + std::to_string(status) + ")");
}

std::optional<int> unacceptableStatusOf(const net::URLError& error) {
    const std::string& text = error.localizedDescription;
    // The code and the prefix must both match; rfind from position 0 only tests whether the text
    // starts with the prefix.
    if (error.code != net::URLErrorBadServerResponse || text.rfind(kUnacceptableStatus, 0) != 0) return std::nullopt;
    int status = 0;
    const char* first = text.data() + kUnacceptableStatus.size();
    const char* end = text.data() + text.size();
    const auto read = std::from_chars(first, end, status);
    // "(404)" gives 404; a cut-off "(40", no digits at all, or digits not followed by ")" give
    // nothing. Text after the ")" is not checked.
    if (read.ec != std::errc() || read.ptr == end || *read.ptr != ')') return std::nullopt;
    return status;
}

net::URLError unacceptableContentTypeError(const std::string& mimeType) {
    return net::URLError::make(net::URLErrorCannotDecodeContentData,
                               "Request failed: unacceptable content-type: " + mimeType);
}

net::URLError jsonReadError(const std::string& reason) {
    net::URLError e;
    // The code and the domain are fixed values, used as they stand.
    e.code = 3840;
    e.domain = "NSCocoaErrorDomain";
    e.localizedDescription = "The data couldn't be read because it isn't in the correct format. (" + reason + ")";
    return e;
}

}  // namespace channel
