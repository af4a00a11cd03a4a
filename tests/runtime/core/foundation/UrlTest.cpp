/*
 * Checks the engine's Url class and the path helpers against tables of inputs and expected
 * results. Each Url case is parsed, or resolved against a base, and then read back through its
 * part accessors and toString. The printed form drops the fragment and always puts a '/' after the
 * host. Absent parts come back as null and are compared through orNone, so a missing part and an
 * empty one stay distinct. The path helper tables cover prefix tests, http(s) detection,
 * splitting, and dividing a path into directory, file name and extension.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/foundation/PathUtils.h"
#include "runtime/core/foundation/Url.h"

namespace {

using nimbo::Url;

std::string orNone(const char* s) { return s ? std::string(s) : std::string("<none>"); }

TEST(UrlTest, ParseTable) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        const char* path;
        const char* query;
        const char* fragment;
        const char* printed;
    };
    // Marker for a part the parse must leave null; it matches what orNone returns.
    const char* N = "<none>";
    // Per these rows, the scheme and host are lowercased but the user name keeps its case. The
    // path loses its leading '/' and its "." and ".." segments, while the query keeps them.
    // Leading whitespace is trimmed, but a trailing space stays in the path. A text with no "//",
    // such as "mailto:someone", still puts what follows the colon in the host.
    const Case cases[] = {
        {"HTTP://User@Host.EXAMPLE:8080/Dir/Page?Q=1#Frag", "http", "User@host.example:8080", "Dir/Page", "Q=1", "Frag",
         "http://User@host.example:8080/Dir/Page?Q=1"},
        {"mailto:someone", "mailto", "someone", N, N, N, "mailto://someone/"},
        {"http://h", "http", "h", N, N, N, "http://h/"},
        {"http://h/", "http", "h", "", N, N, "http://h/"},
        {"http://h?a/b#c?d", "http", "h", N, "a/b", "c?d", "http://h/?a/b"},
        {"http://h/a/./b/../c/.", "http", "h", "a/c/", N, N, "http://h/a/c/"},
        {"http://h/../../x", "http", "h", "x", N, N, "http://h/x"},
        {"http://h/x/y/..", "http", "h", "x/", N, N, "http://h/x/"},
        {"http://h/a/..", "http", "h", "", N, N, "http://h/"},
        {"http://h/.x/.../a//b", "http", "h", ".x/.../a//b", N, N, "http://h/.x/.../a//b"},
        {"http://h/p?x/../y", "http", "h", "p", "x/../y", N, "http://h/p?x/../y"},
        {" \t\r\nhttp://h/p ", "http", "h", "p ", N, N, "http://h/p "},
        {"data:image/png;base64,AAAA", "data", "image", "png;base64,AAAA", N, N, "data://image/png;base64,AAAA"},
        {"svn+ssh://h/r", "svn+ssh", "h", "r", N, N, "svn+ssh://h/r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Url url(c.text);
        // Every row is an absolute URL, so each must parse as valid before its parts are compared.
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(orNone(url.scheme()), c.scheme);
        EXPECT_EQ(orNone(url.host()), c.host);
        EXPECT_EQ(orNone(url.path()), c.path);
        EXPECT_EQ(orNone(url.query()), c.query);
        EXPECT_EQ(orNone(url.fragment()), c.fragment);
        EXPECT_EQ(url.toString(), c.printed);
    }
}

TEST(UrlTest, TextsThatAreNotAbsoluteUrls) {
    // Rejected texts: no scheme, a ':' after a '/', a scheme that starts with a digit or is empty,
    // a space in the scheme, and an '_', which the accepted "svn+ssh" row shows is outside the
    // allowed scheme characters.
    for (const char* text : {"", "relative/path.png", "a/b:c", "1x:y", ":nothing", "ht tp://x", "a_b://x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Url(text).isValid());
        // An invalid Url exposes no scheme at all, not an empty one.
        EXPECT_EQ(Url(text).scheme(), nullptr);
    }
    EXPECT_FALSE(Url().isValid());
}

TEST(UrlTest, CopiesKeepTheirParts) {
    Url original("http://h/a?b#c");
    // The copy must own its parts: reassigning the original afterwards leaves the copy's printed
    // form and fragment unchanged.
    Url copy = original;
    original.assign("ftp://other/x");
    EXPECT_EQ(copy.toString(), "http://h/a?b");
    EXPECT_EQ(orNone(copy.fragment()), "c");
    EXPECT_EQ(original.toString(), "ftp://other/x");

    // Removing the only path component "a" leaves no path at all (null). In "a/b/c" only "c" goes,
    // and the trailing '/' stays.
    copy.removeLastPathComponent();
    EXPECT_EQ(orNone(copy.path()), "<none>");
    Url nested("http://h/a/b/c");
    nested.removeLastPathComponent();
    EXPECT_EQ(orNone(nested.path()), "a/b/");
}

// The reference resolution examples of RFC 3986 section 5.4. The engine prints every URL
// with a '/' after the host and without the fragment, and reads "g:h" as scheme g with
// host h.
TEST(UrlTest, ResolvesReferencesAgainstABase) {
    // The base has a path, a parameter and a query, so each row exercises merging, dot removal or
    // query replacement.
    const char* base = "http://a/b/c/d;p?q";
    const std::pair<const char*, const char*> cases[] = {
        // normal examples
        {"g:h", "g://h/"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g/"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q"},
        {"g#s", "http://a/b/c/g"},
        {"g?y#s", "http://a/b/c/g?y"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // abnormal examples
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g"},
        {"g#s/../x", "http://a/b/c/g"},
        {"http:g", "http://g/"},
        // the engine's own cases
        {"  img/a.png", "http://a/b/c/img/a.png"},
        {"data:image/png;base64,AA==", "data://image/png;base64,AA=="},
        {"HTTPS://CDN.Example/X.js", "https://cdn.example/X.js"},
    };
    for (const auto& [reference, expected] : cases) {
        SCOPED_TRACE(reference);
        // A fragment in the reference is parsed but never printed, so "#s" prints the base
        // unchanged.
        Url url(base, reference);
        EXPECT_EQ(url.toString(), expected);
    }
}

TEST(UrlTest, ResolvingAgainstBasesWithoutPathsOrSchemes) {
    // A base with no path still gets a '/' before the relative path.
    EXPECT_EQ(Url("http://host", "a.js").toString(), "http://host/a.js");
    EXPECT_EQ(Url("http://host/page", "?v=2").toString(), "http://host/page?v=2");
    EXPECT_EQ(Url("http://host/x/y", "../../a").toString(), "http://host/a");
    // An invalid base leaves a relative reference unresolvable.
    EXPECT_FALSE(Url("not a url", "a.js").isValid());
    EXPECT_FALSE(Url(nullptr, nullptr).isValid());
    // With a null base, an absolute reference stands alone.
    EXPECT_EQ(Url(nullptr, "http://h/p").toString(), "http://h/p");
}

TEST(PathUtilsTest, PrefixesAndHttpUrls) {
    // startsWith compares bytes as they are: case matters, and the empty prefix matches.
    EXPECT_TRUE(nimbo::startsWith("abc", "ab"));
    EXPECT_TRUE(nimbo::startsWith("abc", ""));
    EXPECT_FALSE(nimbo::startsWith("ab", "abc"));
    EXPECT_FALSE(nimbo::startsWith("Abc", "ab"));

    const std::pair<const char*, bool> urls[] = {
        {"http://x", true},   {"https://x", true},  {"HTTP://x", true}, {"HtTpS://x", true},
        {" http://x", false}, {"http:/x", false},   {"ftp://x", false}, {"http", false},
        {"https:", false},    {"httpx://x", false},
    };
    for (const auto& [text, expected] : urls) EXPECT_EQ(nimbo::isHttpUrl(text), expected) << text;
}

TEST(PathUtilsTest, SplittingAndPathParts) {
    using V = std::vector<std::string>;
    // splitString keeps empty fields, so n separators give n+1 pieces, and the empty string is one
    // empty piece.
    EXPECT_EQ(nimbo::splitString("a,,b", ','), (V{"a", "", "b"}));
    EXPECT_EQ(nimbo::splitString("", ','), (V{""}));
    EXPECT_EQ(nimbo::splitString(",", ','), (V{"", ""}));
    EXPECT_EQ(nimbo::splitString("abc", ','), (V{"abc"}));

    struct Case {
        const char* path;
        const char* extension;
        const char* fileName;
        const char* directory;
    };
    const Case cases[] = {
        {"dir.old/file", "", "file", "dir.old/"},
        {"a/file.tar.gz", ".gz", "file.tar.gz", "a/"},
        {"a/name.", ".", "name.", "a/"},
        {"file.txt", ".txt", "", ""},
        {"/abs/dir/", "", "", "/abs/dir/"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        // findFileExtension returns an offset, so substr from it gives the extension with its dot.
        // A dot only in a folder name, or a trailing '/', gives "", meaning the offset equals the
        // length. directoryOf keeps the trailing '/', and per the table a path without '/' has an
        // empty file name and directory.
        EXPECT_EQ(path.substr(nimbo::findFileExtension(path)), c.extension);
        EXPECT_EQ(nimbo::fileNameOf(path), c.fileName);
        EXPECT_EQ(nimbo::directoryOf(path), c.directory);
    }
}

}  // namespace
