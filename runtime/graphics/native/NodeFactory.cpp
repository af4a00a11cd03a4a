#include "runtime/graphics/native/NodeFactory.h"

#include "runtime/core/Log.h"
#include "runtime/graphics/native/DisplayNode.h"

namespace nimbo {

// Types 1 and 7 to 12 name content kinds (bitmap, text, graphics, sprite, particles, batch,
// mesh). Until their classes exist each gets a plain node of its kind (a container for
// the sprite), so the tree, the commands and the bounds already work with them.
DisplayNode* NodeFactory::make(std::int32_t type) {
    switch (type) {
    case 0:
    case 13:
        return new ContainerNode(kContainerNode);
    case 14:
        return new ArmatureNode();
    case 1:
        return new DisplayNode(kBitmapNode);
    case 7:
        return new DisplayNode(kTextNode);
    case 8:
        return new DisplayNode(kGraphicsNode);
    case 9:
        return new ContainerNode(kSpriteNode);
    case 10:
        return new DisplayNode(kParticleNode);
    case 11:
        return new DisplayNode(kBitmapBatchNode);
    case 12:
        return new DisplayNode(kMeshNode);
    default:
        Log::print(Log::Error, "create unknown type(%d) node", type);
        return nullptr;
    }
}

}  // namespace nimbo
