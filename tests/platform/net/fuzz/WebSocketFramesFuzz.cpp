// Fuzzes the WebSocket frame reader: the input is what a server sends after the handshake.
// It is read once as one buffer, and once as a connection delivers it, a byte at a time
// into a buffer of exactly the bytes not yet taken (so that a read past them is caught);
// both readings must hear the same frames. Every frame heard must be one a page may be
// given: messages within the limit, text that is UTF-8, close codes a peer may send.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Utf16.h"
#include "platform/net/WebSocketFrameReader.h"

namespace {

using Reader = net::WebSocketFrameReader;

bool ends(Reader::Kind kind) { return kind == Reader::Kind::Close || kind == Reader::Kind::Failure; }

void check(const Reader::Frame& frame) {
    switch (frame.kind) {
        case Reader::Kind::Text:
            if (!foundation::utf16::isValidUtf8(frame.data)) __builtin_trap();
            [[fallthrough]];
        case Reader::Kind::Binary:
            if (frame.data.size() > Reader::kMaxMessageBytes) __builtin_trap();
            break;
        case Reader::Kind::Ping:
        case Reader::Kind::Pong:
            if (frame.data.size() > 125) __builtin_trap();
            break;
        case Reader::Kind::Close:
            if (frame.data.size() > 123 || !foundation::utf16::isValidUtf8(frame.data)) __builtin_trap();
            // 1005 stands for a frame without a code; the others are those a peer may send.
            if (frame.code != 1005 && !(frame.code >= 1000 && frame.code <= 1003) &&
                !(frame.code >= 1007 && frame.code <= 1014) && !(frame.code >= 3000 && frame.code <= 4999))
                __builtin_trap();
            break;
        case Reader::Kind::Failure:
            if (frame.code != 1002 && frame.code != 1007 && frame.code != 1009) __builtin_trap();
            break;
        default:
            break;
    }
}

bool same(const Reader::Frame& a, const Reader::Frame& b) {
    return a.kind == b.kind && a.data == b.data && a.code == b.code && a.detail == b.detail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // All at once.
    Reader whole;
    std::vector<Reader::Frame> heard;
    std::size_t at = 0;
    for (;;) {
        Reader::Frame frame;
        std::size_t used = whole.read(input.substr(at), frame);
        if (frame.kind == Reader::Kind::Incomplete) {
            if (used != 0) __builtin_trap();
            break;
        }
        if (used > size - at) __builtin_trap();
        check(frame);
        at += used;
        heard.push_back(std::move(frame));
        if (ends(heard.back().kind)) break;
    }

    // A byte at a time.
    Reader pieces;
    std::string pending;
    std::size_t next = 0;
    for (std::size_t arrived = 1; arrived <= size; ++arrived) {
        pending += input[arrived - 1];
        bool over = false;
        for (;;) {
            std::unique_ptr<char[]> exact(new char[pending.size()]);
            std::memcpy(exact.get(), pending.data(), pending.size());
            Reader::Frame frame;
            std::size_t used = pieces.read(std::string_view(exact.get(), pending.size()), frame);
            if (frame.kind == Reader::Kind::Incomplete) break;
            if (next >= heard.size() || !same(frame, heard[next])) __builtin_trap();
            ++next;
            pending.erase(0, used);
            if (ends(frame.kind)) {
                over = true;
                break;
            }
        }
        if (over) break;
    }
    if (next != heard.size()) __builtin_trap();
    return 0;
}
