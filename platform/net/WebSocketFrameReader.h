#pragma once
// Reads the frames a WebSocket server sends, one at a time, from the start of the bytes
// received so far, and joins the frames of a message. It only parses: what a frame asks of
// the connection (answer a ping, close, fail) is the caller's to do.
//
// A server's frame is unmasked, has no reserved bit set and no reserved opcode; a control
// frame (close, ping, pong) is final and carries at most 125 bytes; a continuation follows
// a message's first frame and a new message waits until the last one ended; a message (all
// of its frames) holds at most kMaxMessageBytes; a text message is UTF-8; a close frame
// carries nothing, or a code a peer may send and a UTF-8 reason. Anything else is a
// Failure with the close code that tells the server why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

class WebSocketFrameReader {
public:
    enum class Kind {
        Incomplete,  // the frame has not arrived whole yet: read again with more bytes
        Fragment,    // a part of a message whose later frames are still to come
        Text,        // a whole text message
        Binary,      // a whole binary message
        Ping,        // to answer with a pong of the same payload
        Pong,
        Close,       // the server's close frame
        Failure,     // the server broke the protocol
    };

    struct Frame {
        Kind kind = Kind::Incomplete;
        // The message, the ping's or pong's payload, or the close reason.
        std::string data;
        // Close: the server's code (1005 when its frame had none). Failure: the code to
        // close with: 1002 (protocol error), 1007 (text that is no UTF-8) or 1009 (a
        // message too big).
        int code = 0;
        // Failure: what was wrong, for the log.
        std::string detail;
    };

    static constexpr uint64_t kMaxMessageBytes = 16 * 1024 * 1024;

    // Reads the frame at the start of `bytes` into `frame`; returns the bytes it took (0
    // while it is Incomplete, and on a Failure met before the frame arrived whole). After a
    // Close or a Failure the connection is over: nothing more is read.
    std::size_t read(std::string_view bytes, Frame& frame);

private:
    void handle(bool final, int opcode, std::string payload, Frame& frame);
    void readClose(std::string payload, Frame& frame);

    int messageOpcode_ = 0;  // text or binary while a message's frames arrive, else 0
    std::string message_;
};

}  // namespace net
