/*
 * Reads and edits values in RapidJSON trees. It converts loosely between texts, integers and
 * cents, and its setters keep a value's kind, so a text stays a text. Its searches go depth first
 * and reach outer objects before inner ones. Money passes as long cents: cents turns "5.7" into
 * 570, and yuan turns 570 back into "5.7". Setters that write text need the document's allocator.
 */
#include "tools/devserver/JsonEdits.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace devserver::json {

std::string text(const Value& v) {
    if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    // A double or a bool gives "", so 5.0 does not read as "5".
    return "";
}

long number(const Value& v) {
    if (v.IsInt64()) return static_cast<long>(v.GetInt64());
    // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (v.IsNumber()) return static_cast<long>(v.GetDouble());
    // strtol skips leading spaces and stops at the first non-digit; "abc" gives 0.
    if (v.IsString()) return std::strtol(v.GetString(), nullptr, 10);
    return 0;
}

void setNumber(Value& v, long n, Allocator& allocator) {
    if (v.IsString()) v.SetString(std::to_string(n).c_str(), allocator);
    else v.SetInt64(n);
}

namespace {
// Yuan in cents; 0 for what is no amount a server would send (not finite, or beyond a
// hundred billion).
long centsOf(double amount) {
    // Rounding instead of truncating keeps an inexact product: 5.7 * 100 is just under 570 as a
    // double and still gives 570.
    return std::isfinite(amount) && std::fabs(amount) < 1e11 ? std::lround(amount * 100) : 0;
}
}  // namespace

long cents(const Value& v) {
    if (v.IsNumber()) return centsOf(v.GetDouble());
    if (v.IsString()) return cents(std::string(v.GetString(), v.GetStringLength()));
    return 0;
}

long cents(const std::string& text) { return centsOf(std::strtod(text.c_str(), nullptr)); }

std::string yuan(long amount) {
    const char* sign = amount < 0 ? "-" : "";
    // The magnitude is split: -1234 gives "-", 12 and 34, so "-12.34"; 1230 gives "12.3"; 5 gives
    // "0.05".
    const long whole = std::labs(amount) / 100, part = std::labs(amount) % 100;
    char text[48];
    if (part == 0) std::snprintf(text, sizeof text, "%s%ld", sign, whole);
    else if (part % 10 == 0) std::snprintf(text, sizeof text, "%s%ld.%ld", sign, whole, part / 10);
    else std::snprintf(text, sizeof text, "%s%ld.%02ld", sign, whole, part);
    return text;
}

void setMoney(Value& v, long amount, Allocator& allocator) {
    if (v.IsString()) v.SetString(yuan(amount).c_str(), allocator);
    else if (amount % 100 == 0) v.SetInt64(amount / 100);
    else v.SetDouble(static_cast<double>(amount) / 100.0);
}

void eachObject(Value& v, const std::function<void(Value&)>& visit) {
    if (v.IsObject()) {
        visit(v);
        for (auto& m : v.GetObject()) eachObject(m.value, visit);
    } else if (v.IsArray()) {
        for (auto& element : v.GetArray()) eachObject(element, visit);
    }
}

Value* firstMember(Value& v, const char* name) {
    if (v.IsObject()) {
        // An object's own member wins over deeper ones; otherwise members are searched in order,
        // each to full depth.
        if (auto m = v.FindMember(name); m != v.MemberEnd()) return &m->value;
        for (auto& m : v.GetObject())
            if (Value* found = firstMember(m.value, name)) return found;
    } else if (v.IsArray()) {
        for (auto& element : v.GetArray())
            if (Value* found = firstMember(element, name)) return found;
    }
    return nullptr;
}

Value* member(Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto m = object.FindMember(name);
    return m == object.MemberEnd() ? nullptr : &m->value;
}

std::string write(const Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool parseObject(const std::string& text, rapidjson::Document& doc) {
    doc.Parse(text.c_str(), text.size());
    // Valid JSON that is an array or a scalar still returns false.
    return !doc.HasParseError() && doc.IsObject();
}

}  // namespace devserver::json
