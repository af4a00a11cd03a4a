#pragma once
// Redaction of secrets from texts that go to the log.
#include <string>

namespace foundation {

// The text with the values of secret-looking keys (tokens, passwords, signatures, keys,
// tickets, sessions, cookies) replaced by "***": JSON members at any depth, JSON texts
// held in string members, and key=value pairs of forms and queries. Other text stays as
// it is.
std::string redactSecrets(const std::string& text);

}  // namespace foundation
