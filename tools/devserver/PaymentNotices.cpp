/*
 * Checks a payment notice before the server believes it, returning the reason for refusal or ""
 * when it is accepted. The request overload first looks for a field name sent twice across the raw
 * query and form body, then passes the decoded fields to the fields overload. That overload
 * refuses an empty key, duplicates and a missing sign, and compares the sign with the HMAC that
 * expectedSign computes over every other field.
 */
#include "tools/devserver/PaymentNotices.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace devserver::paymentnotices {
namespace {

// The sign the server expects of the fields other than "sign".
std::string expectedSign(Fields fields, const std::string& key) {
    // Sorting the pairs orders them by name; names are already unique here, so {b=2, a=1} signs
    // the text "a=1&b=2".
    std::sort(fields.begin(), fields.end());
    std::string text;
    for (const auto& [name, value] : fields) {
        if (!text.empty()) text += '&';
        text += name + "=" + value;
    }
    // HMAC sets `length` to the digest's size, 32 bytes for SHA-256, so the hex sign is 64
    // lower-case characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two hex digits and the terminating NUL fill the three-byte buffer exactly.
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// Adds the names of the fields of a query or form text ("a=1&b=2"), read as the server
// reads them, to `names`; the first name already there, or "".
std::string nameSentTwice(const std::string& text, std::set<std::string>& names) {
    // The caller passes the same `names` set for the query and the body, so a name in both counts
    // as sent twice.
    for (std::string& name : queryFieldNames(text))
        if (!names.insert(name).second) return name;
    return "";
}

}  // namespace

std::string refusal(const Request& notice, const std::string& key) {
    std::set<std::string> names;
    // Only the text after the first '?' is read as the query; a target without one contributes no
    // names.
    const std::size_t query = notice.target.find('?');
    std::string twice =
        query == std::string::npos ? "" : nameSentTwice(notice.target.substr(query + 1), names);
    // The prefix test also matches a type with parameters such as "; charset=utf-8"; a body of any
    // other type is not scanned.
    if (twice.empty() && notice.header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
        twice = nameSentTwice(notice.body, names);
    if (!twice.empty()) return "field " + twice + " sent twice";
    return refusal(notice.params, key);
}

std::string refusal(const Fields& fields, const std::string& key) {
    // With no key every notice is refused before its fields are read.
    if (key.empty()) return "no payment app is known (no notice key)";
    std::set<std::string> names;
    Fields signedFields;
    std::string sign;
    bool signs = false;
    for (const auto& [name, value] : fields) {
        // Duplicates are checked again on the decoded fields, which also catches "sign" given
        // twice.
        if (!names.insert(name).second) return "field " + name + " sent twice";
        if (name == "sign") {
            sign = value;
            signs = true;
        } else {
            signedFields.emplace_back(name, value);
        }
    }
    // A "sign" field that is present but empty passes this test and then fails the comparison
    // below.
    if (!signs) return "unsigned";
    const std::string expected = expectedSign(std::move(signedFields), key);
    // CRYPTO_memcmp compares in constant time but needs equal lengths, so the sizes are checked
    // first; an upper-case hex sign is a mismatch.
    if (sign.size() != expected.size() || CRYPTO_memcmp(sign.data(), expected.data(), expected.size()) != 0)
        return "sign mismatch";
    return "";
}

}  // namespace devserver::paymentnotices
