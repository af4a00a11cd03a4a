#pragma once
// The pieces every server stand-in shares: replies scripted per path (a standing reply,
// one-off replies used first in order, replies chosen by the value of one of the request's
// fields, or a handler that sees the request), with knobs for the HTTP status, a delay,
// bytes that are no reply and a connection closed in the middle of the answer; and the
// record of every request served, which tests read.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/devserver/DevServer.h"

namespace devserver {

struct ScriptedReply {
    std::string json;             // the reply's JSON text (web pages: the page)
    int status = 200;
    int delayMs = 0;              // waits before answering
    bool garbage = false;         // bytes that decode to nothing instead of the reply
    bool closeConnection = false; // the headers, then the connection closes
    std::string contentType;      // empty: the stand-in's own choice for the path
};

// A request as a stand-in saw it.
struct RecordedRequest {
    std::string path;  // relative to the stand-in's prefix
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    // The request's keys and values in order, as the stand-in decoded them.
    std::vector<std::pair<std::string, std::string>> fields;
    std::string body;  // as received

    // The record of a request as it came: the path it names (below the stand-in's prefix),
    // its method, headers, body and its query or form fields.
    static RecordedRequest of(const Request& request, std::string path);

    std::string header(const std::string& name) const;  // names match case-insensitively
    std::string field(const std::string& name) const;
    bool hasField(const std::string& name) const;
};

// The reply's text with "{base}" replaced by the server's own address ("http://127.0.0.1:N"):
// a data set names the server's pictures and pages before its port is known.
std::string withServerAddress(std::string text, const std::string& baseUrl);

// Answers the response with the reply: waits out its delay, sets its status and closing,
// and its body (`body`, in `contentType` unless the reply names one) or the garbage. The
// body is shared, not copied: a reply of a long list is sent from the script's own text.
void applyScriptedReply(const ScriptedReply& reply, std::shared_ptr<const std::string> body, std::string contentType,
                        Response& response);

// The script and the record of one stand-in; Record is its RecordedRequest type.
template <class Record>
class ReplyScript {
public:
    using Handler = std::function<ScriptedReply(const Record&)>;
    // The script keeps each reply once and hands out the same one to every request it
    // answers: a reply of a long list is not copied per request.
    using Shared = std::shared_ptr<const ScriptedReply>;

    void setReply(const std::string& path, ScriptedReply reply) {
        auto shared = std::make_shared<const ScriptedReply>(std::move(reply));
        std::lock_guard<std::mutex> lock(mutex_);
        handlers_.erase(path);
        standing_[path] = std::move(shared);
    }
    void queueReply(const std::string& path, ScriptedReply reply) {
        auto shared = std::make_shared<const ScriptedReply>(std::move(reply));
        std::lock_guard<std::mutex> lock(mutex_);
        queued_[path].push_back(std::move(shared));
    }
    void setHandler(const std::string& path, Handler handler) {
        std::lock_guard<std::mutex> lock(mutex_);
        standing_.erase(path);
        handlers_[path] = std::move(handler);
    }
    // A standing reply for the path's requests whose field (query or form) has the value;
    // it goes before the path's handler or standing reply, which answer the other values.
    void setReplyWhen(const std::string& path, const std::string& field, const std::string& value,
                      ScriptedReply reply) {
        auto shared = std::make_shared<const ScriptedReply>(std::move(reply));
        std::lock_guard<std::mutex> lock(mutex_);
        auto& choices = chosen_[path];
        for (auto& choice : choices)
            if (choice.field == field && choice.value == value) {
                choice.reply = std::move(shared);
                return;
            }
        choices.push_back({field, value, std::move(shared)});
    }
    // Forgets every script and record.
    void reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        standing_.clear();
        queued_.clear();
        handlers_.clear();
        chosen_.clear();
        records_.clear();
    }

    // The script's reply for a request, or null when its path has no script.
    Shared replyFor(const Record& request) { return reply(request, true); }
    // The reply replyFor would give, leaving a one-off reply in its place (the stand-in
    // reads its own data without answering a request).
    Shared peekReplyFor(const Record& request) { return reply(request, false); }

    void record(const Record& request) {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(request);
    }
    std::vector<Record> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return records_;
    }
    std::vector<Record> requests(const std::string& path) const {
        std::vector<Record> out;
        for (auto& r : requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    std::optional<Record> lastRequest(const std::string& path) const {
        auto all = requests(path);
        if (all.empty()) return std::nullopt;
        return all.back();
    }
    int count(const std::string& path) const { return static_cast<int>(requests(path).size()); }

private:
    Shared reply(const Record& request, bool use) {
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (auto q = queued_.find(request.path); q != queued_.end() && !q->second.empty()) {
                Shared r = q->second.front();
                if (use) q->second.pop_front();
                return r;
            }
            if (auto c = chosen_.find(request.path); c != chosen_.end())
                for (const auto& choice : c->second)
                    if (request.hasField(choice.field) && request.field(choice.field) == choice.value)
                        return choice.reply;
            if (auto h = handlers_.find(request.path); h != handlers_.end()) handler = h->second;
            else if (auto s = standing_.find(request.path); s != standing_.end()) return s->second;
        }
        if (handler) return std::make_shared<const ScriptedReply>(handler(request));
        return nullptr;
    }

    struct Choice {
        std::string field;
        std::string value;
        Shared reply;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Shared> standing_;
    std::map<std::string, std::deque<Shared>> queued_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, std::vector<Choice>> chosen_;
    std::vector<Record> records_;
};

}  // namespace devserver
