/*
 * Drives motion and heading sensors from a shared fake source under manual time. Readings are set,
 * failed or made unavailable on that source, and `advance` then runs the ticks that deliver them
 * to callbacks or a delegate. The source is reset before and after each test, so injected state
 * does not leak into later tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/device/LocationManager.h"
#include "platform/device/MotionManager.h"
#include "support/ManualTime.h"

using namespace device;

namespace {

class SensorTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        SensorSource::shared().reset();
    }
    void TearDown() override {
        SensorSource::shared().reset();
        ManualTimeTest::TearDown();
    }
};

TEST_F(SensorTest, DeliversOneReadingPerIntervalUntilStopped) {
    MotionManager manager;
    SensorSource::shared().setReading(SensorKind::Accelerometer, {0.5, -1, 0.25});
    std::vector<Vector3> readings;
    manager.setUpdateInterval(SensorKind::Accelerometer, 0.1);
    // With a 0.1 s interval, advancing 1.0 s gives exactly 10 callbacks, each holding the reading
    // set above.
    manager.startUpdates(SensorKind::Accelerometer, foundation::dispatch::mainQueue(),
                         [&](const Vector3* v, const SensorError* e) {
                             ASSERT_TRUE(v);
                             ASSERT_FALSE(e);
                             readings.push_back(*v);
                         });
    EXPECT_TRUE(manager.isActive(SensorKind::Accelerometer));
    advance(1.0);
    ASSERT_EQ(readings.size(), 10u);
    EXPECT_DOUBLE_EQ(readings[0].x, 0.5);
    EXPECT_DOUBLE_EQ(readings[0].y, -1);
    manager.stopUpdates(SensorKind::Accelerometer);
    // After stopping, a further second of time must add nothing.
    advance(1.0);
    EXPECT_EQ(readings.size(), 10u);
}

TEST_F(SensorTest, ErrorReachesOnlyItsSensorAndUnavailableSensorsNeverStart) {
    MotionManager manager;
    int gyroErrors = 0, gyroReadings = 0, attitudes = 0;
    std::string description;
    manager.setUpdateInterval(SensorKind::Gyroscope, 0.02);
    manager.setUpdateInterval(SensorKind::DeviceMotion, 0.02);
    // The queue is null here; the counts below show that callbacks still run.
    manager.startUpdates(SensorKind::Gyroscope, nullptr, [&](const Vector3* v, const SensorError* e) {
        if (e) {
            ++gyroErrors;
            description = e->localizedDescription;
        } else {
            ++gyroReadings;
        }
    });
    SensorSource::shared().setAttitude({3.14159265358979 / 2, 0, 0});
    double roll = 0;
    manager.startDeviceMotionUpdates(nullptr, [&](const Attitude* a, const SensorError*) {
        ++attitudes;
        roll = a->roll;
    });
    SensorSource::shared().injectError(SensorKind::Gyroscope, {102, "gyro broke"});
    // A 0.02 s interval over 0.1 s gives 5 ticks. For the gyro, the one injected error takes a
    // tick's place, so there are 1 error and 4 readings. The device-motion callback gets all 5
    // ticks.
    advance(0.1);
    EXPECT_EQ(gyroErrors, 1);
    EXPECT_EQ(description, "gyro broke");
    EXPECT_EQ(gyroReadings, 4);
    EXPECT_EQ(attitudes, 5);
    // The roll of pi/2 given to the source comes back unchanged.
    EXPECT_NEAR(roll, 1.5707963, 1e-6);

    SensorSource::shared().setAvailable(SensorKind::Magnetometer, false);
    bool called = false;
    // An unavailable sensor is never marked active, and its handler never runs, even after a
    // second passes.
    manager.startUpdates(SensorKind::Magnetometer, nullptr, [&](const Vector3*, const SensorError*) { called = true; });
    advance(1.0);
    EXPECT_FALSE(manager.isActive(SensorKind::Magnetometer));
    EXPECT_FALSE(called);
}

struct HeadingRecorder : LocationManagerDelegate {
    std::vector<double> directions;
    void locationManagerDidUpdateHeading(LocationManager&, const Heading& h) override {
        // A non-positive true heading counts as invalid, so the magnetic value is recorded
        // instead.
        directions.push_back(h.trueHeading > 0 ? h.trueHeading : h.magneticHeading);
    }
};

TEST_F(SensorTest, HeadingReportsTurnsOfAtLeastTheFilter) {
    auto recorder = std::make_shared<HeadingRecorder>();
    LocationManager manager;
    manager.setDelegate(recorder);
    manager.setHeadingFilter(1.0);
    SensorSource::shared().setHeading({10, -1, 5});
    manager.startUpdatingHeading();
    advance(0);
    SensorSource::shared().setHeading({10.5, -1, 5});  // under the filter
    advance(0);
    SensorSource::shared().setHeading({359.5, 20, 5});  // true heading wins
    advance(0);
    SensorSource::shared().setHeading({0, 0.2, 5});  // across north
    advance(0);
    // The reading of 10.5 is 0.5 away from 10, which is under the 1.0 filter, so only three
    // directions are reported.
    EXPECT_EQ(recorder->directions, (std::vector<double>{10, 20, 0.2}));
    manager.stopUpdatingHeading();
    // After stopping, even a 90-degree change is not reported.
    SensorSource::shared().setHeading({90, -1, 5});
    advance(0);
    EXPECT_EQ(recorder->directions.size(), 3u);
}

}  // namespace
