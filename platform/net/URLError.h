#pragma once
// Errors of URL loading in the phone platform's code model: negative codes in the URL
// error domain, each with its fixed message.
#include <string>

namespace net {

inline constexpr const char* kURLErrorDomain = "URLErrorDomain";

enum URLErrorCode : int {
    URLErrorUnknown = -1,
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorUnsupportedURL = -1002,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorHTTPTooManyRedirects = -1007,
    URLErrorNotConnectedToInternet = -1009,
    URLErrorBadServerResponse = -1011,
    URLErrorUserCancelledAuthentication = -1012,
    URLErrorCannotDecodeContentData = -1016,
    URLErrorDataLengthExceedsMaximum = -1103,
    URLErrorCannotCreateFile = -3000,
};

// The message that goes with a code ("The request timed out." for -1001).
const char* urlErrorMessage(int code);

struct URLError {
    int code = 0;  // 0: no error
    std::string domain;
    std::string localizedDescription;

    static URLError make(int code);
    static URLError make(int code, std::string description);
    bool isError() const { return code != 0; }
    explicit operator bool() const { return isError(); }
};

}  // namespace net
