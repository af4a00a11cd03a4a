#pragma once
// ImageSystem: the runtime's registry of live image objects by their ids, so work that
// comes back later (a decode on a worker, a texture upload) finds its image only while it
// still exists.
#include <cstddef>
#include <unordered_map>

#include "runtime/core/tasks/RuntimeSystem.h"

namespace nimbo {

class Image;

class ImageSystem : public RuntimeSystem {
public:
    explicit ImageSystem(NativeContext* runtime);
    ~ImageSystem() override;

    // Registers a non-null image under its id in the current runtime's registry; an id
    // already present keeps its first image. Nothing without a current runtime.
    static void addImage(unsigned id, Image* image);
    // Forgets the id; an id that is not registered is logged as an error.
    static void removeImage(unsigned id, Image* image);
    // The image registered under the id in the current runtime, or null.
    static Image* findImage(unsigned id);

    size_t size() const { return images_.size(); }

private:
    // The current runtime object's registry; the runtime object defines it.
    static ImageSystem* current();
    std::unordered_map<unsigned, Image*> images_;
};

}  // namespace nimbo
