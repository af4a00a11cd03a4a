#pragma once
// Where the motion and heading readings come from. No sensors exist on this machine:
// every reading is simulated, zeros by default; settings or a test choose what is
// available, feed readings and inject errors.
#include <mutex>
#include <optional>
#include <string>

namespace device {

enum class SensorKind { Accelerometer = 0, Gyroscope = 1, DeviceMotion = 2, Magnetometer = 3 };

struct Vector3 {
    double x = 0, y = 0, z = 0;
};

// Device attitude in radians.
struct Attitude {
    double roll = 0, pitch = 0, yaw = 0;
};

struct Heading {
    double magneticHeading = 0;  // degrees
    double trueHeading = -1;     // degrees; negative when not known
    double headingAccuracy = 0;  // degrees
};

struct SensorError {
    int code = 0;
    std::string localizedDescription;
};

class SensorSource {
public:
    static SensorSource& shared();

    bool isAvailable(SensorKind kind) const;
    void setAvailable(SensorKind kind, bool available);
    bool isHeadingAvailable() const;
    void setHeadingAvailable(bool available);

    Vector3 reading(SensorKind kind) const;  // accelerometer, gyroscope, magnetometer
    void setReading(SensorKind kind, Vector3 value);
    Attitude attitude() const;
    void setAttitude(Attitude value);
    Heading heading() const;
    // Changes the heading and posts kHeadingDidChange, which running heading updates
    // observe on the main queue.
    void setHeading(Heading value);
    static constexpr const char* kHeadingDidChange = "DeviceSensorHeadingDidChange";

    // The next update of that sensor carries this error instead of a reading.
    void injectError(SensorKind kind, SensorError error);
    std::optional<SensorError> takeError(SensorKind kind);

    // Back to the defaults: everything available, all readings zero, no errors.
    void reset();

private:
    SensorSource();
    mutable std::mutex mutex_;
    bool available_[4];
    bool headingAvailable_;
    Vector3 readings_[4];
    Attitude attitude_;
    Heading heading_;
    std::optional<SensorError> errors_[4];
};

}  // namespace device
