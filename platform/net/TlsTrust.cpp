/*
 * Keeps one extra certificate authority file path behind a mutex. On request, it loads the PEM
 * certificates from that file into an OpenSSL context's store, next to what the context already
 * trusts.
 */
#include "platform/net/TlsTrust.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

#include "platform/foundation/Log.h"

namespace net {
namespace {
std::mutex trustMutex;
std::string extraFile;
}  // namespace

void TlsTrust::setExtraCertificateFile(const std::string& pemPath) {
    std::lock_guard<std::mutex> lock(trustMutex);
    extraFile = pemPath;
}

std::string TlsTrust::extraCertificateFile() {
    std::lock_guard<std::mutex> lock(trustMutex);
    return extraFile;
}

bool TlsTrust::addExtraCertificates(void* sslContext) {
    // The path is copied under the lock, so the file is read without holding it.
    std::string path = extraCertificateFile();
    // With no extra file or no context there is nothing to add, and that counts as success.
    if (path.empty() || !sslContext) return true;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        foundation::logf(foundation::LogLevel::Warning, "net", "extra CA file %s cannot be read", path.c_str());
        return false;
    }
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    int added = 0;
    while (X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        X509_free(cert);
    }
    // The read loop ends when PEM_read_X509 fails at end of file or on a block it cannot parse,
    // which leaves an error queued. Clearing the queue keeps that error out of later TLS calls.
    ERR_clear_error();
    std::fclose(f);
    // A readable file from which nothing was added returns false. With several certificates, one
    // added is enough for true.
    return added > 0;
}

}  // namespace net
