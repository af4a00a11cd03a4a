#pragma once
// Numbers of a reply that mean a code, an amount or "paid". The platform's readings count a
// boolean as a number, as its number objects hold both (Value::isNumber is true for JSON's
// true, which reads as 1): that is right for a setting or a flag, and wrong for
// {"z": true}, which is no code 1, no amount and no "paid". Such a value is read with
// isPlainNumber, which a boolean does not pass.
#include "platform/foundation/Value.h"

namespace foundation {

// An integer or a double: true and false are no number.
inline bool isPlainNumber(const Value& value) { return value.isInteger() || value.isDouble(); }

}  // namespace foundation
