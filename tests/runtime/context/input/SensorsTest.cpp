// Sensors: readings reach the game as global events at their intervals, device motion in
// degrees, the compass from the heading, a failing sensor stops alone, and the player's pause
// and resume stop and restart what the game started.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/device/SensorSource.h"
#include "runtime/context/input/Sensors.h"
#include "runtime/context/runtime/RuntimeFixture.h"
#include "support/LogCapture.h"

namespace {

using device::SensorKind;
using device::SensorSource;
using nimbo::Sensors;

class SensorsTest : public runtimetest::RuntimeTest {
protected:
    // The sensor source is one shared object for the whole process, so it is reset here and again
    // in TearDown; readings, availability and errors set by one test would otherwise reach the
    // next.
    void SetUp() override {
        RuntimeTest::SetUp();
        SensorSource::shared().reset();
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        SensorSource::shared().reset();
    }
    // The runtime's global events as "cmd data", recorded by the game's invokeCallback.
    static void recordGlobalEvents(nimbo::NativeContext* runtime) {
        // Replaces the game's invokeCallback so that only messages whose functionName is
        // RTGlobalEvent are recorded, each as the event's cmd, a space and its data as JSON text;
        // every other callback is dropped.
        run(runtime,
            "nimbo_native.invokeCallback = function(text) {"
            "  var m = JSON.parse(text);"
            "  if (m.functionName !== 'RTGlobalEvent') return;"
            "  var e = JSON.parse(m.value);"
            "  record(e.cmd + ' ' + JSON.stringify(e.data)); };");
        // Drops anything recorded before the hook was in place, so counts start from the first
        // sensor event.
        runtimetest::calls().clear();
    }
    static std::map<std::string, int> countByEvent() {
        std::map<std::string, int> counts;
        // The event name is the text before the first space; a line with no space counts whole,
        // since find gives npos and substr then takes everything.
        for (const std::string& line : runtimetest::calls()) ++counts[line.substr(0, line.find(' '))];
        return counts;
    }
};

TEST_F(SensorsTest, IntervalKindsSetTheRateOfEachSensor) {
    struct Case {
        int type, kind;
        const char* event;
        int perSecond;
    };
    // Kind 1 is 0.02 s, so 50 events fit in the second; kind 2 is 0.06 s, and 1 / 0.06 = 16.7, so
    // 16 fit; kinds 7 and 0 both give 5 a second, the same 0.2 s that intervalForKind reports for
    // kind 3.
    const Case cases[] = {
        {Sensors::Accelerometer, 1, "AccelerometerChange", 50},
        {Sensors::Gyroscope, 2, "GyroscopeChange", 16},
        {Sensors::DeviceMotion, 7, "DeviceMotionChange", 5},
        {Sensors::Gyroscope, 0, "GyroscopeChange", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " kind " + std::to_string(c.kind));
        // A fresh runtime per case keeps sensors started in earlier cases out of the count, so the
        // map can hold exactly one event name.
        nimbo::iOSNativeContext* runtime = makeRuntime();
        recordGlobalEvents(runtime);
        runtime->sensors->start(c.type, c.kind);
        advance(1.0);
        EXPECT_EQ(countByEvent()[c.event], c.perSecond);
        EXPECT_EQ(countByEvent().size(), 1u);
    }
    EXPECT_DOUBLE_EQ(Sensors::intervalForKind(1), 0.02);
    EXPECT_DOUBLE_EQ(Sensors::intervalForKind(2), 0.06);
    EXPECT_DOUBLE_EQ(Sensors::intervalForKind(3), 0.2);
}

TEST_F(SensorsTest, ReadingsCarryTheirMembersDeviceMotionInDegrees) {
    nimbo::iOSNativeContext* runtime = makeRuntime();
    recordGlobalEvents(runtime);
    SensorSource::shared().setReading(SensorKind::Accelerometer, {0.5, -1, 0.25});
    // Radians go in, and the event carries degrees: alpha from yaw, beta from pitch, gamma from
    // roll, so pi gives 180, -pi/4 gives -45 and pi/2 gives 90.
    SensorSource::shared().setAttitude({M_PI / 2, -M_PI / 4, M_PI});  // roll, pitch, yaw
    runtime->sensors->start(Sensors::Accelerometer, 3);
    runtime->sensors->start(Sensors::DeviceMotion, 3);
    // Kind 3 fires every 0.2 s, so this step yields exactly one reading from each sensor.
    advance(0.2);
    EXPECT_EQ(runtimetest::calls(), (std::vector<std::string>{"AccelerometerChange {\"x\":0.5,\"y\":-1,\"z\":0.25}",
                                                              "DeviceMotionChange {\"alpha\":180,\"beta\":-45,\"gamma\":90}"}));

    // The compass: the true heading when above 0, else the magnetic one.
    runtimetest::calls().clear();
    runtime->sensors->start(Sensors::Compass, 1);
    // The second member is 0 here, so the direction falls back to the first, 120; the next heading
    // has 210 there, which wins over 200.
    SensorSource::shared().setHeading({120, 0, 5});
    drainMainQueue();
    SensorSource::shared().setHeading({200, 210, 3});
    runtime->sensors->stop(Sensors::Accelerometer);
    runtime->sensors->stop(Sensors::DeviceMotion);
    drainMainQueue();
    std::vector<std::string> compass;
    // Other events may be recorded in between, so only lines that start with CompassChange are
    // kept; rfind at position 0 is a prefix test.
    for (const std::string& line : runtimetest::calls())
        if (line.rfind("CompassChange", 0) == 0) compass.push_back(line);
    ASSERT_FALSE(compass.empty());
    EXPECT_EQ(compass.back(), "CompassChange {\"direction\":210,\"accuracy\":3}");
    EXPECT_NE(std::find(compass.begin(), compass.end(), "CompassChange {\"direction\":120,\"accuracy\":5}"),
              compass.end());

    // Unknown types do nothing; stopped sensors send nothing more.
    runtimetest::calls().clear();
    // Types 0 and 5 name no sensor, so this start and this stop have no effect; with the compass
    // also stopped, neither the new heading nor a second of time produces an event.
    runtime->sensors->start(0, 1);
    runtime->sensors->stop(5);
    runtime->sensors->stop(Sensors::Compass);
    SensorSource::shared().setHeading({10, 20, 1});
    advance(1.0);
    EXPECT_TRUE(runtimetest::calls().empty());
}

TEST_F(SensorsTest, AnUpdateErrorStopsOnlyThatSensorAndAnUnavailableOneNeverStarts) {
    SensorSource::shared().setAvailable(SensorKind::Accelerometer, false);
    nimbo::iOSNativeContext* runtime = makeRuntime();
    recordGlobalEvents(runtime);
    testsupport::LogCapture log;
    // The accelerometer was marked unavailable before the runtime was made, so start leaves it not
    // started and it sends nothing.
    runtime->sensors->start(Sensors::Accelerometer, 1);
    EXPECT_FALSE(runtime->sensors->isStarted(Sensors::Accelerometer));
    runtime->sensors->start(Sensors::Gyroscope, 1);
    runtime->sensors->start(Sensors::DeviceMotion, 1);
    // At 0.02 s the gyroscope sends 5 readings in this 0.1 s before its error, while device motion
    // goes on to 50 over the full second.
    advance(0.1);
    SensorSource::shared().injectError(SensorKind::Gyroscope, {3, "gyro failed"});
    advance(0.9);
    std::map<std::string, int> counts = countByEvent();
    EXPECT_EQ(counts["AccelerometerChange"], 0);
    EXPECT_EQ(counts["GyroscopeChange"], 5);
    EXPECT_EQ(counts["DeviceMotionChange"], 50);
    EXPECT_TRUE(log.contains("ERROR", "NimboNative, startGyroscope gyro failed"));
    EXPECT_FALSE(runtime->sensors->isStarted(Sensors::Gyroscope));
    EXPECT_TRUE(runtime->sensors->isStarted(Sensors::DeviceMotion));

    // A failed sensor is not restarted by a resume.
    runtime->sensors->pause();
    runtime->sensors->resume();
    runtimetest::calls().clear();
    advance(0.1);
    counts = countByEvent();
    EXPECT_EQ(counts["GyroscopeChange"], 0);
    EXPECT_EQ(counts["DeviceMotionChange"], 5);
}

TEST_F(SensorsTest, PlayerPauseStopsTheSensorsAndResumeRestartsThem) {
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    nimbo::iOSNativeContext* runtime = player->getContext();
    recordGlobalEvents(runtime);
    runtime->sensors->start(Sensors::Accelerometer, 2);
    runtime->sensors->start(Sensors::Compass, 2);
    // Queued work from the starts is drained and its events are dropped, so the counts below cover
    // only the paused and resumed periods.
    drainMainQueue();
    runtimetest::calls().clear();

    // While the player is paused, neither the timer-driven accelerometer nor a new heading reaches
    // the game.
    player->pause();
    SensorSource::shared().setHeading({90, 0, 1});
    advance(1.0);
    std::map<std::string, int> counts = countByEvent();
    EXPECT_EQ(counts["AccelerometerChange"], 0);
    EXPECT_EQ(counts["CompassChange"], 0);

    player->resume();
    SensorSource::shared().setHeading({45, 0, 1});
    // 0.6 s at the kind 2 interval of 0.06 s gives 10 accelerometer events.
    advance(0.6);
    counts = countByEvent();
    EXPECT_EQ(counts["AccelerometerChange"], 10);  // still at the game's 0.06 s
    EXPECT_GE(counts["CompassChange"], 1);
    EXPECT_TRUE(runtime->sensors->isStarted(Sensors::Compass));
}

}  // namespace
