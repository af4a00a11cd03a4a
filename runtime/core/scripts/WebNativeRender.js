    /* WebNativeRender.js: the entry points of the native display-list renderer for the engine
     * library, present when the runtime renders natively. Included inside the page script's
     * function. */
    /* The native display-list renderer: entry points for the engine library. */
    if (nimbo.nativeRender) {
        nimbo.nrABIVersion = 5;
        nimbo.nrMinNimboVersion = '5.2.14';
        nimbo.nrParticleABIVersion = 1;
        var moduleCallbacks = [];
        global.initNativeRender = function () { return nativeCall.apply(null, ['nrInit'].concat(Array.prototype.slice.call(arguments))); };
        global.updateNativeRender = function () {
            for (var i = 0; i < moduleCallbacks.length; i++) moduleCallbacks[i]();
            return nativeCall.apply(null, ['nrUpdate'].concat(Array.prototype.slice.call(arguments)));
        };
        global.activateBuffer = function () { return nativeCall.apply(null, ['nrActiveBuffer'].concat(Array.prototype.slice.call(arguments))); };
        global.addModuleCallback = function (callback) { if (isFunction(callback)) moduleCallbacks.push(callback); };
        // A render surface is a render target of the renderer; a display object one node.
        nimbo.NativeRenderSurface = function (width, height) {
            this.buffer = nimbo.NativeRenderBuffer ? new nimbo.NativeRenderBuffer() : null;
            this.nativeId = this.buffer ? this.buffer.nativeId : -1;
            this.width = width | 0;
            this.height = height | 0;
        };
        nimbo.NativeDisplayObject = function (type) {
            this.node = nimbo.NrNode ? new nimbo.NrNode(type | 0) : null;
            this.nativeId = this.node ? this.node.nativeId : -1;
        };
        nimbo.nrCreateArmatureDisplay = function (type) { return new nimbo.NativeDisplayObject(type === undefined ? 0 : type); };
    }
