/*
 * Keeps the process-wide volume in one atomic float that both calls read or write, so the player
 * object itself holds no state.
 */
#include "platform/media/MusicPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace media {
namespace {
std::atomic<float> g_volume{1.0f};
}

MusicPlayer& MusicPlayer::applicationMusicPlayer() {
    static MusicPlayer player;
    return player;
}

float MusicPlayer::volume() const { return g_volume.load(); }

void MusicPlayer::setVolume(float volume) {
    if (std::isnan(volume)) volume = 0.0f;
    g_volume.store(std::clamp(volume, 0.0f, 1.0f));
}

}  // namespace media
