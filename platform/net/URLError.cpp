/*
 * Maps URL error codes to their fixed messages and builds URLError values from a code. The domain
 * and message are filled only for a nonzero code.
 */
#include "platform/net/URLError.h"

namespace net {

const char* urlErrorMessage(int code) {
    switch (code) {
    case URLErrorCancelled: return "cancelled";
    case URLErrorBadURL: return "bad URL";
    case URLErrorTimedOut: return "The request timed out.";
    case URLErrorUnsupportedURL: return "unsupported URL";
    case URLErrorCannotFindHost: return "A server with the specified hostname could not be found.";
    case URLErrorCannotConnectToHost: return "Could not connect to the server.";
    case URLErrorNetworkConnectionLost: return "The network connection was lost.";
    case URLErrorHTTPTooManyRedirects: return "too many HTTP redirects";
    case URLErrorNotConnectedToInternet: return "The Internet connection appears to be offline.";
    case URLErrorBadServerResponse: return "The server returned an unexpected response.";
    case URLErrorUserCancelledAuthentication:
        return "The certificate for this server is invalid; the connection was refused.";
    case URLErrorCannotDecodeContentData: return "cannot decode raw data";
    case URLErrorDataLengthExceedsMaximum: return "resource exceeds maximum size";
    case URLErrorCannotCreateFile: return "The file could not be created.";
    // Any unlisted code, including URLErrorUnknown (-1), gets the generic message.
    default: return "An unknown error occurred.";
    }
}

// The one-argument form looks up the fixed message, so make(-1001) carries "The request timed
// out.".
URLError URLError::make(int code) { return make(code, urlErrorMessage(code)); }

URLError URLError::make(int code, std::string description) {
    URLError e;
    e.code = code;
    // Code 0 means no error. The domain and description stay empty even when a description is
    // passed, so make(0, "x") tests false and carries no text.
    if (code != 0) {
        e.domain = kURLErrorDomain;
        e.localizedDescription = std::move(description);
    }
    return e;
}

}  // namespace net
