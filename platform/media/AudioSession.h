#pragma once
// The app's audio session: its category, whether it is active, and the interruptions
// that the system (another app, a call, an alarm) starts and ends. Interruptions are
// announced as the notification AudioSessionInterruptionNotification on the default
// notification centre, on the main thread, with the interruption type in the user
// info. There is no system here that interrupts audio; the app shell or a test injects
// interruptions with beginInterruption() and endInterruption().
#include <mutex>
#include <string>

namespace media {

// Category names, as the platform spells them.
inline constexpr const char* AudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* AudioSessionCategoryMultiRoute = "AVAudioSessionCategoryMultiRoute";

// The interruption notification and its user-info keys.
inline constexpr const char* AudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
inline constexpr const char* AudioSessionInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";
inline constexpr const char* AudioSessionInterruptionOptionKey = "AVAudioSessionInterruptionOptionKey";

// Values of AudioSessionInterruptionTypeKey.
enum AudioSessionInterruptionType { AudioSessionInterruptionTypeEnded = 0, AudioSessionInterruptionTypeBegan = 1 };
// Bit of AudioSessionInterruptionOptionKey on the end of an interruption.
inline constexpr int AudioSessionInterruptionOptionShouldResume = 1;

// The application's state as the audio session's observers see it.
enum class ApplicationState { Active, Inactive, Background };

class AudioSession {
public:
    static AudioSession& sharedInstance();

    // Sets the category; an unknown name fails with an error text.
    bool setCategory(const std::string& category, std::string* error = nullptr);
    std::string category() const;

    // Activates or deactivates the session.
    bool setActive(bool active, std::string* error = nullptr);
    bool isActive() const;

    // True between the begin and the end of an interruption.
    bool isInterrupted() const;

    // An interruption starts: the session becomes inactive and the began notification
    // is posted. Nothing happens while one is already running.
    void beginInterruption();
    // The interruption ends: the ended notification is posted (with the should-resume
    // option when asked). Nothing happens when none is running.
    void endInterruption(bool shouldResume = true);

    // App-state hooks: the application reports its state changes here, so that
    // observers of interruptions can ask whether the app is in the foreground.
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    ApplicationState applicationState() const;

    // Tests: the next setCategory or setActive call fails with this text.
    enum class Operation { SetCategory, SetActive };
    void failNext(Operation operation, const std::string& message);

    // Tests: back to the state at launch (solo ambient, inactive, app active).
    void reset();

private:
    AudioSession() = default;
    void postInterruption(int type, int options);
    bool takeInjectedFailure(Operation operation, std::string* error);

    mutable std::mutex mutex_;
    std::string category_ = AudioSessionCategorySoloAmbient;
    bool active_ = false;
    bool interrupted_ = false;
    ApplicationState appState_ = ApplicationState::Active;
    std::string failCategory_;
    std::string failActive_;
    bool failCategorySet_ = false;
    bool failActiveSet_ = false;
};

}  // namespace media
