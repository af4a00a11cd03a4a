#include "sdk/channel/core/LoginSession.h"

#include <atomic>

namespace channel::LoginSession {
namespace {

std::atomic<unsigned long> session{0};

}  // namespace

unsigned long current() { return session.load(); }

void end() { ++session; }

}  // namespace channel::LoginSession
