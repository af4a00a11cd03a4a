#pragma once
// How long a test waits, on the real clock, for a state its program reaches by itself: a
// reply of a local server, the work of another thread or process. A far bound: the wait ends
// as soon as the state is there, so only a machine whose cores are busy many times over comes
// near it, and a test that fails on it waited for something that never came.
namespace testsupport {

constexpr double kPatienceSeconds = 60;

}  // namespace testsupport
