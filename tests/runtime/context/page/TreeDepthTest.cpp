// The entry page's tree depth: a page nested past the cap is built as browsers build it
// (the deep elements side by side at the cap, what follows them where it belongs), and
// markup that only looks deep (left-out end tags, raw text, comments, attribute values,
// void and self-closed elements) is read as it is.
#include <gtest/gtest.h>

#include <string>

#include "runtime/context/page/DomDocument.h"
#include "runtime/context/page/DomNode.h"
#include "runtime/context/page/TreeDepthCap.h"

namespace {

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Elements from the html element (1) down to the node.
int depthOf(const nimbo::DomNode* node) {
    int depth = 0;
    for (; node; node = node->parent)
        if (node->isElement()) ++depth;
    return depth;
}

struct TreeFacts {
    int elements = 0;
    int deepest = 0;
    const nimbo::DomNode* byId = nullptr;  // the element with id "after"
    const nimbo::DomNode* text = nullptr;  // the text "x"
};

TreeFacts factsOf(const nimbo::DomNode* root) {
    TreeFacts facts;
    std::vector<const nimbo::DomNode*> stack{root};
    while (!stack.empty()) {
        const nimbo::DomNode* node = stack.back();
        stack.pop_back();
        if (node->isElement()) {
            ++facts.elements;
            facts.deepest = std::max(facts.deepest, depthOf(node));
            const std::string* id = node->attribute("id");
            if (id && *id == "after") facts.byId = node;
        }
        if (node->kind == nimbo::DomNode::Text && node->text == "x") facts.text = node;
        for (const nimbo::DomNode* child : node->children) stack.push_back(child);
    }
    return facts;
}

TEST(TreeDepthTest, DeepElementsSitSideBySideAtTheCap) {
    struct Case {
        const char* name;
        std::string page;
    } cases[] = {
        {"nested divs closed in order", repeat("<div>", 600) + "x" + repeat("</div>", 600) + "<p id=after>"},
        {"spans closed by their section", "<section>" + repeat("<span>", 600) + "x</section><p id=after>"},
        {"divs written self-closed", repeat("<div/>", 600) + "x" + repeat("</div>", 600) + "<p id=after>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nimbo::DomDocument document(nullptr);
        document.start("http://127.0.0.1/deep.html", "<!doctype html><html><body>" + c.page + "</body></html>");
        ASSERT_NE(document.root(), nullptr);
        TreeFacts facts = factsOf(document.root());
        // html, head, body, the 600 nested elements (and the section), and the p after them.
        EXPECT_EQ(facts.elements, 3 + 600 + (c.page.rfind("<section>", 0) == 0 ? 1 : 0) + 1);
        EXPECT_EQ(facts.deepest, static_cast<int>(nimbo::kMaxTreeDepth));
        // The text inside the deepest element sits among the elements at the cap.
        ASSERT_NE(facts.text, nullptr);
        EXPECT_EQ(depthOf(facts.text->parent), static_cast<int>(nimbo::kMaxTreeDepth) - 1);
        // What follows the nested elements is where the page puts it.
        ASSERT_NE(facts.byId, nullptr);
        ASSERT_NE(facts.byId->parent, nullptr);
        EXPECT_EQ(facts.byId->parent->tag, nimbo::DomDocument::tagOf("body"));
    }
}

TEST(TreeDepthTest, MarkupThatOnlyLooksDeepIsReadAsItIs) {
    struct Case {
        const char* name;
        std::string page;
    } cases[] = {
        {"list items left open", "<ul>" + repeat("<li>item", 1000) + "</ul>"},
        {"paragraphs left open", repeat("<p>text", 1000)},
        {"table cells and rows left open", "<table>" + repeat("<tr><td>a<td>b", 1000) + "</table>"},
        {"options left open", "<select>" + repeat("<option>o", 1000) + "</select>"},
        {"definitions left open", "<dl>" + repeat("<dt>t<dd>d", 1000) + "</dl>"},
        {"links left open", repeat("<a href='#'>link", 1000)},
        {"void elements", repeat("<br><img src=a.png><input>", 1000)},
        {"self-closed drawing elements", "<svg>" + repeat("<rect width='1'/>", 1000) + "</svg>"},
        {"tags in a script", "<script>var s = '" + repeat("<div>", 1000) + "';</script>"},
        {"tags in a comment", "<!--" + repeat("<div>", 1000) + "-->"},
        {"tags in a text area", "<textarea>" + repeat("<div>", 1000) + "</textarea>"},
        {"tags in an attribute value", "<div title=\"" + repeat("<div>", 1000) + "\"></div>"},
        {"elements closed as they go", repeat("<div><span>x</span></div>", 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string capped;
        EXPECT_FALSE(nimbo::capTreeDepth("<!doctype html><html><body>" + c.page + "</body></html>", capped));
    }
}

}  // namespace
