#pragma once
// ScenarioRunner: plays a scripted session on the running app headless, as a player would,
// on the manual clock: it waits for texts on screen or in the log, taps views and points,
// types into fields, and writes screenshots (the presented frame as a PNG beside the
// view tree's dump). scripts/demo and the end-to-end tests drive the whole app with it.
//
// A scenario is a text file, one step a line; blank lines and lines starting with '#' are
// skipped. Steps with two arguments split them at the first " | ".
//   wait TEXT              until a visible view shows TEXT
//   wait-gone TEXT         until no visible view shows TEXT
//   wait-log TEXT          until a log line (the app's or the game's) holds TEXT
//   tap TEXT               taps the first visible view showing TEXT (fails when it lies
//                          off the screen)
//   tap-at X,Y             taps the screen point (points)
//   tap-near TEXT | DX,DY  taps at the offset from the centre of the view showing TEXT
//                          (either may be a share of the view's side: "0,-30%")
//   type TEXT | VALUE      types VALUE into the field showing TEXT (its placeholder)
//   swipe TEXT | DIRECTION swipes the view showing TEXT left, right, up or down (a list
//                          scrolls on to what it hides); "up 150" drags it 150 points
//                          and rests before letting go (a list stops there). The finger
//                          starts in the middle of what shows of the view (the docked
//                          floating button, half beyond the screen's edge, is dragged by
//                          its visible half); it fails when nothing of the view shows (a
//                          list's row scrolled out of the list)
//   advance SECONDS        moves the clock on, frame by frame
//   skip SECONDS           moves the clock on without drawing (a long wait with nothing
//                          to watch: timers fire in their order, animations end);
//                          advance and skip move it on by a day at most
//   background             the app goes to the background (the player switches away)
//   foreground             and comes back
//   open-url URL           another app opens the app with URL (a payment app returning)
//   payment-app RESULT     the payment app ends the payment the app last handed it (an
//                          order opened by URL, or a "weixin://" address: WeChat stands
//                          beside the app, and its address's query names what an order
//                          string names) with RESULT ("9000" paid, "6001"
//                          cancelled): when paid, the payment company first tells the
//                          server the order names (its notify_url) of the order and the
//                          amount paid (its out_trade_no and total_amount), signed with
//                          the key of the setting paymentApp.noticeKey, and waits for
//                          its "success"; then the app goes to the background and is
//                          opened again with the result (WeChat only brings it back)
//   shot NAME | TITLE      once the screen's data and pictures have come (no request
//                          and no picture load under way; it fails when they never come),
//                          the web views on screen have shown their pages, loaded and
//                          drawn as laid out now (the web engine works in real time; the
//                          clock is held meanwhile, up to 120 s: a page still not shown
//                          then is a layout finding) and
//                          toasts and animations have ended (up to 8 s of the clock;
//                          a shot whose TITLE a toast shows takes the toast),
//                          NAME.png and NAME.txt (the dump) in the shot folder; fails
//                          when TITLE is not in the dump. Then the layout check
//                          (LayoutCheck.h) looks at the screen and prints what it finds;
//                          given a list of known faults, a finding that is not on it
//                          fails the step, and the run goes on to shoot the screens
//                          after it
//   expect-exit STATUS     until the app asks to exit with STATUS (the exit is held)
//   in ORIENTATION         the steps after it are played only held in portrait or in
//                          landscape (a screen one orientation cannot reach), or in both
//   note TEXT              prints TEXT to the log as "scenario note: TEXT" (what a
//                          purchase bought and how it ended, for the reader), each
//                          "{NAME}" in it the text the view NAME shows (as tap finds
//                          it, waited for as wait does): what the screen showed
// tap, tap-near, tap-at, swipe and type first wait for their view as wait does (a list
// that reloads after the step before may be empty for a while on a busy machine) and for
// the touch to be free: the web pages on screen shown, no request or picture load under
// way, and no cover over the point it goes to: no HUD (a loading cover), and for tap,
// swipe and type no view over the whole screen other than the view, one inside it or one
// around it (the mall's loading cover, a popup's ground). A touch that never comes free
// fails, naming what held it.
// A '*' in TEXT stands for any characters ("白银一档*" is a text that starts so: a data set's
// long title as well as the demo's short one).
// TEXT may be "#ID" (a view's accessibility id) or "[PICTURE]" (a view that shows the
// bundle picture, or was given it and lacks it, or an image view whose URL ends in
// "/PICTURE"), and "CLASS > TEXT" looks inside the first
// visible view of the class (pages side by side in a pager show the same placeholders);
// "CLASS > *" is that view itself; "ANCHOR >> TEXT" is the view showing TEXT nearest the
// view showing ANCHOR (in the nearest of its ancestors that holds one: a row's button by
// the row's title). Alternatives split by "||" name the first of them that
// shows (the two skins of a screen name their pictures apart). A point X,Y is in points; either
// may be a share of the screen ("12.5%,62%"). Waits give up after 120 seconds of the
// clock. Each frame moves the clock 1/60 s and lets the main loop take replies from the
// network for a moment of real time.
//
// The run writes report.txt (or the name set) beside its shots as it goes (after each step
// that adds to it), and its result at its end: the report of a run that died holds what it
// shot and found before, without a result. One record a line, fields split by tabs:
//   orientation  portrait | landscape
//   shot         NAME, TITLE
//   finding      NAME, new | known, the finding ("Label "x" in VTPayVC lies under the
//                navigation bar")
//   stale        a known fault of a screen shot in this run that it no longer shows
//   blank        NAME and why its web page shows blank (the web engine has no display)
//   failed       the line and the step that failed, and why
//   result       passed | failed
// Known faults are lines "ORIENTATION/NAME: FINDING" (blank lines and lines starting with
// '#' are skipped), such as "landscape/pay: Label "支付宝" in VTPayVC lies outside the
// window"; a '*' in a line stands for any characters, so that one line names a fault on
// every screen that shows it ("*/*: Label "*" in VTPayCell is cut: its text does not
// fit"). Lines after a line "[FILE]" hold only when the stand-ins answer from the data set
// of that file name (the tour on demo-data-long.json), those before any such line always.
// A line the run no longer sees on a screen it shot (a pattern: on any of them) is stale.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace foundation {
class ManualClock;
}
namespace gl {
class HeadlessFrameSink;
}

namespace app {

class ScenarioRunner {
public:
    struct Step {
        int line = 0;
        std::string command;
        std::string first;
        std::string second;
    };

    // Reads a scenario; false with `error` naming the line of an unknown command or a
    // step without its arguments.
    static bool parse(const std::string& text, std::vector<Step>& out, std::string& error);

    ScenarioRunner(std::vector<Step> steps, std::string shotFolder, std::shared_ptr<foundation::ManualClock> clock,
                   std::shared_ptr<gl::HeadlessFrameSink> sink);
    ~ScenarioRunner();

    // The list of known faults, as its file holds it, for the tour on the stand-ins' data
    // set of that file name; from then on a layout finding that is not on it fails its shot.
    void setKnownFaults(const std::string& text, const std::string& dataSet = kDemoDataSet);
    // The data set the stand-ins answer from unless a run names another.
    static constexpr const char* kDemoDataSet = "demo-data.json";
    // The report's file name in the shot folder ("report.txt" unless set): runs that shoot
    // into one folder keep their reports apart ("report-lock.txt").
    void setReportName(const std::string& name);
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Plays every step in order, printing each; stops at the first that fails, except a
    // shot whose screen shows new layout faults. True when all passed.
    bool run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
