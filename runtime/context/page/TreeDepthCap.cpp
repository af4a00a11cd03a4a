/*
 * Rewrites HTML so that no element is nested deeper than maxDepth. A light scan follows the open
 * elements the way an HTML parser would: comments, void and raw-text elements, implied end tags
 * and foreign content. When a start tag would land at or past the depth, its end tag is written
 * right after it, so the parser builds it empty, and its own end tag is later dropped. Output is
 * copied from the input in runs that end at copied_, with these edits placed between runs.
 * capTreeDepth answers false and leaves capped untouched when nothing changed.
 */
#include "runtime/context/page/TreeDepthCap.h"

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nimbo {

namespace {

using Names = std::span<const std::string_view>;

// Exact, case-sensitive linear match; readName has already lowercased the tag names it is given.
bool isNamed(std::string_view name, Names names) {
    for (std::string_view known : names)
        if (name == known) return true;
    return false;
}

// Elements that never hold anything, and elements whose content is text up to their own end
// tag.
constexpr std::string_view kVoidElements[] = {"area",  "base",  "basefont", "bgsound", "br",   "col",    "embed",
                                  "frame", "hr",    "image",    "img",     "input", "keygen", "link",
                                  "meta",  "param", "source",   "track",   "wbr"};
// The scan skips the text of these elements up to their end tag, so a "<div>" inside a script
// string is never counted.
constexpr std::string_view kRawTextElements[] = {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"};
// Start tags that close an open p first.
constexpr std::string_view kParagraphClosers[] = {
    "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div",
    "dl",      "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu",
    "nav",     "ol",      "p",       "search", "section", "summary", "ul",    "h1",   "h2",
    "h3",      "h4",      "h5",      "h6",     "pre",     "listing", "form",  "plaintext", "table",
    "hr",      "xmp",     "li",      "dd",     "dt"};
// What stops the search for an open element in scope, and for the li, dd and dt that a new
// one closes (the special elements but address, div and p).
constexpr std::string_view kScopeEnds[] = {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"};
// Where the search for an open li, dd or dt stops: an li beyond one of these stays open.
constexpr std::string_view kListItemEnds[] = {
    "applet", "area",   "article", "aside",  "base",    "basefont", "bgsound", "blockquote", "body",
    "br",     "button", "caption", "center", "col",     "colgroup", "details", "dir",        "dl",
    "embed",  "fieldset", "figcaption", "figure", "footer", "form", "frame",  "frameset",   "h1",
    "h2",     "h3",     "h4",      "h5",     "h6",      "head",     "header",  "hgroup",     "hr",
    "html",   "iframe", "img",     "input",  "keygen",  "link",     "listing", "main",       "marquee",
    "menu",   "meta",   "nav",     "noembed", "noframes", "noscript", "object", "ol",        "param",
    "plaintext", "pre", "script",  "search", "section", "select",   "source",  "style",      "summary",
    "table",  "tbody",  "td",      "template", "textarea", "tfoot", "th",     "thead",      "title",
    "tr",     "track",  "ul",      "wbr",    "xmp"};
constexpr std::string_view kHeadings[] = {"h1", "h2", "h3", "h4", "h5", "h6"};

// How far down the open elements an implied end is looked for: the element a new li, td or
// p closes lies near the top in any page a person or a tool wrote.
constexpr std::size_t kImpliedEndReach = 64;

// ASCII letters only; a '<' followed by anything else opens no start tag.
bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHtmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// One use per input. in_ is a reference, so the html must outlive the capper.
class DepthCapper {
public:
    DepthCapper(const std::string& html, std::size_t maxDepth) : in_(html), maxDepth_(maxDepth) {}

    bool run(std::string& capped) {
        const std::size_t n = in_.size();
        std::size_t i = 0;
        while (i < n) {
            // Text between tags is never looked at; it reaches the output in the next copied run.
            i = in_.find('<', i);
            if (i == std::string::npos) break;
            std::string_view rest(in_.data() + i, n - i);
            if (rest.substr(0, 4) == "<!--") {
                // commentEnd gets the position of the dashes, so "<!-->" ends at once: the "-->"
                // is found right there.
                i = commentEnd(i + 2);
            } else if (rest.substr(0, 9) == "<![CDATA[") {
                // An unterminated CDATA sets i to npos, which ends the scan.
                i = after(in_.find("]]>", i + 9), 3);
            } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
                // Doctypes, "<?" and "<!" bogus comments end at the first '>'.
                i = after(in_.find('>', i + 2), 1);
            } else if (rest.size() > 2 && rest[1] == '/' && isAsciiAlpha(rest[2])) {
                std::size_t nameEnd = 0;
                std::string name = readName(i + 2, nameEnd);
                std::size_t end = tagEnd(nameEnd, nullptr);
                // The end tag's span [i, end) is passed so that a capped element's end tag can be
                // cut out.
                endTag(name, i, end);
                i = end;
            } else if (rest.size() > 1 && rest[1] == '/') {
                // "</>" is skipped as three characters; "</" followed by a non-letter runs to the
                // next '>'.
                i = rest.size() > 2 && rest[2] == '>' ? i + 3 : after(in_.find('>', i + 2), 1);
            } else if (rest.size() > 1 && isAsciiAlpha(rest[1])) {
                std::size_t nameEnd = 0;
                std::string name = readName(i + 1, nameEnd);
                bool selfClosing = false;
                std::size_t end = tagEnd(nameEnd, &selfClosing);
                // Self-closing matters only inside svg or math; startTag decides whether the
                // element holds what follows.
                bool holds = startTag(name, end, selfClosing);
                i = end;
                // After an open plaintext nothing is markup, so the scan stops there.
                if (name == "plaintext" && holds) break;  // the rest of the page is its text
                // i moves to the start of the raw text's end tag, which the next pass reads as an
                // end tag and pops.
                if (holds && isNamed(name, kRawTextElements)) i = rawTextEnd(i, name);
            } else {
                ++i;  // a '<' that begins no tag
            }
        }
        // With no edit, capped keeps its old contents.
        if (!changed_) return false;
        // Copies the input after the last edit.
        out_.append(in_, copied_, std::string::npos);
        capped = std::move(out_);
        return true;
    }

private:
    struct OpenElement {
        std::string name;
        bool closedAtOnce;  // past the depth: the parser sees it empty
    };

    static std::size_t after(std::size_t found, std::size_t length) {
        // npos passes through unchanged, so a missing terminator ends the scan.
        return found == std::string::npos ? std::string::npos : found + length;
    }

    // After the comment whose "--" is at `dashes`: "-->" or "--!>", or the "<!-->" and
    // "<!--->" that end at once.
    std::size_t commentEnd(std::size_t dashes) const {
        std::size_t plain = in_.find("-->", dashes);
        std::size_t bang = in_.find("--!>", dashes + 2);
        // Whichever ending comes first wins: "<!-- a --!> b -->" ends after "--!>".
        if (bang != std::string::npos && (plain == std::string::npos || bang < plain)) return bang + 4;
        return after(plain, 3);
    }

    std::string readName(std::size_t from, std::size_t& end) const {
        std::string name;
        end = from;
        while (end < in_.size() && !isHtmlBlank(in_[end]) && in_[end] != '/' && in_[end] != '>') {
            char c = in_[end++];
            // ASCII-only lowercasing: "<DIV class=x>" gives "div", with end at the blank.
            name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return name;
    }

    // Past the tag's attributes and its '>' (values in quotes may hold '>').
    std::size_t tagEnd(std::size_t p, bool* selfClosing) const {
        const std::size_t n = in_.size();
        while (p < n) {
            char c = in_[p];
            // A '>' is reached only outside quoted values, because quoted values are skipped
            // whole.
            if (c == '>') return p + 1;
            if (isHtmlBlank(c)) {
                ++p;
                continue;
            }
            if (c == '/') {
                // Only "/>" sets the flag; a lone '/' between attributes is passed over.
                if (p + 1 < n && in_[p + 1] == '>') {
                    if (selfClosing) *selfClosing = true;
                    return p + 2;
                }
                ++p;
                continue;
            }
            ++p;  // an attribute's name, whose first character may be '='
            while (p < n && !isHtmlBlank(in_[p]) && in_[p] != '/' && in_[p] != '>' && in_[p] != '=') ++p;
            std::size_t q = p;
            while (q < n && isHtmlBlank(in_[q])) ++q;
            // An attribute with no '=' has no value; scanning goes on from the next non-blank.
            if (q >= n || in_[q] != '=') {
                p = q;
                continue;
            }
            ++q;
            while (q < n && isHtmlBlank(in_[q])) ++q;
            if (q < n && (in_[q] == '"' || in_[q] == '\'')) {
                // A quoted value is skipped up to its matching quote: title="x>y" does not end the
                // tag. An unclosed quote makes the rest of the input part of the tag.
                p = after(in_.find(in_[q], q + 1), 1);
                if (p == std::string::npos) return n;
            } else {
                while (q < n && !isHtmlBlank(in_[q]) && in_[q] != '>') ++q;
                // An unquoted value ends at a blank or '>'.
                p = q;
            }
        }
        // A tag with no '>' runs to the end of the input.
        return n;
    }

    // Where the end tag of a raw-text element begins (its text runs up to there).
    std::size_t rawTextEnd(std::size_t from, const std::string& name) const {
        const std::size_t n = in_.size();
        for (std::size_t p = in_.find("</", from); p != std::string::npos; p = in_.find("</", p + 2)) {
            std::size_t q = p + 2;
            std::size_t k = 0;
            while (k < name.size() && q + k < n && (in_[q + k] | 0x20) == name[k]) ++k;
            if (k < name.size()) continue;
            // The name must be followed by a blank, '/', '>' or the end of input, so "</scripts>"
            // does not end a script.
            if (q + k >= n || isHtmlBlank(in_[q + k]) || in_[q + k] == '/' || in_[q + k] == '>') return p;
        }
        // No end tag: the text runs to the end of the input, and the scan stops.
        return n;
    }

    int openCount(std::string_view name) const {
        // counts_ lets closeOpen skip the walk when none of the names is open.
        auto it = counts_.find(std::string(name));
        return it == counts_.end() ? 0 : it->second;
    }

    void push(std::string name, bool closedAtOnce) {
        ++counts_[name];
        // foreign_ counts open svg and math elements, so startTag knows whether "/>" closes.
        if (name == "svg" || name == "math") ++foreign_;
        open_.push_back({std::move(name), closedAtOnce});
    }

    // Closes the element at `index` and every one above it.
    void popTo(std::size_t index) {
        // counts_ and foreign_ shrink in step with open_, so both stay equal to what is on the
        // stack.
        while (open_.size() > index) {
            const std::string& name = open_.back().name;
            --counts_[name];
            if (name == "svg" || name == "math") --foreign_;
            open_.pop_back();
        }
    }

    // Closes the nearest open element among `names`, unless an element of `ends` comes
    // first (looking no further than kImpliedEndReach down).
    void closeOpen(Names names, Names ends) {
        bool any = false;
        // Fast exit: when none of the names is open, the stack is not walked.
        for (std::string_view name : names) any = any || openCount(name) > 0;
        if (!any) return;
        // Looks at most kImpliedEndReach elements down from the top; an element deeper than that
        // is left open.
        for (std::size_t k = 0; k < open_.size() && k < kImpliedEndReach; ++k) {
            std::size_t index = open_.size() - 1 - k;
            const std::string& name = open_[index].name;
            if (isNamed(name, names)) {
                popTo(index);
                return;
            }
            // A scope end found first means the element is out of reach, so nothing closes.
            if (isNamed(name, ends)) return;
        }
    }

    void closeCurrent(Names names) {
        // Only the current element is closed: in <h1><b><h2> the h1 stays open.
        if (!open_.empty() && isNamed(open_.back().name, names)) popTo(open_.size() - 1);
    }

    // The end tags a start tag implies.
    void impliedEnds(const std::string& name) {
        static constexpr std::string_view kParagraph[] = {"p"};
        static constexpr std::string_view kButtonScopeEnds[] = {"applet", "caption", "html",     "table", "td",
                                                                "th",     "marquee", "object", "template", "button"};
        static constexpr std::string_view kListItem[] = {"li"};
        static constexpr std::string_view kDefinition[] = {"dd", "dt"};
        static constexpr std::string_view kOption[] = {"option"};
        static constexpr std::string_view kOptionGroup[] = {"optgroup"};
        static constexpr std::string_view kRow[] = {"tr"};
        static constexpr std::string_view kRowEnds[] = {"table", "tbody", "thead", "tfoot", "template", "html"};
        static constexpr std::string_view kCell[] = {"td", "th"};
        static constexpr std::string_view kCellEnds[] = {"tr", "table", "template", "html"};
        static constexpr std::string_view kSection[] = {"tbody", "thead", "tfoot"};
        static constexpr std::string_view kTablePart[] = {"caption", "colgroup"};
        static constexpr std::string_view kTableEnds[] = {"table", "template", "html"};
        static constexpr std::string_view kFormattingEnds[] = {"td",     "th",      "caption",  "applet",
                                                               "object", "marquee", "template", "table"};
        static constexpr std::string_view kButton[] = {"button"};
        static constexpr std::string_view kSelect[] = {"select"};
        static constexpr std::string_view kSelectEnds[] = {"template", "html"};
        static constexpr std::string_view kRubyBase[] = {"rb", "rp", "rt", "rtc"};
        static constexpr std::string_view kRubyText[] = {"rb", "rp", "rt"};
        static constexpr std::string_view kRuby[] = {"ruby"};
        // A paragraph is closed before any specific rule runs: in "<p>text<div>" the p is popped
        // before the div is pushed.
        if (isNamed(name, kParagraphClosers)) closeOpen(kParagraph, kButtonScopeEnds);
        if (name == "li") {
            closeOpen(kListItem, kListItemEnds);
        } else if (name == "dd" || name == "dt") {
            closeOpen(kDefinition, kListItemEnds);
        } else if (isNamed(name, kHeadings)) {
            closeCurrent(kHeadings);
        } else if (name == "option") {
            closeCurrent(kOption);
        } else if (name == "optgroup") {
            closeCurrent(kOption);
            closeCurrent(kOptionGroup);
        } else if (name == "tr") {
            closeOpen(kRow, kRowEnds);
        } else if (name == "td" || name == "th") {
            closeOpen(kCell, kCellEnds);
        } else if (name == "tbody" || name == "thead" || name == "tfoot") {
            closeOpen(kSection, kTableEnds);
        } else if (name == "caption" || name == "colgroup") {
            closeOpen(kTablePart, kTableEnds);
        } else if (name == "a" || name == "nobr") {
            // A new a or nobr closes an open one of the same name: "<a>1<a>2" leaves one a open,
            // not two.
            const std::string_view same[] = {name};
            closeOpen(same, kFormattingEnds);
        } else if (name == "button") {
            closeOpen(kButton, kScopeEnds);
        } else if (name == "select") {
            closeOpen(kSelect, kSelectEnds);
        } else if (name == "rb" || name == "rtc") {
            closeOpen(kRubyBase, kRuby);
        } else if (name == "rp" || name == "rt") {
            closeOpen(kRubyText, kRuby);
        }
    }

    // Answers whether the element opened holds what follows it.
    bool startTag(const std::string& name, std::size_t end, bool selfClosing) {
        // These are never pushed; the fixed 2 in the depth below stands for html and body.
        if (name == "html" || name == "head" || name == "body" || name == "frameset") return true;
        // Void elements, and "/>" elements inside svg or math, hold nothing and take no depth. A
        // "<div/>" outside them is still pushed, because HTML ignores the slash there.
        if (isNamed(name, kVoidElements) || (selfClosing && foreign_ > 0)) return false;
        impliedEnds(name);
        // The parser drops a form start tag while a form is open, so it is neither pushed nor
        // capped.
        if (name == "form" && openCount("form") > 0) return true;  // a form inside a form is dropped
        // Beneath the html element and the body (or the head).
        std::size_t depth = 2 + open_.size() + 1;
        // Raw-text elements and plaintext are never closed at once: an end tag inserted there
        // would turn their text into markup.
        bool closeAtOnce = depth >= maxDepth_ && !isNamed(name, kRawTextElements) && name != "plaintext";
        if (closeAtOnce) {
            // Copies the input through the tag's '>', adds its end tag, and moves copied_ past the
            // tag.
            out_.append(in_, copied_, end - copied_);
            out_ += "</" + name + ">";
            copied_ = end;
            changed_ = true;
        }
        // A capped element stays on the stack until its own end tag. What follows is measured
        // beneath it and is capped too.
        push(name, closeAtOnce);
        return !closeAtOnce;
    }

    void endTag(const std::string& name, std::size_t start, std::size_t end) {
        // End tags of html, head, body and of elements not open are left in the output as they
        // are.
        if (name == "html" || name == "head" || name == "body" || openCount(name) == 0) return;
        std::size_t index = open_.size();
        while (index > 0 && open_[index - 1].name != name) --index;
        if (index == 0) return;
        bool closedAlready = open_[index - 1].closedAtOnce;
        popTo(index - 1);
        // End tags of elements that were not capped stay in the output.
        if (!closedAlready) return;
        // The parser closed it where it opened: its end tag goes (line breaks inside the tag
        // stay, so that the lines of the rest of the page keep their numbers).
        out_.append(in_, copied_, start - copied_);
        for (std::size_t p = start; p < end; ++p)
            if (in_[p] == '\n') out_ += '\n';
        copied_ = end;
        changed_ = true;
    }

    const std::string& in_;
    const std::size_t maxDepth_;
    std::vector<OpenElement> open_;
    std::unordered_map<std::string, int> counts_;
    int foreign_ = 0;  // open svg and math elements, where "/>" closes an element
    std::string out_;
    // Input before this position is already in out_, either copied or replaced.
    std::size_t copied_ = 0;
    bool changed_ = false;
};

}  // namespace

// A fresh capper per call, so no state carries over between pages.
bool capTreeDepth(const std::string& html, std::string& capped, std::size_t maxDepth) {
    return DepthCapper(html, maxDepth).run(capped);
}

}  // namespace nimbo
