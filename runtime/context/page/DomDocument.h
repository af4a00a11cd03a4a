#pragma once
// DomDocument: the entry page's parse state and tree. The page text is parsed by the HTML
// parser into nodes that are put into the tree one by one in document order; at the end
// of each script element the loader stops and runs the script: an inline script at once,
// an external one after its fetch (nothing more is put into the tree meanwhile), and a
// fetched script only once the built-in scripts are ready. Text that a script writes is
// parsed as a fragment in the context of the script's parent, and its nodes go into the
// tree right after the writing script, before the rest of the page; scripts among them
// run next. Deferred scripts (an external script with "defer" and no "async", and every
// module script) are fetched where they stand but run after the last node is in the tree,
// in document order, each once it and those before it have arrived; then the page host's
// page-loaded call runs. A module runs as a module body (ScriptEngine::runModule); one that
// cannot run (only a module loader could) runs nothing and fires "error" at its element, as
// does a deferred script whose fetch failed. Text a deferred script writes is dropped, as
// browsers drop what such scripts write.
//
// DOM queries and edits made while written text is pending put it into the tree first
// (without running its scripts, which run in order when the loader gets to them). Text
// written after the end of the page goes to the end of the body; its scripts do not run.
// Main thread only; scripts run from inside the loader, which they re-enter only through
// writes (buffered) and DOM calls (which never run scripts).
#include <JavaScriptCore/JSBase.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "runtime/context/page/DomNode.h"

namespace nimbo {

class DomParser;
class Node;
class PageHost;

class DomDocument {
public:
    explicit DomDocument(DomParser* owner);
    ~DomDocument();
    DomDocument(const DomDocument&) = delete;
    DomDocument& operator=(const DomDocument&) = delete;

    // Parses the page text (UTF-8) fetched from url and starts putting it into the tree.
    void start(const std::string& url, const std::string& text);
    // The built-in scripts have run: a fetched script that waited for them runs now.
    void setScriptsReady();
    bool scriptsReady() const { return scriptsReady_; }
    bool started() const { return started_; }
    bool finished() const { return finished_; }
    // Whether an external script holds the parse.
    bool held() const { return held_; }
    const std::string& pageUrl() const { return pageUrl_; }

    // Buffers text written by a script.
    void write(const std::string& text);
    bool hasPendingWrites() const { return !pending_.empty(); }
    // Puts pending written text into the tree; with resume the loader goes on from there.
    void flushWrites(bool resume);

    // The outcome of an external script's fetch.
    void scriptLoaded(const std::string& url);
    void scriptFailed();
    // The outcome of a deferred script's fetch (its index in the deferred list).
    void deferredArrived(size_t index, bool loaded, const std::string& url);

    // The root element, null until the loader has put it into the tree.
    DomNode* root() const;
    // The elements below the root element in document order that pass the test; with
    // firstOnly at most one.
    std::vector<DomNode*> search(const std::function<bool(const DomNode&)>& test, bool firstOnly) const;
    // A new element in no tree; unknown names give the unknown tag.
    DomNode* createElement(const std::string& tagName);
    // The node's script-visible object, made on first need; null for nodes scripts never see.
    Node* wrap(DomNode* node);
    // The node's object has just been made: it is tied to its tree (its parent's object made
    // first where there is none).
    void linkObject(JSContextRef ctx, DomNode* node);
    // Frees the trees out of the page that no script reaches any more (with the objects of
    // their nodes that the collector has let go). Runs by itself as scripts make nodes once
    // the page has loaded.
    void collectDetached();

    // Tree edits of scripts. False when refused: a parent that is no element, or a child
    // that is the parent itself or one of its ancestors (the edit would make a cycle).
    bool insertBefore(DomNode* parent, DomNode* child, DomNode* ref);
    void remove(DomNode* child);

    // The tag number of a name (case-insensitive), the unknown tag for other names.
    static int tagOf(const std::string& name);
    // The HTML name of a tag number in upper case, as an element's tagName gives it; empty
    // for the unknown tag.
    static std::string tagNameOf(int tag);
    static int unknownTag();
    static int scriptTag();
    // Whether a script element is JavaScript: no type, an empty one, "module" or a
    // JavaScript MIME type. Others (shader sources, templates, data) are never run.
    static bool runsAsJavaScript(const DomNode& script);
    // Whether a script element of the page's markup is a module script.
    static bool isModule(const DomNode& script);

    // Nodes made so far (tests and benchmarks).
    size_t nodeCount() const { return nodes_.size(); }

private:
    struct Frame {
        DomNode* parent = nullptr;        // where the frame's nodes go
        std::vector<DomNode*> nodes;      // in document order
        size_t next = 0;
        bool written = false;             // written text rather than the children of parent
        DomNode* after = nullptr;         // written text: the node the next one follows
        const DomNode* writer = nullptr;  // written text: the script that wrote it
    };

    DomNode* makeNode(DomNode::Kind kind);
    // Copies the parser's node (and its subtree) into unplaced nodes.
    DomNode* convert(const void* gumboNode);
    std::vector<DomNode*> parseFragment(const std::string& text, int contextTag);
    void place(Frame& frame, DomNode* node);
    void placeSubtree(DomNode* node);
    // The loader's loop: puts nodes into the tree and runs scripts until the page ends or
    // an external script holds it.
    void pump();
    // At the end of a script element. False when the parse is held.
    bool scriptStep(DomNode* script);
    // Before a page script runs: each element in the tree with an id becomes a global of
    // that name (as pages written for browsers expect), unless the name is defined already.
    void exposeElementIds();
    // After parsing: runs the deferred scripts that have arrived, in order, then finishes.
    void runDeferred();
    // Fires "error" at a script element.
    void fireScriptError(DomNode* script);
    void finish();
    // Unties a node's object from its parent's before the node leaves it.
    void unlinkObject(DomNode* child);
    // A protecting reference of the document on the node's object (made if need be).
    void hold(DomNode* node);
    void unhold(DomNode* node);
    void maybeCollect();

    struct Deferred {
        DomNode* script = nullptr;
        bool module = false;
        bool external = false;
        bool arrived = false;   // fetched (or failed), or inline
        bool failed = false;
        std::string url;        // as the fetch reported it
    };

    DomParser* owner_;
    std::vector<std::unique_ptr<DomNode>> nodes_;
    // Nodes in no tree that head a tree of their own (made by script or taken out).
    std::unordered_set<DomNode*> detached_;
    unsigned long long lastSerial_ = 0;
    // collectDetached runs by itself once the document holds this many nodes.
    size_t nextCollect_ = 0;
    DomNode* document_ = nullptr;
    std::vector<Frame> frames_;
    std::string pageUrl_;
    std::string pending_;
    std::string heldScriptUrl_;
    DomNode* lastScript_ = nullptr;
    DomNode* lastScriptParent_ = nullptr;
    std::vector<Deferred> deferred_;
    size_t nextDeferred_ = 0;
    bool runningDeferred_ = false;
    bool parsedAnnounced_ = false;
    bool scriptsReady_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool held_ = false;
    bool pumping_ = false;
    // Fetch callbacks check it: they do nothing once the document is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace nimbo
