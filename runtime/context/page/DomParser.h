#pragma once
// DomParser: the entry page's document as the script sees it (the member `DomParser` of
// `nimbo_native`): queries, write and createElement. One per runtime; it owns the page
// host and the document, hands the fetched page to the document, releases external
// scripts once the built-in scripts ran, and tears the document down at stop.
#include <memory>
#include <string>

#include "runtime/context/page/PageHost.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

class DomDocument;

class DomParser : public ScriptObject {
public:
    DomParser();
    ~DomParser() override;

    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override { createBinding(ctx, scriptClass(), this); }

    void setScriptsReady();
    bool scriptsReady() const;
    // The page host, one per document; the reset destroys it.
    void setPageHost(std::unique_ptr<PageHost> host) { pageHost_ = std::move(host); }
    PageHost* pageHost() const { return pageHost_.get(); }

    // Hands the fetched page (its local copy at path) to the document: read as text in the
    // charset remembered for url and parsed.
    void parse(const std::string& url, const std::string& path);
    // Destroys the document (kept node objects lose their nodes) and the page host.
    void reset();

    // Null after the reset.
    DomDocument* document() const { return document_.get(); }

private:
    std::unique_ptr<PageHost> pageHost_;
    std::unique_ptr<DomDocument> document_;
};

}  // namespace nimbo
