// A throw-away self-signed certificate for loopback TLS tests: made fresh at test time,
// trusted only by clients that are handed it as an extra CA.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>

#include "tools/devserver/DevServer.h"

namespace devserver {
namespace {

// Adds one v3 extension to `cert`, parsed from OpenSSL's text form, such as "critical,CA:TRUE".
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject because it signs itself; no config
    // database is used, so `value` cannot refer to config sections.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    // X509_add_ext keeps its own copy, so the parsed extension is freed here whether or not adding
    // it worked.
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

template <class Write>
bool writePem(const std::string& path, Write write) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = write(f);
    // The file is always closed, and a failed close counts as a failure even when the write
    // succeeded.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool generateTestCertificate(const std::string& directory, TlsFiles& out) {
    std::error_code ec;
    // A failure to create the directory is ignored here; it shows up as a failed fopen in
    // writePem.
    std::filesystem::create_directories(directory, ec);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) return false;
    X509* cert = X509_new();
    bool ok = cert != nullptr;
    if (ok) {
        // OpenSSL counts versions from zero, so 2 makes an X.509 v3 certificate, which the
        // extensions below need.
        X509_set_version(cert, 2);
        // The serial is the current time in seconds.
        ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
        // Valid from an hour before now until seven days (604800 seconds) after.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("devserver test"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        ok = addExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
             addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
             X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        // Both files are written only after signing succeeded; their paths are stored in `out`
        // before the writes, so `out` may name files that failed to write.
        out.certificateFile = (std::filesystem::path(directory) / "devserver-cert.pem").string();
        out.privateKeyFile = (std::filesystem::path(directory) / "devserver-key.pem").string();
        ok = writePem(out.certificateFile, [&](FILE* f) { return PEM_write_X509(f, cert) == 1; }) &&
             writePem(out.privateKeyFile, [&](FILE* f) {
                 // The private key is written unencrypted, with no cipher and no passphrase.
                 return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
             });
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace devserver
