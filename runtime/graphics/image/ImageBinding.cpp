// The script class `Image` on `nimbo_native`: `new Image()` makes a native image (a new id,
// registered with the image system) owned by its JS object; loadByBase64, loadByPath and
// dispose, and the read-only width, height, isCompressed and imageId.
#include "runtime/core/script/ScriptClass.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageBinding.h"

namespace nimbo {

namespace {

JSValueRef script_loadByBase64(Image& image, ScriptCall& call) {
    image.loadByBase64(call.toString(0));
    return call.undefined();
}
JSValueRef script_loadByPath(Image& image, ScriptCall& call) {
    image.loadByPath(call.toString(0));
    return call.undefined();
}
JSValueRef script_dispose(Image& image, ScriptCall& call) {
    image.dispose();
    return call.undefined();
}
JSValueRef script_width(Image& image, ScriptCall& call) { return call.number(image.width()); }
JSValueRef script_height(Image& image, ScriptCall& call) { return call.number(image.height()); }
JSValueRef script_isCompressed(Image& image, ScriptCall& call) { return call.boolean(image.isCompressed()); }
JSValueRef script_imageId(Image& image, ScriptCall& call) { return call.number(image.imageId()); }

Image* construct(ScriptCall&) { return new Image(); }

}  // namespace

ScriptClass& Image::scriptClass() {
    static ScriptClass cls("Image",
                           {{"loadByBase64", bindMethod<Image, script_loadByBase64>},
                            {"loadByPath", bindMethod<Image, script_loadByPath>},
                            {"dispose", bindMethod<Image, script_dispose>}},
                           {{"width", bindGetter<Image, script_width>},
                            {"height", bindGetter<Image, script_height>},
                            {"isCompressed", bindGetter<Image, script_isCompressed>},
                            {"imageId", bindGetter<Image, script_imageId>}});
    return cls;
}

void Image::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

void registerImageClass(JSContextRef ctx, JSObjectRef target) {
    if (target)
        Image::scriptClass().install(ctx, target, bindConstructor<Image, construct>);
    else
        Image::scriptClass().classRef();
}

}  // namespace nimbo
