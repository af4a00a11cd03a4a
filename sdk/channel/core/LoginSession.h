#pragma once
// The channel login that the SDK's requests belong to. A logout ends it: the replies of
// requests sent before come to a login that is gone, and both transports drop them (no
// block runs), so a late reply changes no screen, starts no timer and locks nothing.
namespace channel::LoginSession {

// The number of the login now under way (a new one begins at each logout).
unsigned long current();
// Ends the login under way; requests sent from now on belong to the next.
void end();

}  // namespace channel::LoginSession
