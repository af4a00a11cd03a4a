#pragma once
// Small readings and edits of JSON replies that the stand-ins' memories share. Included by
// their .cpp files only: it brings RapidJSON.
#include <rapidjson/document.h>

#include <functional>
#include <string>

namespace devserver::json {

using Value = rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

// A text as it stands, an integer written out; "" for anything else.
std::string text(const Value& v);
// A number, or the leading integer of a text ("12abc" 12); 0 for anything else.
long number(const Value& v);
// Sets the value to n keeping its kind: a text stays a text, anything else becomes a number.
void setNumber(Value& v, long n, Allocator& allocator);
// An amount of money ("5.7", "6800.50", 12) in cents; 0 for anything else.
long cents(const Value& v);
long cents(const std::string& text);
// Cents as the servers write money: "494.3", "500", "0.05".
std::string yuan(long amount);
// Sets the money value to the amount keeping its kind: a text stays a text ("494.3"),
// anything else becomes a number.
void setMoney(Value& v, long amount, Allocator& allocator);
// Every object at or below v, the outer first.
void eachObject(Value& v, const std::function<void(Value&)>& visit);
// The first member named `name` at or below v (outer objects first), or null.
Value* firstMember(Value& v, const char* name);
// The member of an object, or null.
Value* member(Value& object, const char* name);
// The JSON text of a value.
std::string write(const Value& v);
// Parses the text into doc; false when it is no JSON object.
bool parseObject(const std::string& text, rapidjson::Document& doc);

}  // namespace devserver::json
