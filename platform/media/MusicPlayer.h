#pragma once
// The application music player: here only its volume, one value for the whole
// process. Video sound plays at this volume.
namespace media {

class MusicPlayer {
public:
    static MusicPlayer& applicationMusicPlayer();

    // 0 (silent) to 1 (full), 1 at start.
    float volume() const;
    // Values outside 0..1 are clamped; NaN counts as 0.
    void setVolume(float volume);

private:
    MusicPlayer() = default;
};

}  // namespace media
