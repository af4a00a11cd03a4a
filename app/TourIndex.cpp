/*
 * Builds an HTML index of a tour of screens shot in portrait and landscape. Each orientation's
 * folder holds tab-separated reports (report.txt, then report-NAME.txt) that are read into one
 * Run: its shots by name with their findings and places in points, the screen size, failures,
 * stale known faults and a result. writeTourIndex merges the shot names of both runs in first-shot
 * order. It then writes a summary table, notes, a table of contents and a section per screen with
 * one figure per orientation. It reports an error only when neither folder yields a readable
 * report or the page cannot be written.
 */
#include "app/TourIndex.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PercentEncoding.h"

namespace app {
namespace {

// Portrait comes first, so it sets the order of table rows, of figures in a section, of the merged
// names, and whose title a screen takes.
const char* const kOrientations[] = {"portrait", "landscape"};

// `known` holds when the report marks the finding as one on the list of known faults; any other
// mark counts it as new.
struct Finding {
    bool known = false;
    std::string text;
    // Where it lies on the screen, in points; empty for the screen as a whole.
    double x = 0, y = 0, width = 0, height = 0;
};

struct Shot {
    std::string title;
    std::vector<Finding> findings;
};

// `present` turns true once any report of the folder has been opened, even an empty one.
struct Run {
    bool present = false;
    double screenWidth = 0, screenHeight = 0;  // points
    std::string result;
    std::vector<std::string> order;  // shot names in the order shot
    std::map<std::string, Shot> shots;
    std::vector<std::string> failures;
    std::vector<std::string> stale;
};

// Splits on every tab and keeps empty fields, so "a\t\tb" gives {"a", "", "b"} and an empty line
// gives {""}; callers may always read f[0].
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        std::size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return out;
        at = tab + 1;
    }
}

// Adds one run's report to the orientation's: its shots, findings, failures and stale
// faults; the orientation fails when any of its runs failed.
void readReport(std::istream& in, Run& run) {
    run.present = true;
    std::string line;
    while (std::getline(in, line)) {
        // Reports with CRLF endings would otherwise leave '\r' on the last field, spoiling
        // compares such as "known" or "failed".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto f = fields(line);
        const std::string& kind = f[0];
        if (kind == "shot" && f.size() >= 3) {
            // `order` gains a name only on its first shot line; a repeated shot line only replaces
            // the title and keeps the findings gathered so far.
            if (!run.shots.count(f[1])) run.order.push_back(f[1]);
            run.shots[f[1]].title = f[2];
        } else if (kind == "screen" && f.size() >= 3) {
            run.screenWidth = std::atof(f[1].c_str());
            run.screenHeight = std::atof(f[2].c_str());
        } else if (kind == "finding" && f.size() >= 4) {
            Finding finding{f[2] == "known", f[3]};
            if (f.size() >= 5)
                std::sscanf(f[4].c_str(), "%lf,%lf,%lf,%lf", &finding.x, &finding.y, &finding.width, &finding.height);
            run.shots[f[1]].findings.push_back(finding);
        } else if (kind == "failed" && f.size() >= 2) {
            run.failures.push_back(f[1]);
        } else if (kind == "stale" && f.size() >= 2) {
            run.stale.push_back(f[1]);
        } else if (kind == "result" && f.size() >= 2 && run.result != "failed") {
            run.result = f[1];
        }
    }
}

// The reports of an orientation's runs: report.txt, then report-NAME.txt in name order.
std::vector<std::filesystem::path> reportsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> more;
    // The error_code overload makes a missing folder yield no entries instead of throwing.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("report-", 0) == 0 && entry.path().extension() == ".txt") more.push_back(entry.path());
    }
    // Sorting the paths puts the extra reports in name order; report.txt is put first afterwards
    // even when absent, and readRun skips any report it cannot open.
    std::sort(more.begin(), more.end());
    more.insert(more.begin(), folder / "report.txt");
    return more;
}

Run readRun(const std::filesystem::path& folder) {
    Run run;
    for (const auto& report : reportsIn(folder)) {
        std::ifstream in(report, std::ios::binary);
        if (in) readReport(in, run);
    }
    return run;
}

// Escapes text for element content and for the double-quoted attributes this page always uses.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A file name of the tour as a relative link (names are the scenario's own: letters,
// digits, '-' and '_'; anything else is percent-encoded).
std::string link(const std::string& orientation, const std::string& file) {
    // '.' is kept as well, so an extension such as ".png" stays as written.
    return orientation + "/" + foundation::percentEncodeKeeping(file, [](unsigned char c) {
               return std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.';
           });
}

// A .box is placed absolutely inside the relatively placed .shot link, so its percentage place is
// a share of the picture as shown. Portrait pictures get a fixed height of 560px, landscape ones a
// fixed width of 560px.
const char* const kStyle = R"(
body{font:14px/1.4 sans-serif;margin:16px;background:#f4f5f7;color:#222}
h1{font-size:22px;margin:0 0 8px}
.summary td,.summary th{padding:2px 12px 2px 0;text-align:left}
.toc{columns:4;margin:12px 0 20px;padding:0;list-style:none}
.toc li{break-inside:avoid}
.ok{color:#2a7d2a}.new{color:#c0252b;font-weight:bold}.known{color:#b46a00}.missing{color:#888}
section{background:#fff;border-radius:6px;padding:10px 14px;margin:0 0 16px;box-shadow:0 1px 2px #0002}
section h2{font-size:17px;margin:0 0 8px}
section h2 small{font-weight:normal;color:#666;margin-left:8px}
.pair{display:flex;gap:18px;align-items:flex-start;flex-wrap:wrap}
figure{margin:0}
figure img{border:1px solid #ccc;display:block}
.shot{position:relative;display:inline-block}
.box{position:absolute;border:2px solid #c0252b;box-sizing:border-box;background:#c0252b18}
.box.known{border-color:#e08a00;background:#e08a0018}
.box b{position:absolute;left:-2px;top:-15px;background:#c0252b;color:#fff;font:bold 11px/14px sans-serif;padding:0 3px}
.box.known b{background:#e08a00}
figure.portrait img{height:560px}
figure.landscape img{width:560px}
figcaption{max-width:560px;font-size:13px}
figcaption ol{margin:4px 0;padding-left:22px}
)";

void appendFigure(std::ostringstream& html, const std::string& orientation, const std::string& name,
                  const Run& run) {
    auto shot = run.shots.find(name);
    html << "<figure class=\"" << orientation << "\">";
    // An orientation that never shot this screen still gets a figure, so the two columns of a
    // section stay paired.
    if (shot == run.shots.end()) {
        html << "<figcaption class=\"missing\">" << orientation << ": not shot</figcaption></figure>\n";
        return;
    }
    const std::string png = link(orientation, name + ".png");
    // Each finding with a place is a numbered box over the picture, at the share of the
    // screen it takes.
    html << "<a class=\"shot\" href=\"" << png << "\"><img src=\"" << png << "\" alt=\"" << escape(name) << " in "
         << orientation << "\">";
    const std::vector<Finding>& findings = shot->second.findings;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // Findings with no place, or a run whose screen size was never reported, get no box; this
        // also keeps the divisions below from dividing by zero.
        if (f.width <= 0 || f.height <= 0 || run.screenWidth <= 0 || run.screenHeight <= 0) continue;
        char style[160];
        // Example: a screen of 390 by 844 points and a finding at 39,84.4 sized 195 by 42.2 gives
        // left 10%, top 10%, width 50%, height 5%.
        std::snprintf(style, sizeof style, "left:%.2f%%;top:%.2f%%;width:%.2f%%;height:%.2f%%",
                      100 * f.x / run.screenWidth, 100 * f.y / run.screenHeight, 100 * f.width / run.screenWidth,
                      100 * f.height / run.screenHeight);
        // The box number is the finding's index plus one, the same number its item has in the list
        // below, even when earlier findings were skipped.
        html << "<span class=\"box" << (f.known ? " known" : "") << "\" style=\"" << style << "\" title=\""
             << escape(f.text) << "\"><b>" << i + 1 << "</b></span>";
    }
    html << "</a><figcaption>" << orientation << " · <a href=\"" << link(orientation, name + ".txt")
         << "\">view tree</a>";
    if (findings.empty()) {
        html << " · <span class=\"ok\">no layout finding</span>";
    } else {
        html << "<ol>";
        for (const Finding& f : findings)
            html << "<li class=\"" << (f.known ? "known" : "new") << "\">" << (f.known ? "known fault: " : "")
                 << escape(f.text) << "</li>";
        html << "</ol>";
    }
    html << "</figcaption></figure>\n";
}

}  // namespace

bool writeTourIndex(const std::string& folder, std::string& error) {
    std::map<std::string, Run> runs;
    std::vector<std::string> names;  // every screen, in the order first shot
    // Portrait's names come first in their shot order, then landscape's names that portrait did
    // not shoot.
    for (const char* orientation : kOrientations) {
        Run run = readRun(std::filesystem::path(folder) / orientation);
        for (const auto& name : run.order)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        runs[orientation] = std::move(run);
    }
    // Reached only when neither folder had any report that could be opened; one missing
    // orientation still gives a page.
    if (!runs["portrait"].present && !runs["landscape"].present) {
        error = "no report.txt in " + folder + "/portrait or " + folder + "/landscape";
        return false;
    }

    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>SDK tour</title><style>" << kStyle
         << "</style></head><body>\n<h1>SDK tour: " << names.size() << " screens</h1>\n";
    html << "<table class=\"summary\"><tr><th></th><th>run</th><th>screens</th><th>new faults</th>"
            "<th>known faults</th></tr>\n";
    for (const char* orientation : kOrientations) {
        const Run& run = runs[orientation];
        std::size_t fresh = 0, known = 0;
        // Counts over every shot of the run, in any order, for the new and known columns.
        for (const auto& [name, shot] : run.shots)
            for (const Finding& f : shot.findings) (f.known ? known : fresh) += 1;
        // A run with no report shows "not run"; only the result "passed" is green, and any other
        // result, an empty one too, shows as a fault.
        html << "<tr><th>" << orientation << "</th><td class=\""
             << (!run.present ? "missing" : run.result == "passed" ? "ok" : "new") << "\">"
             << (run.present ? escape(run.result) : "not run") << "</td><td>" << run.order.size() << "</td><td"
             << (fresh ? " class=\"new\"" : "") << ">" << fresh << "</td><td>" << known << "</td></tr>\n";
    }
    html << "</table>\n";
    // Failures and stale known faults are listed per orientation under the summary, portrait's
    // first.
    for (const char* orientation : kOrientations) {
        const Run& run = runs[orientation];
        for (const auto& failure : run.failures)
            html << "<p class=\"new\">" << orientation << ": " << escape(failure) << "</p>\n";
        for (const auto& stale : run.stale)
            html << "<p class=\"known\">no longer seen, take it off the list of known faults: " << escape(stale)
                 << "</p>\n";
    }

    html << "<ul class=\"toc\">\n";
    for (const auto& name : names) {
        // A screen's counts in the table of contents add up its findings in both orientations; a
        // tick shows only when neither has any.
        std::size_t fresh = 0, known = 0;
        for (const char* orientation : kOrientations) {
            auto shot = runs[orientation].shots.find(name);
            if (shot == runs[orientation].shots.end()) continue;
            for (const Finding& f : shot->second.findings) (f.known ? known : fresh) += 1;
        }
        html << "<li><a href=\"#" << escape(name) << "\">" << escape(name) << "</a> ";
        if (fresh) html << "<span class=\"new\">" << fresh << " new</span> ";
        if (known) html << "<span class=\"known\">" << known << " known</span>";
        if (!fresh && !known) html << "<span class=\"ok\">✓</span>";
        html << "</li>\n";
    }
    html << "</ul>\n";

    for (const auto& name : names) {
        std::string title;
        // The title is the first non-empty one found, portrait's before landscape's.
        for (const char* orientation : kOrientations)
            if (auto shot = runs[orientation].shots.find(name); shot != runs[orientation].shots.end() && title.empty())
                title = shot->second.title;
        html << "<section id=\"" << escape(name) << "\"><h2>" << escape(name) << "<small>" << escape(title)
             << "</small></h2><div class=\"pair\">\n";
        for (const char* orientation : kOrientations) appendFigure(html, orientation, name, runs[orientation]);
        html << "</div></section>\n";
    }
    html << "</body></html>\n";

    const std::string path = (std::filesystem::path(folder) / "index.html").string();
    // The page is written only once it is fully built; on failure `error` names the path.
    if (!foundation::writeFileAtomically(path, html.str())) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace app
