#include "runtime/core/script/ScriptClasses.h"

#include <map>
#include <memory>
#include <string>

#include "runtime/context/input/TextInput.h"
#include "runtime/context/page/Node.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/graphics/canvas/CanvasBinding.h"
#include "runtime/graphics/image/ImageBinding.h"
#include "runtime/graphics/native/NativeRendererClasses.h"
#include "runtime/graphics/webgl/WebGLClasses.h"
#include "runtime/services/files/FileSystemBinding.h"
#include "runtime/services/media/NativeAudio.h"
#include "runtime/services/net/WebSocket.h"
#include "runtime/services/storage/IndexedDBBinding.h"

namespace nimbo {

void registerStandInClass(JSContextRef ctx, JSObjectRef target, const char* name) {
    // One class per name for the whole process, like every other native class.
    static std::map<std::string, std::unique_ptr<ScriptClass>> classes;
    std::unique_ptr<ScriptClass>& cls = classes[name];
    if (!cls) cls = std::make_unique<ScriptClass>(name);
    if (target) cls->install(ctx, target);
}

// The order is fixed: scripts and the built-in page script find the classes in it. A binding
// that is built replaces its name's stand-in here by its own register call (for example
// registerWebGLClasses(ctx, target) in place of the fifteen WebGL names).
void registerScriptClasses(JSContextRef ctx, JSObjectRef target, int runtimeMode) {
    if (runtimeMode != 1) registerDomClasses(ctx, target);
    registerImageClass(ctx, target);
    registerCanvasRenderingContext2D(ctx, target);
    if (target) TextInput::scriptClass().install(ctx, target);
    registerFileSystem(ctx, target);
    registerWebSocket(ctx, target);
    registerNativeAudioAndVideo(ctx, target);
    registerIndexedDB(ctx, target);
    registerWebGLClasses(ctx, target);
    registerNativeRendererClasses(ctx, target);
}

}  // namespace nimbo
