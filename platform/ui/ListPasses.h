#pragma once
// The passes of a list (a table or a collection) over its rows: measuring them and placing
// the ones that show. The data source and the delegate may change the list from any call
// they get during a pass: a reload they ask for waits until the pass is over and runs then,
// and a list whose data source changes it on every pass gives up after kMaxRounds passes.

namespace ui {

class ListPasses {
public:
    static constexpr int kMaxRounds = 16;

    // A reload asked for during a pass, to run when it is over.
    bool reloadPending() const { return reloadPending_; }
    // Notes a reload asked for during a pass; whether it was one (the reload then waits).
    bool deferReload() {
        if (busy()) reloadPending_ = true;
        return busy();
    }
    // Takes the waiting reload for running; whether there was one.
    bool takeReload() {
        const bool pending = reloadPending_;
        reloadPending_ = false;
        return pending;
    }

    // Measures the list (pass()) while stale() holds or a reload waits, unless a pass is
    // under way: the geometry the rows read then stays as it is. False when it still did
    // after kMaxRounds measures: the waiting reload is then dropped and the list keeps what it
    // measured last.
    template <class Stale, class Pass>
    bool measure(Stale stale, Pass pass) {
        if (busy()) return true;
        for (int round = 0; stale() || reloadPending_; ++round) {
            if (round == kMaxRounds) {
                reloadPending_ = false;
                return false;
            }
            measuring_ = true;
            pass();
            measuring_ = false;
        }
        return true;
    }

    // Measures (ensure()) and places the rows (pass(), true when it must run again, the list
    // having changed during it), unless a pass is under way. False when the last of
    // kMaxRounds passes still asked for another.
    template <class Ensure, class Pass>
    bool place(Ensure ensure, Pass pass) {
        if (busy()) return true;
        for (int round = 0; round < kMaxRounds; ++round) {
            ensure();
            placing_ = true;
            const bool again = pass();
            placing_ = false;
            if (!again) return true;
        }
        return false;
    }

private:
    bool busy() const { return measuring_ || placing_; }

    bool measuring_ = false;
    bool placing_ = false;
    bool reloadPending_ = false;
};

}  // namespace ui
