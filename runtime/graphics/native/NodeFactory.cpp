/*
 * Turns the number the script gives a node into a new node object through a single switch. Types 0
 * and 13 both give a plain container, 14 gives an armature, and each content type gets its own
 * class.
 */
#include "runtime/graphics/native/NodeFactory.h"

#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/native/BitmapBatchNode.h"
#include "runtime/graphics/native/BitmapNode.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/GraphicsNode.h"
#include "runtime/graphics/native/MeshNode.h"
#include "runtime/graphics/native/ParticleNode.h"
#include "runtime/graphics/native/TextNode.h"

namespace nimbo {

// Types 1 and 7 to 12 name content kinds (bitmap, text, graphics, sprite, particles, batch,
// mesh).
DisplayNode* NodeFactory::make(std::int32_t type) {
    switch (type) {
    case 0:
    case 13:
        return new ContainerNode(kContainerNode);
    case 14:
        return new ArmatureNode();
    case 1:
        return new BitmapNode();
    case 7:
        return new TextNode();
    case 8:
        return new GraphicsNode();
    case 9:
        return new SpriteNode();
    case 10:
        return new ParticleNode();
    case 11:
        return new BitmapBatchNode();
    case 12:
        return new MeshNode();
    default:
        // Any other number, negative ones included, is logged and gives null, which the caller has
        // to handle.
        Log::print(Log::Error, "create unknown type(%d) node", type);
        return nullptr;
    }
}

}  // namespace nimbo
