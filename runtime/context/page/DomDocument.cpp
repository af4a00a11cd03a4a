/*
 * Parses a page with gumbo into DomNode trees owned by nodes_, then places the parsed nodes into
 * the live tree one at a time from a stack of frames, so the parse can stop at a script element.
 * start converts the whole page and pumps; pump hands each closed script element to scriptStep,
 * which runs inline text at once, stops the pump (held_) while an external script is fetched, or
 * queues a deferred entry that runDeferred runs after the parse, once setScriptsReady has been
 * called. Text passed to write is parsed by flushWrites into a frame placed after the writing
 * script, and finish ends the load. Node objects are tied to their parent's through private
 * properties, and collectDetached frees detached trees whose objects are all gone.
 */
#include "runtime/context/page/DomDocument.h"

#include <JavaScriptCore/JavaScript.h>
#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/foundation/Trim.h"
#include "runtime/context/page/DomParser.h"
#include "runtime/context/page/Node.h"
#include "runtime/context/page/PageHost.h"
#include "runtime/context/page/TreeDepthCap.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/ScriptLoadCallback.h"

// The engine's private properties of objects made from a class: values the collector sees
// through the object, which no script can read. Exported by the engine, not declared in its
// public headers.
extern "C" JS_EXPORT bool JSObjectSetPrivateProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name,
                                                     JSValueRef value);
extern "C" JS_EXPORT bool JSObjectDeletePrivateProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name);

namespace nimbo {

namespace {

// The private names of the ties between node objects: "p" holds the parent's object, and
// "c" followed by a child's serial that child's object.
JSStringRef parentLinkName() {
    // Made once and never released, so callers must not release the returned string.
    static JSStringRef name = JSStringCreateWithUTF8CString("p");
    return name;
}

// Owns the name of one child's link: serial 42 gives "c42". Serials come from one counter, so no
// two children share a name. The string is released in the destructor, and copying is deleted so
// it is released exactly once.
class ChildLinkName {
public:
    explicit ChildLinkName(const DomNode& child)
        : name_(JSStringCreateWithUTF8CString(("c" + std::to_string(child.serial)).c_str())) {}
    ~ChildLinkName() { JSStringRelease(name_); }
    ChildLinkName(const ChildLinkName&) = delete;
    ChildLinkName& operator=(const ChildLinkName&) = delete;
    JSStringRef get() const { return name_; }

private:
    JSStringRef name_;
};

// Nodes made between two runs of collectDetached, at the least.
constexpr size_t kCollectStep = 4096;

// The node's object, when it has one.
JSObjectRef objectOfNode(const DomNode* node) {
    // A node may have a backing Node whose script object has not been made yet; that also gives
    // null.
    return node && node->backing ? node->backing->scriptObject() : nullptr;
}

// The completion of one external script's fetch; does nothing once the document is gone.
class DocumentScriptCallback : public ScriptLoadCallback {
public:
    // The destructor resets alive_, which expires this weak pointer, so a fetch that completes
    // after the document is gone never touches document_.
    DocumentScriptCallback(DomDocument* document, std::weak_ptr<int> alive)
        : document_(document), alive_(std::move(alive)) {}
    void onLoaded(const std::string& url) override {
        if (!alive_.expired()) document_->scriptLoaded(url);
    }
    void onFailed(const std::string&) override {
        // A failed fetch and a timed-out fetch both only let the parse go on; neither runs
        // anything.
        if (!alive_.expired()) document_->scriptFailed();
    }
    void onTimeout(const std::string&) override {
        if (!alive_.expired()) document_->scriptFailed();
    }

private:
    DomDocument* document_;
    std::weak_ptr<int> alive_;
};

// The completion of a deferred script's fetch.
class DeferredScriptCallback : public ScriptLoadCallback {
public:
    // index is the entry's position in deferred_; deferredArrived ignores it once finish has
    // cleared the queue.
    DeferredScriptCallback(DomDocument* document, std::weak_ptr<int> alive, size_t index)
        : document_(document), alive_(std::move(alive)), index_(index) {}
    void onLoaded(const std::string& url) override {
        if (!alive_.expired()) document_->deferredArrived(index_, true, url);
    }
    void onFailed(const std::string&) override {
        if (!alive_.expired()) document_->deferredArrived(index_, false, std::string());
    }
    void onTimeout(const std::string&) override {
        if (!alive_.expired()) document_->deferredArrived(index_, false, std::string());
    }

private:
    DomDocument* document_;
    std::weak_ptr<int> alive_;
    size_t index_;
};

// A type attribute's essence: before any parameter, without surrounding blanks, in lower case.
std::string typeEssence(const std::string& given) {
    // Example: " Text/JavaScript ; charset=utf-8" gives "text/javascript". Without a ';', find
    // gives npos and the whole value is kept.
    std::string essence = foundation::trimmed(std::string_view(given).substr(0, given.find(';')), " \t\r\n\f");
    for (char& c : essence) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return essence;
}

// Text, whitespace, CDATA and comment nodes have no children here: null.
const GumboVector* childrenOf(const GumboNode* node) {
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
        return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node->v.element.children;
    default:
        return nullptr;
    }
}

}  // namespace

DomDocument::DomDocument(DomParser* owner) : owner_(owner) {}

DomDocument::~DomDocument() {
    // Reset first, so fetch callbacks that arrive during or after teardown see the document as
    // gone.
    alive_.reset();
    // Objects that scripts still hold lose their node; the document's references go.
    for (const auto& node : nodes_) {
        if (Node* backing = node->backing) {
            node->backing = nullptr;
            backing->node = nullptr;
            // held counts the retains that hold made, so exactly that many are undone before the
            // document's own reference goes.
            for (; node->held > 0; --node->held) ScriptObject::release(backing);
            backing->releaseRef();
        }
    }
    detached_.clear();
    frames_.clear();
    nodes_.clear();
}

int DomDocument::tagOf(const std::string& name) { return gumbo_tag_enum(name.c_str()); }

int DomDocument::unknownTag() { return GUMBO_TAG_UNKNOWN; }

std::string DomDocument::tagNameOf(int tag) {
    // Negative or unknown codes give an empty name; a known one comes back upper case ("div" gives
    // "DIV").
    if (tag < 0 || tag >= GUMBO_TAG_UNKNOWN) return {};
    std::string name = gumbo_normalized_tagname(static_cast<GumboTag>(tag));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

int DomDocument::scriptTag() { return GUMBO_TAG_SCRIPT; }

// A type attribute, even an empty one, decides over language. Without a type, and with no language
// or an empty one, the script runs. Example: language "javascript" gives "text/javascript", which
// is listed; "x-shader/x-vertex" gives "text/x-shader/x-vertex", which is not.
bool DomDocument::runsAsJavaScript(const DomNode& script) {
    const std::string* type = script.attribute("type");
    std::string given;
    if (type) {
        given = *type;
    } else if (const std::string* language = script.attribute("language"); language && !language->empty()) {
        // An old page names its script's language instead ("javascript", or a shader's
        // "x-shader/x-vertex" that the page reads as text).
        given = "text/" + *language;
    } else {
        return true;
    }
    std::string essence = typeEssence(given);
    // The empty essence is listed, so type="" or type=" ; x" counts as JavaScript.
    static const char* const kJavaScriptTypes[] = {
        "", "module", "application/ecmascript", "application/javascript", "application/x-ecmascript",
        "application/x-javascript", "text/ecmascript", "text/javascript", "text/javascript1.0", "text/javascript1.1",
        "text/javascript1.2", "text/javascript1.3", "text/javascript1.4", "text/javascript1.5", "text/jscript",
        "text/livescript", "text/x-ecmascript", "text/x-javascript"};
    for (const char* known : kJavaScriptTypes)
        if (essence == known) return true;
    return false;
}

bool DomDocument::isModule(const DomNode& script) {
    const std::string* type = script.attribute("type");
    return type && typeEssence(*type) == "module";
}

DomNode* DomDocument::makeNode(DomNode::Kind kind) {
    // Each node is owned by a unique_ptr in nodes_, so its address stays valid while the vector
    // grows; only collectDetached and the destructor free nodes.
    nodes_.push_back(std::make_unique<DomNode>());
    DomNode* node = nodes_.back().get();
    node->kind = kind;
    node->serial = ++lastSerial_;
    return node;
}

// Gives the top node of the converted tree. Children go to parsedChildren, not children: nothing
// is in the live tree until pump or placeSubtree places it.
DomNode* DomDocument::convert(const void* source) {
    // Iterative, so deeply nested markup cannot exhaust the stack.
    struct Item {
        const GumboNode* from;
        DomNode* parent;
    };
    DomNode* top = nullptr;
    std::vector<Item> stack{{static_cast<const GumboNode*>(source), nullptr}};
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        const GumboNode* g = item.from;
        DomNode* node = nullptr;
        switch (g->type) {
        case GUMBO_NODE_DOCUMENT:
            node = makeNode(DomNode::Document);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            node = makeNode(g->type == GUMBO_NODE_ELEMENT ? DomNode::Element : DomNode::Template);
            node->tag = g->v.element.tag;
            node->line = static_cast<int>(g->v.element.start_pos.line);
            const GumboVector& attributes = g->v.element.attributes;
            node->attributes.reserve(attributes.length);
            for (unsigned i = 0; i < attributes.length; ++i) {
                auto* a = static_cast<const GumboAttribute*>(attributes.data[i]);
                node->attributes.emplace_back(a->name, a->value);
            }
            break;
        }
        default: {
            // Any other gumbo node type becomes a Comment.
            DomNode::Kind kind = g->type == GUMBO_NODE_TEXT         ? DomNode::Text
                                 : g->type == GUMBO_NODE_WHITESPACE ? DomNode::Whitespace
                                 : g->type == GUMBO_NODE_CDATA      ? DomNode::CData
                                                                    : DomNode::Comment;
            node = makeNode(kind);
            node->text = g->v.text.text;
            node->line = static_cast<int>(g->v.text.start_pos.line);
            break;
        }
        }
        // Only the first item lacks a parent, so top is the converted source node.
        if (item.parent)
            item.parent->parsedChildren.push_back(node);
        else
            top = node;
        if (const GumboVector* children = childrenOf(g)) {
            node->parsedChildren.reserve(children->length);
            // Children are pushed last to first, so they pop, and join parsedChildren, in source
            // order; with length 0 the loop body never runs.
            for (unsigned i = children->length; i-- > 0;)
                stack.push_back({static_cast<const GumboNode*>(children->data[i]), node});
        }
    }
    return top;
}

// Gives the fragment's top nodes, unplaced and carrying their parsedChildren; an empty vector when
// gumbo gives no output.
std::vector<DomNode*> DomDocument::parseFragment(const std::string& text, int contextTag) {
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = static_cast<GumboTag>(contextTag);
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    // Written text is kept within the depth as the page is, so that a script cannot stall the
    // parse with it either.
    std::string capped;
    // capTreeDepth fills capped and gives true only when the text needed capping; otherwise the
    // text is parsed as given.
    const std::string& parsed = capTreeDepth(text, capped) ? capped : text;
    GumboOutput* output = gumbo_parse_with_options(&options, parsed.data(), parsed.size());
    std::vector<DomNode*> nodes;
    if (!output) return nodes;
    // A fragment's nodes are the children of the parser's root element.
    if (const GumboVector* children = childrenOf(output->root)) {
        for (unsigned i = 0; i < children->length; ++i) {
            DomNode* node = convert(children->data[i]);
            nodes.push_back(node);
        }
    }
    // Freed only after convert, which copies every name, value and text it keeps.
    gumbo_destroy_output(&options, output);
    return nodes;
}

// Runs once. A failed parse leaves started_ false, so pump and flushWrites do nothing afterwards.
void DomDocument::start(const std::string& url, const std::string& text) {
    if (started_) return;
    pageUrl_ = url;
    std::string capped;
    const std::string& parsed = capTreeDepth(text, capped) ? capped : text;
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, parsed.data(), parsed.size());
    if (!output) {
        Log::print(Log::Error, "DomDocument: the page %s could not be parsed", url.c_str());
        return;
    }
    document_ = convert(output->document);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    document_->placed = true;
    started_ = true;

    Frame frame;
    frame.parent = document_;
    // The document's children become the first frame; clear leaves the moved-from vector surely
    // empty.
    frame.nodes = std::move(document_->parsedChildren);
    document_->parsedChildren.clear();
    frames_.push_back(std::move(frame));
    pump();
}

// A node a script already put somewhere (placed) keeps that place. In a written frame each node
// goes right after the previous one: with the writing script at index 3, the first node goes to 4
// and the next to 5; if that neighbour has left the parent, the node is appended.
void DomDocument::place(Frame& frame, DomNode* node) {
    if (!node->placed) {
        node->placed = true;
        int at = -1;
        if (frame.written && frame.after && frame.after->parent == frame.parent) at = frame.after->index() + 1;
        frame.parent->insertChild(node, at);
    }
    if (frame.written) frame.after = node;
}

// Places a whole subtree at once, appending each unplaced child to its parent; no script in it is
// run.
void DomDocument::placeSubtree(DomNode* node) {
    std::vector<DomNode*> stack{node};
    while (!stack.empty()) {
        DomNode* n = stack.back();
        stack.pop_back();
        for (DomNode* child : n->parsedChildren) {
            if (!child->placed) {
                child->placed = true;
                n->insertChild(child, -1);
            }
            stack.push_back(child);
        }
    }
}

void DomDocument::pump() {
    // pumping_ stops re-entry: scriptStep, run from the loop, can call flushWrites(true), which
    // only pushes a frame for this loop to continue with.
    if (pumping_ || held_ || !started_) return;
    pumping_ = true;
    while (!frames_.empty() && !held_) {
        Frame& top = frames_.back();
        if (top.next < top.nodes.size()) {
            DomNode* node = top.nodes[top.next++];
            place(top, node);
            // Every element gets a frame, even an empty one, so a script element is handed to
            // scriptStep only after its text children are in place.
            if (node->isElement() || !node->parsedChildren.empty()) {
                Frame inner;
                inner.parent = node;
                inner.nodes = std::move(node->parsedChildren);
                node->parsedChildren.clear();
                frames_.push_back(std::move(inner));  // `top` is not used after this
            }
            continue;
        }
        // Moved out before the pop, since top refers into frames_; scriptStep may set held_, which
        // ends the loop until scriptLoaded, scriptFailed or setScriptsReady resume it.
        Frame done = std::move(top);
        frames_.pop_back();
        if (!done.written && done.parent->isElement() && done.parent->tag == GUMBO_TAG_SCRIPT) scriptStep(done.parent);
    }
    pumping_ = false;
    // Deferred scripts are looked at only after every frame, written ones included, is done.
    if (frames_.empty() && !held_ && !finished_) runDeferred();
}

// lastScript_ and its parent are recorded so that text the script writes is placed after it, even
// if the script removes its own element. Gives false only while an external classic script's fetch
// holds the parse.
bool DomDocument::scriptStep(DomNode* script) {
    lastScript_ = script;
    lastScriptParent_ = script->parent;
    // Shader sources, templates and data blocks are script elements of another type: their
    // text stays in the page for its scripts to read, and nothing is fetched or run.
    if (!runsAsJavaScript(*script)) return true;
    PageHost* host = owner_ ? owner_->pageHost() : nullptr;
    const std::string* src = script->attribute("src");
    bool module = isModule(*script);
    // A deferred script (defer without async, or any module) is fetched now and run after
    // the parse.
    if (module || (src && script->attribute("defer") && !script->attribute("async"))) {
        Deferred entry;
        entry.script = script;
        // Its element may hear "error" after the script dropped it: its object stays.
        hold(script);
        entry.module = module;
        entry.external = src != nullptr;
        // An inline module needs no fetch, so it counts as arrived at once.
        entry.arrived = !src;
        deferred_.push_back(entry);
        if (src) {
            if (host)
                host->loadScript(*src, std::make_unique<DeferredScriptCallback>(this, alive_, deferred_.size() - 1));
            else
                deferred_.back().arrived = deferred_.back().failed = true;
        }
        return true;
    }
    if (src) {
        if (!host) return true;
        // Set before loadScript, so a callback that completes during the call finds the parse held
        // and clears it; then this returns true.
        held_ = true;
        host->loadScript(*src, std::make_unique<DocumentScriptCallback>(this, alive_));
        return !held_;
    }
    // The texts are gathered first: running one may change the element's children.
    std::vector<DomNode*> texts;
    for (DomNode* child : script->children)
        if (child->kind == DomNode::Text) texts.push_back(child);
    if (!texts.empty()) exposeElementIds();
    for (DomNode* text : texts) {
        if (host) host->runInlineScript(text->text, pageUrl_, text->line);
        // Each text's writes are parsed right after it runs, ahead of the page's remaining nodes.
        flushWrites(true);
    }
    return true;
}

void DomDocument::scriptLoaded(const std::string& url) {
    if (!held_) return;
    // Until the built-in scripts are ready the fetched script waits here and the parse stays held;
    // setScriptsReady runs it.
    if (!scriptsReady_) {
        heldScriptUrl_ = url;
        return;
    }
    exposeElementIds();
    if (PageHost* host = owner_ ? owner_->pageHost() : nullptr) host->runScriptFile(url);
    held_ = false;
    flushWrites(true);
}

void DomDocument::scriptFailed() {
    if (!held_) return;
    held_ = false;
    flushWrites(true);
}

// Ignores an index past the queue (after finish) and a second report for the same entry.
void DomDocument::deferredArrived(size_t index, bool loaded, const std::string& url) {
    if (index >= deferred_.size() || deferred_[index].arrived) return;
    Deferred& entry = deferred_[index];
    entry.arrived = true;
    entry.failed = !loaded;
    entry.url = url;
    if (frames_.empty() && !held_ && !finished_ && started_) runDeferred();
}

// Runs the queue in order, stopping at the first entry not yet arrived. Example: entries 0 and 2
// arrived, 1 not: 0 runs and the loop stops; when 1 arrives, 1 and 2 run.
void DomDocument::runDeferred() {
    if (runningDeferred_ || finished_) return;
    // Fetched scripts run once the built-in scripts have (setScriptsReady comes back here).
    if (!scriptsReady_ && nextDeferred_ < deferred_.size()) return;
    PageHost* host = owner_ ? owner_->pageHost() : nullptr;
    if (!parsedAnnounced_) {
        parsedAnnounced_ = true;
        if (host) host->onPageParsed();
    }
    // Stops re-entry from deferredArrived and setScriptsReady, and makes write drop its text.
    runningDeferred_ = true;
    while (nextDeferred_ < deferred_.size() && deferred_[nextDeferred_].arrived) {
        // A copy: the script may turn the main queue (a synchronous request), where later
        // entries' fetches complete.
        Deferred entry = deferred_[nextDeferred_++];
        lastScript_ = entry.script;
        lastScriptParent_ = entry.script->parent;
        if (entry.failed) {
            fireScriptError(entry.script);
            unhold(entry.script);
            continue;
        }
        exposeElementIds();
        bool ran = true;
        if (entry.external) {
            if (!host) {
                unhold(entry.script);
                continue;
            }
            if (entry.module)
                ran = host->runModuleFile(entry.url);
            else
                host->runScriptFile(entry.url);
        } else {
            for (DomNode* child : entry.script->children) {
                if (child->kind != DomNode::Text) continue;
                // One failed text marks the whole element failed: false, then true, gives false.
                if (host) ran = host->runInlineModule(child->text, pageUrl_, child->line) && ran;
            }
        }
        if (!ran) fireScriptError(entry.script);
        unhold(entry.script);
    }
    runningDeferred_ = false;
    // An entry still waiting leaves nextDeferred_ short of the size, and the page unfinished.
    if (nextDeferred_ >= deferred_.size() && !finished_) finish();
}

void DomDocument::fireScriptError(DomNode* script) {
    Node* backing = wrap(script);
    JSGlobalContextRef ctx = owner_ ? owner_->scriptContext() : nullptr;
    // The element's object, made now if no script has met it yet.
    if (!backing || !ctx || !ScriptObject::toScript(ctx, backing)) return;
    // A node that is not script-visible gets no backing, so no call is made.
    NativeValue result = backing->callMethod(NativeValue::Undefined, "onScriptError", 0, nullptr);
    NativeValue::release(result);
}

// Each element with a non-empty id in the placed tree becomes a global of that name, unless the
// global object already has that property. search gives document order, so with a repeated id the
// first element takes the name and later ones find it taken.
void DomDocument::exposeElementIds() {
    JSGlobalContextRef ctx = owner_ ? owner_->scriptContext() : nullptr;
    if (!ctx) return;
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    const auto hasId = [](const DomNode& node) {
        const std::string* id = node.attribute("id");
        return id && !id->empty();
    };
    for (DomNode* node : search(hasId, false)) {
        JSStringRef name = JSStringCreateWithUTF8CString(node->attribute("id")->c_str());
        // Names the page or the runtime defined already keep their meaning.
        if (!JSObjectHasProperty(ctx, global, name)) {
            Node* backing = wrap(node);
            if (JSObjectRef object = backing ? ScriptObject::toScript(ctx, backing) : nullptr)
                JSObjectSetProperty(ctx, global, name, object, kJSPropertyAttributeNone, nullptr);
        }
        JSStringRelease(name);
    }
}

// A script fetched before this point runs now and resumes the parse; otherwise a finished parse
// goes on to its deferred scripts.
void DomDocument::setScriptsReady() {
    scriptsReady_ = true;
    if (heldScriptUrl_.empty()) {
        if (started_ && frames_.empty() && !held_ && !finished_) runDeferred();
        return;
    }
    std::string url = std::move(heldScriptUrl_);
    heldScriptUrl_.clear();
    exposeElementIds();
    if (PageHost* host = owner_ ? owner_->pageHost() : nullptr) host->runScriptFile(url);
    held_ = false;
    flushWrites(true);
}

// Text is only collected here; it is parsed when the script that wrote it returns (flushWrites).
void DomDocument::write(const std::string& text) {
    Log::print(Log::Info, "write:> (%s)", text.c_str());
    if (runningDeferred_) {
        // The page has been parsed: a deferred script has no place to write at.
        Log::print(Log::Warning, "write: a deferred script cannot write into the page; its text is dropped");
        return;
    }
    pending_ += text;
}

void DomDocument::flushWrites(bool resume) {
    if (!pending_.empty() && started_) {
        std::string text;
        text.swap(pending_);

        // While the page loads, written text follows the last script that ran (or the one
        // whose fetch holds the parse).
        DomNode* writer = nullptr;
        DomNode* parent = nullptr;
        if (!finished_ && lastScript_) {
            writer = lastScript_;
            // A script that removed its own element has no parent: the parent recorded at its
            // start is used.
            parent = lastScript_->parent ? lastScript_->parent : lastScriptParent_;
        }
        if (!parent) {
            parent = root();
            if (parent) {
                // The html element's body child, when there is one; otherwise the text goes into
                // the html element, or into the document node when there is no root.
                for (DomNode* child : parent->children)
                    if (child->isElement() && child->tag == GUMBO_TAG_BODY) parent = child;
            } else {
                parent = document_;
            }
        }
        // The fragment is parsed as if inside the parent: a writer in head gives head. The html
        // element and the document node give body.
        int context = parent->isElement() && parent->tag != GUMBO_TAG_HTML ? parent->tag : GUMBO_TAG_BODY;
        std::vector<DomNode*> nodes = parseFragment(text, context);

        // After the page the loader no longer runs: the nodes go to the end of the body
        // at once and scripts among them are not run.
        if (finished_) {
            for (DomNode* node : nodes) {
                if (!node->placed) {
                    node->placed = true;
                    parent->insertChild(node, -1);
                }
                placeSubtree(node);
            }
            return;
        }

        // Several flushes for one script keep their order: they share one frame.
        Frame* frame = nullptr;
        // A second flush by the same script into the same parent joins the frame still being
        // placed, so its nodes come after the first flush's.
        if (!frames_.empty() && frames_.back().written && frames_.back().writer == writer &&
            frames_.back().parent == parent) {
            frame = &frames_.back();
            frame->nodes.insert(frame->nodes.end(), nodes.begin(), nodes.end());
        } else {
            Frame fresh;
            fresh.parent = parent;
            fresh.nodes = nodes;
            fresh.written = true;
            fresh.after = writer;
            fresh.writer = writer;
            frames_.push_back(std::move(fresh));
            frame = &frames_.back();
        }
        // Without resume the nodes are placed right away, with their subtrees and without running
        // scripts; with resume pump places them.
        if (!resume) {
            for (DomNode* node : nodes) {
                place(*frame, node);
                placeSubtree(node);
            }
        }
    }
    if (resume) pump();
}

void DomDocument::finish() {
    // Once set, write's text is no longer placed after a script, and collection may run.
    finished_ = true;
    // The loader is done with the nodes it kept.
    lastScript_ = lastScriptParent_ = nullptr;
    deferred_.clear();
    nextDeferred_ = 0;
    // Example: with 10000 nodes the first collection waits until there are 14096.
    nextCollect_ = nodes_.size() + kCollectStep;
    if (PageHost* host = owner_ ? owner_->pageHost() : nullptr) host->onPageLoaded();
}

// The first element child of the document node; null before start or when the page has none.
DomNode* DomDocument::root() const {
    if (!document_) return nullptr;
    for (DomNode* child : document_->children)
        if (child->isElement()) return child;
    return nullptr;
}

// Depth-first in document order over the elements below the root element, which itself is not
// tested; a non-element is skipped with everything under it. firstOnly ends at the first match.
std::vector<DomNode*> DomDocument::search(const std::function<bool(const DomNode&)>& test, bool firstOnly) const {
    std::vector<DomNode*> found;
    DomNode* top = root();
    if (!top) return found;
    std::vector<DomNode*> stack(top->children.rbegin(), top->children.rend());
    while (!stack.empty()) {
        DomNode* node = stack.back();
        stack.pop_back();
        if (!node->isElement()) continue;
        if (test(*node)) {
            found.push_back(node);
            if (firstOnly) break;
        }
        stack.insert(stack.end(), node->children.rbegin(), node->children.rend());
    }
    return found;
}

DomNode* DomDocument::createElement(const std::string& tagName) {
    // Made after a possible collection; marked placed so the pump never inserts it, and kept in
    // detached_ until it is inserted.
    maybeCollect();
    DomNode* node = makeNode(DomNode::Element);
    node->tag = tagOf(tagName);
    node->placed = true;
    detached_.insert(node);
    return node;
}

// Makes the backing on first need and keeps the document's reference to it; null for a node that
// is not script-visible.
Node* DomDocument::wrap(DomNode* node) {
    if (!node) return nullptr;
    if (node->backing) return node->backing;
    if (!node->isScriptVisible()) return nullptr;
    auto* backing = new Node(owner_, node);
    node->backing = backing;
    return backing;
}

// The child's and parent's objects each keep the other through private properties, so any kept
// object keeps the whole attached tree's objects alive for the collector.
void DomDocument::linkObject(JSContextRef ctx, DomNode* node) {
    JSObjectRef self = objectOfNode(node);
    if (!ctx || !self || !node->parent) return;
    if (!node->parent->isScriptVisible()) {
        // The root element (its parent is the document itself): the document keeps it, and
        // through it every node object of the page.
        if (node->held == 0) hold(node);
        return;
    }
    // The ancestors without an object get theirs first, from the top down; each is tied to
    // its parent as it is made. The new object waits protected: making them may collect.
    JSValueProtect(ctx, self);
    std::vector<DomNode*> bare;
    for (DomNode* up = node->parent; up && up->isScriptVisible() && !objectOfNode(up); up = up->parent)
        bare.push_back(up);
    for (auto it = bare.rbegin(); it != bare.rend(); ++it) ScriptObject::toScript(ctx, wrap(*it));
    if (JSObjectRef parent = objectOfNode(node->parent)) {
        ChildLinkName childName(*node);
        JSObjectSetPrivateProperty(ctx, self, parentLinkName(), parent);
        JSObjectSetPrivateProperty(ctx, parent, childName.get(), self);
    }
    JSValueUnprotect(ctx, self);
}

// Undoes linkObject; it must run before detach, while the old parent is still known.
void DomDocument::unlinkObject(DomNode* child) {
    JSObjectRef self = objectOfNode(child);
    if (!self || !child->parent) return;
    if (!child->parent->isScriptVisible()) {
        if (child->held > 0) unhold(child);
        return;
    }
    JSContextRef ctx = child->backing->scriptContext();
    if (JSObjectRef parent = objectOfNode(child->parent)) {
        ChildLinkName childName(*child);
        JSObjectDeletePrivateProperty(ctx, parent, childName.get());
    }
    JSObjectDeletePrivateProperty(ctx, self, parentLinkName());
}

// Every hold must be matched by one unhold; held lets the destructor undo what is left.
void DomDocument::hold(DomNode* node) {
    Node* backing = wrap(node);
    if (!backing) return;
    ScriptObject::retain(backing);
    ++node->held;
}

void DomDocument::unhold(DomNode* node) {
    if (!node || node->held == 0 || !node->backing) return;
    --node->held;
    ScriptObject::release(node->backing);
}

bool DomDocument::insertBefore(DomNode* parent, DomNode* child, DomNode* ref) {
    // Refuses a parent that is not an element and a child that is the parent or one of its
    // ancestors, which would make a cycle.
    if (!parent || !child || !parent->isElement()) return false;
    if (child->isInclusiveAncestorOf(parent)) return false;
    unlinkObject(child);
    child->detach();
    detached_.erase(child);
    // A ref that is not a child of parent appends the child.
    int at = ref && ref->parent == parent ? ref->index() : -1;
    parent->insertChild(child, at);
    child->placed = true;
    // A node without an object is linked later, when its object is made.
    if (objectOfNode(child)) linkObject(child->backing->scriptContext(), child);
    return true;
}

void DomDocument::remove(DomNode* child) {
    if (!child || !child->parent) return;
    unlinkObject(child);
    child->detach();
    // The detached node takes its subtree with it; collectDetached may free both.
    detached_.insert(child);
}

void DomDocument::maybeCollect() {
    // Only after finish, and only once nodes_ has grown to the threshold set by finish or the last
    // collection.
    if (finished_ && nodes_.size() >= nextCollect_) collectDetached();
}

void DomDocument::collectDetached() {
    // Never while the pump runs, which holds node pointers in its frames.
    if (!finished_ || pumping_) return;
    std::unordered_set<const DomNode*> freed;
    std::vector<DomNode*> tree;
    for (auto it = detached_.begin(); it != detached_.end();) {
        DomNode* root = *it;
        // A tree inserted again since it was detached leaves the set and is not freed.
        if (root->parent) {
            it = detached_.erase(it);
            continue;
        }
        // The tree lives while a node of it has an object the collector has kept, or one
        // that native code holds; objects it has let go are released on the way.
        tree.assign(1, root);
        bool reached = false;
        for (size_t i = 0; i < tree.size(); ++i) {
            DomNode* node = tree[i];
            // tree grows while it is walked by index, so every node of the tree is visited, in
            // breadth order.
            tree.insert(tree.end(), node->children.begin(), node->children.end());
            Node* backing = node->backing;
            if (!backing) continue;
            // The tree is kept when a node's object lives, when it is held, or when something
            // beyond the document has a reference to its backing.
            if (backing->scriptObject() || node->held > 0 || backing->refCount() > 1) {
                reached = true;
                continue;
            }
            // A backing nobody else needs is released even if the tree is kept; a new one is made
            // if a script meets the node again.
            node->backing = nullptr;
            backing->node = nullptr;
            backing->releaseRef();
        }
        if (reached) {
            ++it;
            continue;
        }
        // All nodes of an unreached tree go together; erasing them from nodes_ destroys them.
        freed.insert(tree.begin(), tree.end());
        it = detached_.erase(it);
    }
    if (!freed.empty()) {
        nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(),
                                    [&](const std::unique_ptr<DomNode>& node) { return freed.count(node.get()) != 0; }),
                     nodes_.end());
    }
    // Example: 5000 nodes left gives the next collection at 14096.
    nextCollect_ = nodes_.size() * 2 + kCollectStep;
}

}  // namespace nimbo
