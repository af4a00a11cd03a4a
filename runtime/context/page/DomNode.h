#pragma once
// DomNode: one node of the entry page's document tree. The document owns every node it
// made (parsed, written or created by script); a node that hangs in no tree has no parent,
// and such a tree goes once no script can reach it (DomDocument::collectDetached). Elements carry the HTML parser's tag number and their
// attributes in order; text, whitespace, comments and CDATA carry their text.
#include <string>
#include <utility>
#include <vector>

namespace nimbo {

class Node;

struct DomNode {
    enum Kind { Document, Element, Text, Whitespace, Comment, CData, Template };

    Kind kind = Element;
    int tag = 0;  // elements: the HTML parser's tag number
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    int line = 0;  // where the text starts in its source
    DomNode* parent = nullptr;
    std::vector<DomNode*> children;
    // The script-visible object of the node, null while it has none.
    Node* backing = nullptr;
    // Protecting references the document holds on the backing (the root element's, which
    // keeps the page's node objects alive; a deferred script's until it has run).
    int held = 0;
    // Unique within the document: names the node among its parent's linked children.
    unsigned long long serial = 0;

    // The loader's state: children parsed but not yet put into the tree, and whether the
    // node itself has been put into the tree (or made by script).
    std::vector<DomNode*> parsedChildren;
    bool placed = false;

    bool isElement() const { return kind == Element; }
    // Elements and non-blank text: the nodes that scripts may see.
    bool isScriptVisible() const { return kind == Element || kind == Text; }

    // The value of the attribute, name matched without regard to ASCII case; null when
    // there is none.
    const std::string* attribute(const std::string& name) const;
    // name is lowercased (A to Z only); an existing attribute gets the new value.
    void setAttribute(std::string name, const std::string& value);
    void removeAttribute(std::string name);

    // Position among the parent's children, -1 when in no tree.
    int index() const;
    // Takes the node out of its parent's children.
    void detach();
    // Inserts child at the index (-1 or past the end: appends); child must be detached.
    void insertChild(DomNode* child, int index);
    // Whether this node is other or one of its ancestors.
    bool isInclusiveAncestorOf(const DomNode* other) const;
};

}  // namespace nimbo
