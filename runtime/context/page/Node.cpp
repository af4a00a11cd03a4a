/*
 * Binds the nodes of the entry page's tree to script. Each getter and method first puts pending
 * written text into the tree through flushed, then works on the DomNode behind the Node. When that
 * node is gone it answers null, undefined or an empty array. JS objects for nodes come from
 * DomDocument::wrap. classFor picks their class by kind and tag: a canvas element gets
 * HTMLCanvasElement, an unlisted tag gets HTMLElement, and text gets Text. Tree edits go through
 * the document and then call onAddToDocument on the moved node's object.
 */
#include "runtime/context/page/Node.h"

#include <JavaScriptCore/JavaScript.h>
#include <gumbo.h>

#include "runtime/context/page/DomDocument.h"
#include "runtime/context/page/DomNode.h"
#include "runtime/context/page/DomParser.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/script/ScriptValue.h"

namespace nimbo {

namespace {

// The document of the node with pending written text put into the tree first.
DomDocument* flushed(Node& self) {
    DomDocument* document = self.document();
    if (document && document->hasPendingWrites()) document->flushWrites(false);
    // Writes are flushed before any read or edit, so a node written earlier by the script is
    // already in the tree.
    return self.node ? document : nullptr;
}

JSValueRef nodeValue(ScriptCall& call, DomDocument* document, DomNode* node) {
    Node* backing = document ? document->wrap(node) : nullptr;
    return backing ? call.object(backing) : call.undefined();
}

// The tree edits answer the node they moved, as the web's do (pages chain them:
// `parent.appendChild(document.createElement('div')).id = ...`); undefined when nothing moved.
JSValueRef appendChild(Node& self, ScriptCall& call) {
    DomDocument* document = flushed(self);
    Node* child = call.object<Node>(0);
    // A first argument that is not a Node, or whose node was torn down, moves nothing.
    if (!document || !child || !child->node) return call.undefined();
    // A null reference node makes the document's insertBefore append at the end; false from it
    // means nothing moved.
    if (!document->insertBefore(self.node, child->node, nullptr)) return call.undefined();
    // The moved node's script hook runs after the tree changed; its return value is released
    // unused.
    NativeValue result = child->callMethod(NativeValue::Undefined, "onAddToDocument", 0, nullptr);
    NativeValue::release(result);
    // The argument value itself is returned, so the caller gets the same JS object back.
    return call.arg(0);
}

JSValueRef insertBefore(Node& self, ScriptCall& call) {
    DomDocument* document = flushed(self);
    Node* child = call.object<Node>(0);
    Node* ref = call.object<Node>(1);
    if (!document || !child || !child->node) return call.undefined();
    // A second argument that is not a Node counts as null, so the child is appended.
    if (!document->insertBefore(self.node, child->node, ref ? ref->node : nullptr)) return call.undefined();
    NativeValue result = child->callMethod(NativeValue::Undefined, "onAddToDocument", 0, nullptr);
    NativeValue::release(result);
    return call.arg(0);
}

JSValueRef removeChild(Node& self, ScriptCall& call) {
    DomDocument* document = flushed(self);
    Node* child = call.object<Node>(0);
    if (!document || !child || !child->node) return call.undefined();
    document->remove(child->node);
    return call.arg(0);
}

JSValueRef contains(Node& self, ScriptCall& call) {
    flushed(self);
    Node* other = call.object<Node>(0);
    return call.boolean(self.node && other && other->node && other->node->parent == self.node);
}

JSValueRef childNodes(Node& self, ScriptCall& call) {
    DomDocument* document = flushed(self);
    std::vector<DomNode*> nodes;
    // Only elements list children, so a text node gives an empty array; children the document
    // marks as not script-visible are left out.
    if (document && self.node->isElement()) {
        for (DomNode* child : self.node->children)
            if (child->isScriptVisible()) nodes.push_back(child);
    }
    return makeNodeArray(call.ctx, document, nodes);
}

JSValueRef innerText(Node& self, ScriptCall& call) {
    if (!flushed(self) || !self.node->isElement()) return call.null();
    // Only the first direct text child counts: <p>a<b>x</b>c</p> gives "a".
    for (DomNode* child : self.node->children)
        if (child->kind == DomNode::Text) return call.string(child->text);
    return call.null();
}

JSValueRef content(Node& self, ScriptCall& call) {
    if (!flushed(self) || !self.node->isElement()) return call.null();
    // Reads the element's "content" attribute; an element without it gives null.
    const std::string* value = self.node->attribute("content");
    return value ? call.string(*value) : call.null();
}

JSValueRef nodeValueOf(Node& self, ScriptCall& call) {
    // Only text nodes have a value; an element gives null.
    if (!flushed(self) || self.node->kind != DomNode::Text) return call.null();
    return call.string(self.node->text);
}

// null for a node in no tree, as on the web: pages test `parentNode !== null` before they
// take an element out.
JSValueRef parentNode(Node& self, ScriptCall& call) {
    DomDocument* document = flushed(self);
    Node* parent = document && self.node->parent ? document->wrap(self.node->parent) : nullptr;
    return parent ? call.object(parent) : call.null();
}

JSValueRef getAttribute(Node& self, ScriptCall& call) {
    if (!flushed(self) || !self.node->isElement()) return call.null();
    // The first argument is converted to a string; an attribute the element lacks gives null.
    const std::string* value = self.node->attribute(call.toString(0));
    return value ? call.string(*value) : call.null();
}

JSValueRef setAttribute(Node& self, ScriptCall& call) {
    // On a text node, or after teardown, the call is ignored.
    if (flushed(self) && self.node->isElement()) self.node->setAttribute(call.toString(0), call.toString(1));
    return call.undefined();
}

JSValueRef removeAttribute(Node& self, ScriptCall& call) {
    if (flushed(self) && self.node->isElement()) self.node->removeAttribute(call.toString(0));
    return call.undefined();
}

JSValueRef getBoundingClientRect(Node& self, ScriptCall& call) {
    // The rectangle is the whole view, whichever element is asked: with an 800x600 view, width and
    // right are 800, height and bottom are 600. A torn-down node gets zeros.
    double width = 0, height = 0;
    if (self.node) {
        width = CanvasLayout::viewWidth();
        height = CanvasLayout::viewHeight();
    }
    JSObjectRef rect = ScriptValue::makeObject(call.ctx);
    const std::pair<const char*, double> members[] = {{"x", 0},          {"y", 0},     {"width", width},
                                                      {"height", height}, {"left", 0}, {"top", 0},
                                                      {"right", width},   {"bottom", height}};
    for (const auto& [name, value] : members)
        ScriptValue::setProperty(call.ctx, rect, name, ScriptValue::makeNumber(call.ctx, value));
    return rect;
}

JSValueRef attributes(Node& self, ScriptCall& call) {
    // Each item is a new plain object holding string copies, so changing an item does not change
    // the node.
    ScriptArrayBuilder items(call.ctx);
    if (flushed(self) && self.node->isElement()) {
        for (const auto& [name, value] : self.node->attributes) {
            JSObjectRef item = ScriptValue::makeObject(call.ctx);
            items.push(item);
            ScriptValue::setProperty(call.ctx, item, "nodeName", ScriptValue::makeString(call.ctx, name));
            ScriptValue::setProperty(call.ctx, item, "nodeValue", ScriptValue::makeString(call.ctx, value));
        }
    }
    return items.array();
}

ScriptClass& textClass() {
    // Text adds no members of its own; it is built on Node's class.
    static ScriptClass cls("Text", {}, {}, &Node::scriptClass());
    return cls;
}

ScriptClass& elementClass() {
    static ScriptClass cls("HTMLElement",
                           {{"getAttribute", bindMethod<Node, getAttribute>},
                            {"setAttribute", bindMethod<Node, setAttribute>},
                            {"removeAttribute", bindMethod<Node, removeAttribute>},
                            {"getBoundingClientRect", bindMethod<Node, getBoundingClientRect>}},
                           {{"attributes", bindGetter<Node, attributes>}}, &Node::scriptClass());
    return cls;
}

// The element classes with a class of their own, in their order of installation.
struct ElementClass {
    // A gumbo tag value, compared with DomNode::tag.
    int tag;
    ScriptClass cls;
};
ElementClass* elementClasses() {
    static ElementClass classes[] = {
        {GUMBO_TAG_A, ScriptClass("HTMLAnchorElement", {}, {}, &elementClass())},
        {GUMBO_TAG_CANVAS, ScriptClass("HTMLCanvasElement", {}, {}, &elementClass())},
        {GUMBO_TAG_VIDEO, ScriptClass("HTMLVideoElement", {}, {}, &elementClass())},
        {GUMBO_TAG_INPUT, ScriptClass("HTMLInputElement", {}, {}, &elementClass())},
        {GUMBO_TAG_TEXTAREA, ScriptClass("HTMLTextAreaElement", {}, {}, &elementClass())},
        {GUMBO_TAG_SCRIPT, ScriptClass("HTMLScriptElement", {}, {}, &elementClass())},
    };
    return classes;
}
// Must equal the length of the array in elementClasses; classFor and registerDomClasses walk
// exactly this many entries.
constexpr int kElementClassCount = 6;

}  // namespace

Node::~Node() {
    // The back-pointer is cleared only while it still names this object, so the node does not keep
    // a pointer to a destroyed Node.
    if (node && node->backing == this) node->backing = nullptr;
}

ScriptClass& Node::scriptClass() {
    static ScriptClass cls("Node",
                           {{"appendChild", bindMethod<Node, appendChild>},
                            {"insertBefore", bindMethod<Node, insertBefore>},
                            {"removeChild", bindMethod<Node, removeChild>},
                            {"contains", bindMethod<Node, contains>}},
                           {{"childNodes", bindGetter<Node, childNodes>},
                            {"innerText", bindGetter<Node, innerText>},
                            {"content", bindGetter<Node, content>},
                            {"nodeValue", bindGetter<Node, nodeValueOf>},
                            {"parentNode", bindGetter<Node, parentNode>}});
    return cls;
}

ScriptClass& Node::classFor(const DomNode& node) {
    if (node.kind == DomNode::Text) return textClass();
    ElementClass* classes = elementClasses();
    for (int i = 0; i < kElementClassCount; ++i)
        if (classes[i].tag == node.tag) return classes[i].cls;
    return elementClass();
}

void Node::createScriptObject(JSContextRef ctx) {
    // After teardown only the base Node class is used, because there is no node to pick a class
    // from.
    if (!node) {
        createBinding(ctx, scriptClass(), this);
        return;
    }
    createBinding(ctx, classFor(*node), this);
    // Ties the new object to those of the node's tree, so the node keeps this one object.
    if (DomDocument* owned = document()) owned->linkObject(ctx, node);
}

// Needs both the node and the owner; either one missing gives null.
DomDocument* Node::document() const { return node && owner ? owner->document() : nullptr; }

JSValueRef makeNodeArray(JSContextRef ctx, DomDocument* document, const std::vector<DomNode*>& nodes) {
    ScriptArrayBuilder array(ctx);
    for (DomNode* node : nodes) {
        Node* backing = document ? document->wrap(node) : nullptr;
        // Nodes that yield no object are skipped, so the array can be shorter than nodes.
        if (JSObjectRef object = ScriptObject::toScript(ctx, backing)) array.push(object);
    }
    // Undefined when the builder made no array.
    return array.array() ? static_cast<JSValueRef>(array.array()) : JSValueMakeUndefined(ctx);
}

void registerDomClasses(JSContextRef ctx, JSObjectRef target) {
    // Parent classes are installed before the classes built on them: DomParser, Node, Text,
    // HTMLElement, then the six element classes.
    if (!target) return;
    DomParser::scriptClass().install(ctx, target);
    Node::scriptClass().install(ctx, target);
    textClass().install(ctx, target);
    elementClass().install(ctx, target);
    ElementClass* classes = elementClasses();
    for (int i = 0; i < kElementClassCount; ++i) classes[i].cls.install(ctx, target);
}

}  // namespace nimbo
