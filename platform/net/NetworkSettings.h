#pragma once
// Applies the network settings: "network.reachability" ("system", "wifi", "wwan" or
// "none"), "network.permission" ("accessible", "restricted" or "unknown"),
// "network.extraCAFile" (a PEM file trusted besides the system's authorities) and the
// game-configuration service root, whose loopback host counts as reachable.
namespace net {

void applyNetworkSettings();

}  // namespace net
