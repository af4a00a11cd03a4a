/*
 * Parses server frames from the front of a receive buffer and joins fragmented messages across
 * calls. read() checks the two header bytes for protocol violations, decodes the extended length
 * and checks it against the message limit and what message_ already holds, then passes a whole
 * frame's payload to handle(). handle() puts ping, pong and close straight into the Frame. Data
 * frames are appended to message_, with messageOpcode_ tracking the message until a final frame
 * empties both.
 */
#include "platform/net/WebSocketFrameReader.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Utf16.h"

namespace net {
namespace {

enum Opcode : int { kContinuation = 0x0, kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9, kPong = 0xA };

constexpr int kNoStatusCode = 1005;
constexpr int kProtocolError = 1002;
constexpr int kInvalidPayload = 1007;
constexpr int kMessageTooBig = 1009;

bool isValidCloseCode(int code) {
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

void failure(WebSocketFrameReader::Frame& frame, int code, std::string detail) {
    frame.kind = WebSocketFrameReader::Kind::Failure;
    frame.data.clear();
    frame.code = code;
    frame.detail = std::move(detail);
}

}  // namespace

std::size_t WebSocketFrameReader::read(std::string_view bytes, Frame& frame) {
    // Resetting first means every early return of 0 without a failure leaves the kind Incomplete,
    // with empty data and code 0.
    frame = Frame();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 2) return 0;
    const bool final = (p[0] & 0x80) != 0;
    const int opcode = p[0] & 0x0F;
    // Example: 0x81 0x05 followed by five bytes is a final text frame of length 5 with a two-byte
    // header, so read returns 7.
    uint64_t length = p[1] & 0x7F;
    std::size_t header = 2;
    const bool control = (opcode & 0x8) != 0;
    // What the first two bytes show fails the connection before the rest arrives.
    std::string wrong;
    // Only the first problem found is reported; control opcodes have bit 0x8 set, so 0x3 to 0x7
    // and 0xB to 0xF are the reserved ones.
    if (p[0] & 0x70)
        wrong = "reserved bits set";
    else if (p[1] & 0x80)
        wrong = "a masked frame";
    else if (opcode > kBinary && (opcode < kClose || opcode > kPong))
        wrong = "reserved opcode " + std::to_string(opcode);
    else if (control && (!final || length > 125))
        wrong = "a fragmented or long control frame";
    if (!wrong.empty()) {
        failure(frame, kProtocolError, std::move(wrong));
        return 0;
    }
    // 126 means a 16-bit big-endian length follows, and 127 a 64-bit one; e.g. 0x7E 0x01 0x00
    // gives 256 with a four-byte header.
    if (length == 126) {
        if (size < 4) return 0;
        length = (uint64_t(p[2]) << 8) | p[3];
        header = 4;
    } else if (length == 127) {
        if (size < 10) return 0;
        length = 0;
        for (int i = 0; i < 8; ++i) length = (length << 8) | p[2 + i];
        header = 10;
    }
    // A message that would outgrow the limit fails as soon as its frame's length is known.
    if (!control && length > kMaxMessageBytes - std::min<uint64_t>(message_.size(), kMaxMessageBytes)) {
        // Control frames are exempt since they never join message_. With 10 MiB already held, a 7
        // MiB frame has only 6 MiB of room and fails with 1009; the min keeps the subtraction from
        // wrapping.
        failure(frame, kMessageTooBig, "a message past " + std::to_string(kMaxMessageBytes) + " bytes");
        return 0;
    }
    // size is at least header here; a partial payload consumes nothing, so the caller retries with
    // the same bytes plus more.
    if (size - header < length) return 0;
    const std::size_t used = header + static_cast<std::size_t>(length);
    handle(final, opcode, std::string(bytes.substr(header, static_cast<std::size_t>(length))), frame);
    return used;
}

void WebSocketFrameReader::handle(bool final, int opcode, std::string payload, Frame& frame) {
    switch (opcode) {
        case kPing:
            frame.kind = Kind::Ping;
            frame.data = std::move(payload);
            return;
        case kPong:
            frame.kind = Kind::Pong;
            frame.data = std::move(payload);
            return;
        case kClose:
            return readClose(std::move(payload), frame);
        case kContinuation:
            // A Failure from handle still returns the frame's full length from read, unlike the
            // header failures, which return 0.
            if (!messageOpcode_) return failure(frame, kProtocolError, "a continuation without a message");
            break;
        default:
            if (messageOpcode_) return failure(frame, kProtocolError, "a new message inside a message");
            messageOpcode_ = opcode;
            break;
    }
    // A Fragment carries no data; its bytes wait in message_ until the final frame.
    message_ += payload;
    if (!final) {
        frame.kind = Kind::Fragment;
        return;
    }
    const bool text = messageOpcode_ == kText;
    // The state is reset before the UTF-8 check, so a failing text message still leaves no message
    // in progress.
    frame.data = std::move(message_);
    message_.clear();
    messageOpcode_ = 0;
    if (text && !foundation::utf16::isValidUtf8(frame.data))
        return failure(frame, kInvalidPayload, "a text message that is no UTF-8");
    frame.kind = text ? Kind::Text : Kind::Binary;
}

// A close frame carries nothing, or a two-byte code and a UTF-8 reason.
void WebSocketFrameReader::readClose(std::string payload, Frame& frame) {
    int code = kNoStatusCode;
    std::string reason;
    if (payload.size() == 1) return failure(frame, kProtocolError, "a close frame of one byte");
    if (payload.size() >= 2) {
        // The code is big-endian, and a two-byte payload gives an empty reason. Codes outside
        // 1000–1003, 1007–1014 and 3000–4999 are rejected, 1005 among them.
        code = (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
        reason = payload.substr(2);
        if (!isValidCloseCode(code)) return failure(frame, kProtocolError, "close code " + std::to_string(code));
        if (!foundation::utf16::isValidUtf8(reason))
            return failure(frame, kProtocolError, "a close reason that is no UTF-8");
    }
    frame.kind = Kind::Close;
    frame.code = code;
    frame.data = std::move(reason);
}

}  // namespace net
