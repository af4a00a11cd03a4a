/*
 * Exposes the page document to scripts as the "DomParser" class, whose methods query the
 * DomDocument this parser owns, write text into it and create elements for it. Each query first
 * puts pending written text into the tree without resuming the loader, so a script finds the nodes
 * it has just written without any script running inside the call. It then searches the elements
 * below the root in document order. Matching compares exact attribute values or tag numbers, and
 * selectors are limited to "#id", ".class" and tag names. parse reads the page file in the charset
 * that the resource cache recorded for the url and hands the text to the document.
 */
#include "runtime/context/page/DomParser.h"

#include <algorithm>
#include <cctype>

#include "runtime/context/NativeContext.h"
#include "runtime/context/page/DomDocument.h"
#include "runtime/context/page/DomNode.h"
#include "runtime/context/page/Node.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/ResourceCache.h"

namespace nimbo {

namespace {

// The document with pending written text put into the tree; null when there is none.
DomDocument* flushed(DomParser& self) {
    DomDocument* document = self.document();
    // False keeps the loader where it is: the written nodes enter the tree, but their scripts run
    // later, when the loader reaches them.
    if (document && document->hasPendingWrites()) document->flushWrites(false);
    return document;
}

JSValueRef searchAll(DomParser& self, ScriptCall& call, const std::function<bool(const DomNode&)>& test) {
    DomDocument* document = flushed(self);
    std::vector<DomNode*> found;
    if (document) found = document->search(test, false);
    // Without a document the array is built from an empty list.
    return makeNodeArray(call.ctx, document, found);
}

JSValueRef searchFirst(DomParser& self, ScriptCall& call, const std::function<bool(const DomNode&)>& test) {
    DomDocument* document = flushed(self);
    if (!document) return call.undefined();
    std::vector<DomNode*> found = document->search(test, true);
    // wrap gives null for nodes that scripts never see, and the caller then gets undefined.
    Node* backing = found.empty() ? nullptr : document->wrap(found.front());
    return backing ? call.object(backing) : call.undefined();
}

std::function<bool(const DomNode&)> attributeEquals(const char* name, std::string value) {
    // The value is captured by copy. The name is kept as a pointer, which stays valid for the
    // string literals passed here.
    return [name, value = std::move(value)](const DomNode& node) {
        const std::string* v = node.attribute(name);
        // The comparison is exact and case-sensitive. A missing attribute never matches, so an
        // empty value finds only elements whose attribute is present and empty.
        return v && *v == value;
    };
}

JSValueRef getElementsByTagName(DomParser& self, ScriptCall& call) {
    // Unknown names map to the single unknown tag, so "foo" also returns every "bar" element and
    // any other unknown element.
    int tag = DomDocument::tagOf(call.toString(0));
    return searchAll(self, call, [tag](const DomNode& node) { return node.tag == tag; });
}

JSValueRef getElementsByName(DomParser& self, ScriptCall& call) {
    return searchAll(self, call, attributeEquals("name", call.toString(0)));
}

// The whole class value is compared: it is not split into class names.
JSValueRef getElementsByClassName(DomParser& self, ScriptCall& call) {
    return searchAll(self, call, attributeEquals("class", call.toString(0)));
}

// The test of a simple selector: "#id", ".class" (the whole class value, as
// getElementsByClassName compares it) or a tag name. Empty for any other selector, and for a
// tag that HTML does not know (which would match every unknown element alike).
std::function<bool(const DomNode&)> simpleSelector(const std::string& selector) {
    auto isNameChar = [](char c) {
        // Bytes of 0x80 and above count as name characters, so ids written in UTF-8 pass.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    // A lone "#" fails the size test. "#a.b" fails the character test here, and also at the tag
    // test below because of the '#', so it gives an empty test.
    if (selector.size() > 1 && selector[0] == '#' &&
        std::all_of(selector.begin() + 1, selector.end(), isNameChar))
        return attributeEquals("id", selector.substr(1));
    // The rest is taken whole: ".a.b" matches class="a.b" only, and "." matches an empty class
    // value.
    if (!selector.empty() && selector[0] == '.') return attributeEquals("class", selector.substr(1));
    if (!selector.empty() && std::all_of(selector.begin(), selector.end(), isNameChar)) {
        int tag = DomDocument::tagOf(selector);
        // A name made of valid characters but unknown to HTML, such as "foo", falls through to the
        // empty test.
        if (tag != DomDocument::unknownTag()) return [tag](const DomNode& node) { return node.tag == tag; };
    }
    return {};
}

JSValueRef querySelectorAll(DomParser& self, ScriptCall& call) {
    std::string selector = call.toString(0);
    if (auto test = simpleSelector(selector)) return searchAll(self, call, test);
    // The pending text is still flushed, so a script sees the same tree state whether or not its
    // selector is supported.
    Log::print(Log::Error, "DomParser::querySelectorAll: selectors [%s] not support", selector.c_str());
    flushed(self);
    return makeNodeArray(call.ctx, self.document(), {});
}

// A simple selector finds its first element; any other is compared whole with the ids.
JSValueRef querySelector(DomParser& self, ScriptCall& call) {
    std::string selector = call.toString(0);
    if (auto test = simpleSelector(selector)) return searchFirst(self, call, test);
    // For example, "div > p" finds an element only if its id is literally "div > p".
    return searchFirst(self, call, attributeEquals("id", selector));
}

JSValueRef getElementById(DomParser& self, ScriptCall& call) {
    return searchFirst(self, call, attributeEquals("id", call.toString(0)));
}

// The tag name of an element of this document (empty for an unknown tag or another object).
JSValueRef tagNameOf(DomParser&, ScriptCall& call) {
    Node* element = call.object<Node>(0);
    // A non-Node argument, a Node with no DomNode, or a text node all give "".
    if (!element || !element->node || !element->node->isElement()) return call.string("");
    return call.string(DomDocument::tagNameOf(element->node->tag));
}

JSValueRef write(DomParser& self, ScriptCall& call) {
    // Text written when there is no document is dropped.
    if (DomDocument* document = self.document()) document->write(call.toString(0));
    return call.undefined();
}

JSValueRef createElement(DomParser& self, ScriptCall& call) {
    DomDocument* document = self.document();
    if (!document) return call.undefined();
    // An unknown tag name still yields an element, one with the unknown tag.
    Node* backing = document->wrap(document->createElement(call.toString(0)));
    return backing ? call.object(backing) : call.undefined();
}

}  // namespace

// The document exists from construction, so scripts can query and create elements before parse
// runs.
DomParser::DomParser() : document_(std::make_unique<DomDocument>(this)) {}

DomParser::~DomParser() { reset(); }

ScriptClass& DomParser::scriptClass() {
    // A single static class is built on first use and shared by all parser instances.
    static ScriptClass cls("DomParser", {
                                            {"getElementsByTagName", bindMethod<DomParser, getElementsByTagName>},
                                            {"getElementsByName", bindMethod<DomParser, getElementsByName>},
                                            {"getElementsByClassName", bindMethod<DomParser, getElementsByClassName>},
                                            {"querySelectorAll", bindMethod<DomParser, querySelectorAll>},
                                            {"querySelector", bindMethod<DomParser, querySelector>},
                                            {"getElementById", bindMethod<DomParser, getElementById>},
                                            {"tagNameOf", bindMethod<DomParser, tagNameOf>},
                                            {"write", bindMethod<DomParser, write>},
                                            {"createElement", bindMethod<DomParser, createElement>},
                                        });
    return cls;
}

void DomParser::setScriptsReady() {
    if (document_) document_->setScriptsReady();
}

bool DomParser::scriptsReady() const { return document_ && document_->scriptsReady(); }

void DomParser::parse(const std::string& url, const std::string& path) {
    if (!document_) return;
    NativeContext* runtime = pageHost_ ? pageHost_->runtime() : nullptr;
    ResourceCache* cache = runtime ? runtime->resourceCache() : nullptr;
    // Without a page host, runtime or cache, the charset stays empty.
    std::string charset = cache ? cache->getCachedCharset(url) : std::string();
    // An empty charset is passed as null rather than as an empty name.
    ByteBuffer bytes = FileUtils::shared().getFileData(path, false, charset.empty() ? nullptr : charset.c_str());
    std::string text;
    // An empty or unreadable file still starts the document, with empty text.
    if (bytes.size()) text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    document_->start(url, text);
}

void DomParser::reset() {
    // Once the document is gone, its pending fetch callbacks do nothing, and methods that find no
    // document return undefined or an empty result.
    document_.reset();
    pageHost_.reset();
}

}  // namespace nimbo
