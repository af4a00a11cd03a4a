/*
 * Each static call looks up the current runtime's registry through current() and works on its
 * id-to-image map; with no current runtime, add and find do nothing and return null, while remove
 * logs an error.
 */
#include "runtime/core/tasks/ImageSystem.h"

#include "runtime/core/foundation/Log.h"

namespace nimbo {

ImageSystem::ImageSystem(NativeContext* runtime) : RuntimeSystem(runtime) { images_.max_load_factor(1.0f); }

ImageSystem::~ImageSystem() = default;

void ImageSystem::addImage(unsigned id, Image* image) {
    ImageSystem* system = current();
    if (!system || !image) return;
    // emplace leaves an existing entry alone, so a duplicate id keeps its first image.
    system->images_.emplace(id, image);
}

void ImageSystem::removeImage(unsigned id, Image* image) {
    ImageSystem* system = current();
    // erase returns 1 only when the id was present; a missing runtime or an unknown id both fall
    // through to the error line.
    if (system && system->images_.erase(id) == 1) return;
    Log::print(Log::Error, "Deleting image FAILED! Image object img is not in the cache. img:%p",
               static_cast<void*>(image));
}

Image* ImageSystem::findImage(unsigned id) {
    ImageSystem* system = current();
    if (!system) return nullptr;
    auto it = system->images_.find(id);
    return it == system->images_.end() ? nullptr : it->second;
}

}  // namespace nimbo
