#pragma once
// Node: the script-visible object of one node of the entry page's document (the JS
// classes Node, Text, HTMLElement and the six element classes). The document makes it on
// first need and keeps one reference while the node lives; its JS object is tied to those
// of the node's tree (DomDocument), so a node has one JS object for as long as a script can
// reach it. After the document's teardown the object has no node and every function and
// property answers as for a missing node.
#include <string>
#include <vector>

#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

class DomDocument;
class DomParser;
struct DomNode;

class Node : public ScriptObject {
public:
    Node(DomParser* owner, DomNode* node) : owner(owner), node(node) {}
    ~Node() override;

    static ScriptClass& scriptClass();
    // The class of the node's object: by tag for elements, Text for text.
    static ScriptClass& classFor(const DomNode& node);
    void createScriptObject(JSContextRef ctx) override;

    // The document of a node that still exists, else null.
    DomDocument* document() const;

    DomParser* owner;
    DomNode* node;  // null after the document's teardown
};

// A new JS array of the nodes' objects in order.
JSValueRef makeNodeArray(JSContextRef ctx, DomDocument* document, const std::vector<DomNode*>& nodes);

// Installs the classes DomParser, Node, Text, HTMLElement, HTMLAnchorElement,
// HTMLCanvasElement, HTMLVideoElement, HTMLInputElement, HTMLTextAreaElement and
// HTMLScriptElement on target, in that order; scripts may not construct them.
void registerDomClasses(JSContextRef ctx, JSObjectRef target);

}  // namespace nimbo
