#include "platform/ui/ViewDump.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>

#include "platform/foundation/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Texts in the dump are valid UTF-8 (invalid bytes read as U+FFFD) with control
// characters escaped, so every node stays on its own line.
std::string quote(const std::string& raw) {
    const std::string s = foundation::utf16::toValidUtf8(raw);
    std::string out = "\"";
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", u);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

bool needsQuotes(const std::string& v) {
    if (v.empty()) return true;
    for (char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '"' || c == '=' || c == '\\' || u < 0x20 || u >= 0x7F) return true;
    }
    return false;
}

// A text for the JSON dump: valid UTF-8 (the writer escapes the control characters).
std::string jsonText(const std::string& s) { return foundation::utf16::toValidUtf8(s); }

void textNode(const View& v, int depth, const DumpOptions& o, std::string& out) {
    if (v.isInternalSubview()) return;
    if (v.isHidden() && !o.includeHidden) return;
    out.append(depth * 2, ' ');
    out += needsQuotes(v.className()) ? quote(v.className()) : v.className();
    out += " frame=" + toString(v.frame());
    if (v.tag() != 0) out += " tag=" + std::to_string(v.tag());
    if (v.isHidden()) out += " hidden";
    if (v.alpha() != 1) out += " alpha=" + formatNumber(v.alpha());
    if (!v.isUserInteractionEnabled() && v.isKindOf("Control")) out += " interaction=off";
    if (!v.transform().isIdentity()) {
        const AffineTransform& t = v.transform();
        out += " transform=[" + formatNumber(t.a) + "," + formatNumber(t.b) + "," + formatNumber(t.c) + "," +
               formatNumber(t.d) + "," + formatNumber(t.tx) + "," + formatNumber(t.ty) + "]";
    }
    if (!v.accessibilityIdentifier().empty()) out += " id=" + quote(v.accessibilityIdentifier());
    DumpProperties props;
    v.dumpProperties(props);
    for (auto& [k, val] : props.items()) out += " " + k + "=" + (needsQuotes(val) ? quote(val) : val);
    out += "\n";
    for (auto& s : v.subviews()) textNode(*s, depth + 1, o, out);
}

template <class W>
void jsonNode(const View& v, const DumpOptions& o, W& w) {
    w.StartObject();
    w.Key("class");
    w.String(jsonText(v.className()));
    w.Key("frame");
    w.StartArray();
    Rect f = v.frame();
    for (double d : {f.origin.x, f.origin.y, f.size.width, f.size.height}) w.Double(std::stod(formatNumber(d)));
    w.EndArray();
    if (v.tag() != 0) {
        w.Key("tag");
        w.Int64(v.tag());
    }
    if (v.isHidden()) {
        w.Key("hidden");
        w.Bool(true);
    }
    if (v.alpha() != 1) {
        w.Key("alpha");
        w.Double(std::stod(formatNumber(v.alpha())));
    }
    if (!v.accessibilityIdentifier().empty()) {
        w.Key("id");
        w.String(jsonText(v.accessibilityIdentifier()));
    }
    DumpProperties props;
    v.dumpProperties(props);
    if (!props.items().empty()) {
        w.Key("props");
        w.StartObject();
        for (auto& [k, val] : props.items()) {
            std::string key = jsonText(k);
            w.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
            w.String(jsonText(val));
        }
        w.EndObject();
    }
    std::vector<const View*> subs;
    for (auto& s : v.subviews())
        if (!s->isInternalSubview() && (o.includeHidden || !s->isHidden())) subs.push_back(s.get());
    if (!subs.empty()) {
        w.Key("subviews");
        w.StartArray();
        for (auto* s : subs) jsonNode(*s, o, w);
        w.EndArray();
    }
    w.EndObject();
}

}  // namespace

std::string dumpText(const View& root, const DumpOptions& options) {
    std::string out;
    textNode(root, 0, options, out);
    return out;
}

std::string dumpJson(const View& root, const DumpOptions& options) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.SetMaxDecimalPlaces(3);
    jsonNode(root, options, w);
    return buf.GetString();
}

std::string dumpWindows(const DumpOptions& options) {
    std::string out;
    for (auto& w : Application::shared().windows()) {
        if (!options.includeWindows && w->isHidden()) continue;
        textNode(*w, 0, options, out);
    }
    return out;
}

}  // namespace ui
