/*
 * Attribute names match without regard to ASCII case, and the tree links keep a node's parent
 * pointer and its parent's children list in step. detach clears both sides. insertChild sets both
 * sides but does not take the child out of an earlier parent, so a node must be detached before it
 * is inserted elsewhere.
 */
#include "runtime/context/page/DomNode.h"

#include <algorithm>

namespace nimbo {

namespace {

// Only A to Z change; other bytes, including those of UTF-8 sequences, compare as they are.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::string lowered(std::string name) {
    for (char& c : name) c = lowerAscii(c);
    return name;
}

}  // namespace

const std::string* DomNode::attribute(const std::string& name) const {
    for (const auto& [key, value] : attributes)
        if (equalsIgnoringCase(key, name)) return &value;
    return nullptr;
}

void DomNode::setAttribute(std::string name, const std::string& value) {
    // A new attribute is stored under the lowered name. A matching existing attribute keeps its
    // key spelling and only gets the new value, so no duplicate is added.
    name = lowered(std::move(name));
    for (auto& [key, old] : attributes) {
        if (equalsIgnoringCase(key, name)) {
            old = value;
            return;
        }
    }
    attributes.emplace_back(std::move(name), value);
}

void DomNode::removeAttribute(std::string name) {
    name = lowered(std::move(name));
    auto it = std::find_if(attributes.begin(), attributes.end(),
                           [&](const auto& a) { return equalsIgnoringCase(a.first, name); });
    // Only the first matching attribute is removed; an absent name changes nothing.
    if (it != attributes.end()) attributes.erase(it);
}

int DomNode::index() const {
    if (!parent) return -1;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    // A parent whose children do not list the node also gives -1.
    return it == parent->children.end() ? -1 : static_cast<int>(it - parent->children.begin());
}

void DomNode::detach() {
    if (!parent) return;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    if (it != parent->children.end()) parent->children.erase(it);
    parent = nullptr;
}

void DomNode::insertChild(DomNode* child, int at) {
    // With 3 children, an index of 5 or -1 becomes 3 and the child is appended; 0 puts it first.
    if (at < 0 || at > static_cast<int>(children.size())) at = static_cast<int>(children.size());
    children.insert(children.begin() + at, child);
    child->parent = this;
}

bool DomNode::isInclusiveAncestorOf(const DomNode* other) const {
    // The walk starts at other itself, so a node counts as its own ancestor; a null other gives
    // false.
    for (const DomNode* n = other; n; n = n->parent)
        if (n == this) return true;
    return false;
}

}  // namespace nimbo
