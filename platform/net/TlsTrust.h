#pragma once
// Trust for TLS connections. Certificate and host-name verification are always on; an
// extra certificate authority (a PEM file) may be trusted besides the system's, for the
// dev server on loopback.
#include <string>

namespace net {

class TlsTrust {
public:
    // An empty path removes the extra authority.
    static void setExtraCertificateFile(const std::string& pemPath);
    static std::string extraCertificateFile();
    // Adds the extra authority's certificates to an OpenSSL SSL_CTX. True when there is
    // none or all were added.
    static bool addExtraCertificates(void* sslContext);
};

}  // namespace net
