#pragma once
// Redaction of secrets from texts that go to the log.
#include <string>

namespace foundation {

// The text with the values of secret-looking keys (tokens, passwords, signatures, keys,
// tickets, sessions, cookies) masked: JSON members at any depth, JSON texts held in
// string members, and key=value pairs of forms and queries. A token keeps its first 4
// characters and its length ("tk-s***(16)"), every other secret becomes "***". Other
// text stays as it is.
std::string redactSecrets(const std::string& text);

}  // namespace foundation
