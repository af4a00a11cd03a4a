// The NativeVideo script class: readiness before play, the full-screen player over the
// game, "ended" once whether the video ends or the user closes it, seeking, the music
// volume and the listener rules.
#include <filesystem>

#include "MediaTestSupport.h"
#include "platform/foundation/Settings.h"
#include "platform/media/MusicPlayer.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/Snapshot.h"
#include "runtime/services/media/NativeVideo.h"
#include "runtime/services/media/VideoView.h"

using namespace nimbo;

namespace mediatest {
namespace {

// Fixture: a window holding a full-window view in place of the game, a generated clip, and a
// script video `v` whose canplay, ended and error listeners push their names onto the script array
// `events`.
class NativeVideoTest : public RuntimeMediaTest {
protected:
    void SetUp() override {
        RuntimeMediaTest::SetUp();
        // The fixed-width measurer is installed before any view exists, and TearDown uninstalls it
        // only after the views are released.
        ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
        window = ui::make<ui::Window>();
        window->makeKeyAndVisible();
        game = ui::make<ui::View>(window->bounds());  // stands for the game's view
        window->addSubview(game);
        start();
        // One second at 10 frames per second with its sound.
        clip = scratchDir() + "/clip.avi";
        // The clip is written only when it is absent, so tests that share the scratch folder reuse
        // one file.
        if (!std::filesystem::exists(clip)) {
            std::string error;
            ASSERT_TRUE(writeMedia(clip, {"avi", "mpeg4", 64, 48, 10, 10, "pcm_s16le", 1, 22050, 22050}, &error))
                << error;
        }
        eval("var v = new NativeVideo(); var events = [];"
             "['canplay', 'ended', 'error'].forEach(function (t) {"
             "  v.addEventListener(t, function () { events.push(t); }); });");
    }
    void TearDown() override {
        // CollectedVideoTakesItsViewAway destroys and resets the engine, so `v` is cleared only
        // while an engine remains.
        if (engine) eval("v = null");
        window.reset();
        game.reset();
        ui::TextMeasurer::install(nullptr);
        RuntimeMediaTest::TearDown();
    }
    // Unwraps the native object behind the current script `v` on each call, so it follows
    // reassignments of `v`.
    NativeVideo* video() { return ScriptObject::unwrap<NativeVideo>(ctx, eval("v")); }
    VideoViewHolder* holder() { return video()->videoView()->holder(); }
    // Returns the events heard since the last call and empties the script array, so each check
    // sees only new events.
    std::string events() {
        std::string e = evalString("events.join(',')");
        eval("events = []");
        return e;
    }
    // True only when the player controller's view is the window's last (topmost) subview; false
    // for a window with no subviews.
    bool playerOnTop() {
        auto& subviews = window->subviews();
        return !subviews.empty() && subviews.back() == holder()->controller()->view();
    }
    void loadClip() {
        eval("v.src = '" + clip + "'; v.load();");
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> game;
    std::string clip;
};

TEST_F(NativeVideoTest, PlayBeforeCanplayDoesNothing) {
    EXPECT_EQ(evalNumber("v.duration"), 0);
    loadClip();
    eval("v.play()");
    EXPECT_FALSE(holder()->controller()->isPresented());
    EXPECT_FALSE(playerOnTop());
    // advance(0) runs pending work without moving the clock. canplay and the duration arrive only
    // then, which is why the earlier play() presented nothing.
    advance(0);
    EXPECT_EQ(events(), "canplay");
    EXPECT_NEAR(evalNumber("v.duration"), 1.0, 1e-3);
    eval("v.width = 320; v.height = 180; v.play()");
    EXPECT_TRUE(holder()->controller()->isPresented());
    EXPECT_TRUE(playerOnTop());
    EXPECT_EQ(holder()->controller()->view()->frame(), window->bounds());  // full screen whatever the size
    EXPECT_TRUE(holder()->player()->isPlaying());
    // The clock is manual, so currentTime follows it exactly: 0.35 s of advance reads back as 0.35
    // within 1e-6.
    advance(0.35);
    EXPECT_NEAR(evalNumber("v.currentTime"), 0.35, 1e-6);
    ASSERT_NE(holder()->controller()->frameView()->image(), nullptr);
    EXPECT_EQ(holder()->controller()->frameView()->image()->pixelWidth(), 64);
    eval("v.pause()");
    advance(0.5);
    EXPECT_NEAR(evalNumber("v.currentTime"), 0.35, 1e-6);
}

// Playing, the player covers the whole screen: the bars above and below a video wider than
// the screen is tall are black, not the game drawing behind it.
TEST_F(NativeVideoTest, PlayerCoversTheGameAroundTheVideo) {
    game->setBackgroundColor(ui::Color::rgba(1, 0, 0));
    loadClip();
    advance(0);
    eval("v.play()");
    advance(0.15);
    std::shared_ptr<ui::Image> screen = ui::snapshotView(*window, 1, true);
    ASSERT_NE(screen, nullptr);
    ui::Rect bounds = window->bounds();
    // Requires the window to be taller than the 64:48 picture scaled to its width plus 20, so that
    // rows 2 and height-3 fall in the bars.
    ASSERT_GT(bounds.size.height, bounds.size.width * 48 / 64 + 20) << "the window must leave bars";
    int middle = static_cast<int>(bounds.size.width / 2);
    // Samples the middle column near the top and near the bottom. The red game background would
    // give a sum near 1 instead of under 0.05.
    for (int y : {2, static_cast<int>(bounds.size.height) - 3}) {
        ui::Color bar = screen->pixelAt(middle, y);
        EXPECT_LT(bar.red + bar.green + bar.blue, 0.05) << "y " << y;
    }
    // Closed, the game shows again.
    holder()->controller()->dismiss();
    screen = ui::snapshotView(*window, 1, true);
    // Once dismissed, the top row shows the red game background again.
    EXPECT_GT(screen->pixelAt(middle, 2).red, 0.9);
}

TEST_F(NativeVideoTest, EndedOnceThenClosingFiresNothing) {
    loadClip();
    advance(0);
    eval("events = []; v.play()");
    // The 1.2 s of advance runs past the one-second clip's end.
    advance(1.2);
    EXPECT_EQ(events(), "ended");
    ui::TestDriver driver;
    // Tapping the "Done" control after "ended" closes the player without firing a second "ended".
    EXPECT_TRUE(driver.tapText("Done"));
    EXPECT_EQ(events(), "");
    EXPECT_FALSE(holder()->controller()->isPresented());
    EXPECT_EQ(holder()->controller()->view()->superview(), nullptr);
    // Playing again starts from the beginning.
    eval("v.play()");
    EXPECT_TRUE(holder()->player()->isPlaying());
    EXPECT_LT(evalNumber("v.currentTime"), 0.01);
}

TEST_F(NativeVideoTest, ClosingMidVideoCountsAsEndedOnce) {
    loadClip();
    advance(0);
    eval("events = []; v.play()");
    advance(0.4);
    holder()->controller()->dismiss();
    EXPECT_EQ(events(), "ended");
    EXPECT_FALSE(holder()->player()->isPlaying());  // closing stops the video
    // A second dismiss of a closed player, and a clock moved past the clip's end, add no event.
    holder()->controller()->dismiss();
    advance(1.0);
    EXPECT_EQ(events(), "");
}

TEST_F(NativeVideoTest, NaNCurrentTimeSeeksToZero) {
    loadClip();
    advance(0);
    eval("v.currentTime = 0.5");
    EXPECT_NEAR(evalNumber("v.currentTime"), 0.5, 1e-6);
    eval("v.currentTime = NaN");
    // NaN and a non-numeric string both seek to 0 rather than keeping the previous time.
    EXPECT_EQ(evalNumber("v.currentTime"), 0);
    eval("v.currentTime = 0.25; v.currentTime = 'soon'");
    EXPECT_EQ(evalNumber("v.currentTime"), 0);
}

TEST_F(NativeVideoTest, VolumeIsTheMusicVolume) {
    eval("v.volume = 0.4");
    EXPECT_FLOAT_EQ(media::MusicPlayer::applicationMusicPlayer().volume(), 0.4f);
    EXPECT_FLOAT_EQ(evalNumber("v.volume"), 0.4f);
    eval("v.volume = NaN");
    EXPECT_FLOAT_EQ(media::MusicPlayer::applicationMusicPlayer().volume(), 0.0f);
    // The application music player is shared across tests, so its volume is put back to 1.
    media::MusicPlayer::applicationMusicPlayer().setVolume(1);
}

TEST_F(NativeVideoTest, ListenerRulesAndProperties) {
    eval("var f = function () {};"
         "v.addEventListener('progress', f); v.addEventListener('ended', 'not a function');"
         "v.addEventListener('waiting', f); v.addEventListener('waiting', f);");
    // 'ended' keeps only the fixture's listener because the string is not a function. 'waiting'
    // added twice with the same function counts once.
    EXPECT_EQ(video()->listeners(NativeVideo::kEnded).size(), 1u);
    EXPECT_EQ(video()->listeners(NativeVideo::kWaiting).size(), 1u);
    eval("v.removeEventListener('waiting', f)");
    EXPECT_EQ(video()->listeners(NativeVideo::kWaiting).size(), 0u);
    eval("v.src = 'user://tmp/a b.mp4?x=1'");
    EXPECT_EQ(evalString("v.src"), "user://tmp/a b.mp4?x=1");
    eval("v.width = '12.7'");
    // The string '12.7' is converted to a number and truncated to 12.
    EXPECT_EQ(evalNumber("v.width"), 12);
}

TEST_F(NativeVideoTest, MissingFileReportsError) {
    eval("v.src = '" + scratchDir() + "/none.mp4'; v.load();");
    advance(0);
    EXPECT_EQ(events(), "error");
    eval("v.play()");
    EXPECT_FALSE(holder()->controller()->isPresented());
}

// A video's frames are pictures: frames larger than a picture may be (the settings' picture
// limits) are refused before they are decoded, and the video ends in "error".
TEST_F(NativeVideoTest, FramesPastThePictureLimitsFail) {
    // Sets the picture limit to 32 for this test only. The destructor restores 16384 even when an
    // assertion returns early.
    struct Limit {
        Limit() { foundation::Settings::shared().set("images.maxDimension", 32.0); }
        ~Limit() { foundation::Settings::shared().set("images.maxDimension", 16384.0); }
    } limit;
    loadClip();  // 64 x 48
    advance(0);
    EXPECT_EQ(events(), "error");
    eval("v.play()");
    EXPECT_FALSE(holder()->controller()->isPresented());
}

TEST_F(NativeVideoTest, CollectedVideoTakesItsViewAway) {
    loadClip();
    advance(0);
    // A weak reference, so the test itself does not keep the view alive.
    std::weak_ptr<ui::View> view = holder()->controller()->view();
    EXPECT_NE(view.lock()->superview(), nullptr);
    eval("v = null");
    JSGarbageCollect(ctx);
    engine->collectGarbage();
    // Whether or not the collector got to it, the engine's end destroys it.
    engine->destroy();
    engine.reset();
    // Passes whether the view was freed or only taken out of the window.
    EXPECT_TRUE(view.expired() || view.lock()->superview() == nullptr);
}

}  // namespace
}  // namespace mediatest
