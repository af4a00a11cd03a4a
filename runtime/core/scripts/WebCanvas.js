    /* WebCanvas.js: canvas elements and their 2D and WebGL contexts, the main canvas whose
     * size and style go to the runtime, and the WebGL command batch (GLBatchWriter.js,
     * included before this file). Included inside the page script's function; it reads
     * angles with ColorParser.js's COLOUR_NUMBER and ANGLE_DEGREES. */
    /* Canvas elements and their contexts. The first canvas added to the document is the
     * main canvas: its size and style go to the runtime, and its context draws on screen. */
    var canvasProto = protoOf('HTMLCanvasElement');
    var mainCanvas = null;
    var screenCanvas = null;  // the canvas whose context draws on the screen
    var fpsReplaced = false;
    // The engine library's FPS display shows nothing here: its lines go to the FPS board.
    function replaceFpsDisplay() {
        if (fpsReplaced) return;
        fpsReplaced = true;
        var lib = engineLibrary();
        var Display = lib && lib.FPSDisplay;
        if (!isFunction(Display)) return;
        function FpsBoardDisplay() {}
        for (var name in Display.prototype)
            if (isFunction(Display.prototype[name])) FpsBoardDisplay.prototype[name] = function () {};
        FpsBoardDisplay.prototype.updateInfo = function (text) { nativeCall('sendFpsLog', String(text), 0); };
        FpsBoardDisplay.prototype.updateWarn = function (text) { nativeCall('sendFpsLog', String(text), 1); };
        FpsBoardDisplay.prototype.updateError = function (text) { nativeCall('sendFpsLog', String(text), 2); };
        lib.FPSDisplay = FpsBoardDisplay;
    }
    function canvasSize(element, name) {
        var state = privateOf(element);
        if (state[name] !== undefined) return state[name];
        var attribute = isFunction(element.getAttribute) ? element.getAttribute(name) : null;
        if (attribute !== null && attribute !== '') return canvasSide(toNumber(attribute), name);
        // Without a size a canvas is 300 x 150, as in HTML; the main canvas is the game's
        // screen and takes the window's inner size.
        if (element === mainCanvas) return name === 'width' ? global.innerWidth : global.innerHeight;
        return name === 'width' ? 300 : 150;
    }
    // The runtime shows the canvas at its style size, else at its own size (an earlier
    // canvas's size must not stay in force).
    function pushMainCanvas(element) {
        var width = canvasSize(element, 'width'), height = canvasSize(element, 'height');
        nativeCall('setCanvasWidth', width);
        nativeCall('setCanvasHeight', height);
        var s = styleState(styleOf(element));
        nativeCall('setCanvasStyleWidth', s.width !== undefined ? s.width : width);
        nativeCall('setCanvasStyleHeight', s.height !== undefined ? s.height : height);
        nativeCall('setCanvasStyleLeft', s.left);
        nativeCall('setCanvasStyleTop', s.top);
    }
    // A canvas at most one pixel wide or high only probes what contexts the runtime has:
    // its size does not go to the runtime.
    function isProbe(element) { return canvasSize(element, 'width') <= 1 || canvasSize(element, 'height') <= 1; }
    function becomeMain(element) {
        if (mainCanvas) return;
        var context = privateOf(element).context;
        var shown = screenCanvas === element;
        var width = canvasSize(element, 'width'), height = canvasSize(element, 'height');
        mainCanvas = screenCanvas = element;
        // A canvas without a size grows from 300 x 150 to the window's size: so does its context.
        if (canvasSize(element, 'width') !== width) resizeCanvasContext(context, 'width', canvasSize(element, 'width'));
        if (canvasSize(element, 'height') !== height) resizeCanvasContext(context, 'height', canvasSize(element, 'height'));
        pushMainCanvas(element);
        // A context made while the canvas was out of the page draws off the screen: the
        // on-screen context now shows its picture.
        if (context && !shown && isFunction(context.drawToDrawingBuffer)) context.drawToDrawingBuffer();
    }
    // Where the canvas lies in the page: the shown canvas where the runtime shows it, any
    // other canvas at its style box (its own size where the style gives none).
    function canvasRect(element) {
        var s = styleState(styleOf(element));
        var left = s.left, top = s.top;
        var width = s.width !== undefined ? s.width : canvasSize(element, 'width');
        var height = s.height !== undefined ? s.height : canvasSize(element, 'height');
        if (element === screenCanvas && isFunction(nimbo.getCanvasStyleWidth)) {
            left = +nimbo.getCanvasStyleLeft() || 0;
            top = +nimbo.getCanvasStyleTop() || 0;
            width = +nimbo.getCanvasStyleWidth() || 0;
            height = +nimbo.getCanvasStyleHeight() || 0;
        }
        return { x: left, y: top, left: left, top: top, width: width, height: height, right: left + width, bottom: top + height };
    }
    // The main canvas's style transform as the runtime shows it: a matrix() by its six
    // values, a rotate() at the start by its angle (ColorParser.js's ANGLE_DEGREES: deg, grad,
    // rad or turn, in any letter case; a bare number only when 0, as in CSS). A half turn
    // mirrors the canvas along both axes in its place; an angle off whole and half turns turns
    // the view a quarter to fit the screen; a whole turn changes nothing.
    var ROTATE_ANGLE = new RegExp('^rotate\\([ \\t\\n\\r\\f]*' + COLOUR_NUMBER + '([a-z]*)[ \\t\\n\\r\\f]*\\)', 'i');
    function rotationDegrees(value, unit) {
        unit = unit.toLowerCase();
        if (unit === '') return value === 0 ? 0 : NaN;
        return Object.prototype.hasOwnProperty.call(ANGLE_DEGREES, unit) ? value * ANGLE_DEGREES[unit] : NaN;
    }
    // No transform (none, an empty one, a whole turn): the canvas shows at its style box.
    function removeStyleTransform(element) {
        nativeCall('setCanvasStyleTransform', 1, 0, 0, 1, 0, 0);
        pushMainCanvas(element);
    }
    function styleTransform(element, text) {
        text = String(text || '').trim();
        if (text === '' || text.toLowerCase() === 'none') return removeStyleTransform(element);
        var rotation = ROTATE_ANGLE.exec(text);
        if (rotation) {
            var turned = rotationDegrees(Number(rotation[1]), rotation[2]) % 360;
            if (turned !== turned) return;  // no angle, or an endless one
            if (turned < 0) turned += 360;
            // Within a hundredth of a degree (an angle in radians is never exact).
            if (Math.abs(turned - 180) < 0.01) nativeCall('setCanvasStyleTransform', -1, 0, 0, -1, 0, 0);
            else if (turned >= 0.01 && turned <= 359.99) nativeCall('setCanvasStyleTransform', 0, 1, -1, 0, 0, 0);
            else removeStyleTransform(element);
            return;
        }
        var numbers = (text.match(/-?[\d.]+(e-?\d+)?/g) || []).map(Number);
        if (text.indexOf('matrix') === 0 && numbers.length >= 6) {
            if (numbers.slice(0, 6).join() === '1,0,0,1,0,0') return removeStyleTransform(element);
            nativeCall('setCanvasStyleTransform', numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
        }
    }
    var glBatch = createGLBatchWriter(nimbo);

    if (canvasProto) {
        canvasProto.onAddToDocument = function () {
            replaceFpsDisplay();
            becomeMain(this);
        };
        canvasProto.nativeDomInit = function () { replaceFpsDisplay(); };
        [['onWidthChanged', 'setCanvasStyleWidth'], ['onHeightChanged', 'setCanvasStyleHeight'],
         ['onLeftChanged', 'setCanvasStyleLeft'], ['onTopChanged', 'setCanvasStyleTop']].forEach(function (pair) {
            canvasProto[pair[0]] = function (value) { if (this === screenCanvas) nativeCall(pair[1], value); };
        });
        canvasProto.onTransformChanged = function (text) { if (this === screenCanvas) styleTransform(this, text); };
        ['width', 'height'].forEach(function (name) {
            var setter = name === 'width' ? 'setCanvasWidth' : 'setCanvasHeight';
            Object.defineProperty(canvasProto, name, {
                get: function () { return canvasSize(this, name); },
                set: function (value) {
                    var state = privateOf(this);
                    var wasProbe = isProbe(this);
                    state[name] = canvasSide(value, name);
                    setCanvasContextSide(state.context, name, state[name]);
                    if (this !== screenCanvas) return;
                    // A shown probe grown to a real size gives the runtime all of it.
                    if (wasProbe && !isProbe(this)) pushMainCanvas(this);
                    else if (!isProbe(this)) nativeCall(setter, state[name]);
                },
                configurable: true
            });
        });
        Object.defineProperty(canvasProto, 'clientWidth', { get: function () { return this.width; }, configurable: true });
        Object.defineProperty(canvasProto, 'clientHeight', { get: function () { return this.height; }, configurable: true });
        canvasProto.getContext = function (type, attributes) {
            var kind = canvasContextKind(type);
            if (!kind) return null;
            var state = privateOf(this);
            if (state.context) return state.kind === kind ? state.context : null;
            replaceFpsDisplay();
            // A canvas of the page's own markup is in the page already: the first one asked
            // for a context is the main canvas, as if it had been added by script.
            if (!mainCanvas && this.parentNode) becomeMain(this);
            // Before any canvas joined the page, the first WebGL canvas asked for a context
            // draws on the screen: engines make their context first (often before the canvas
            // has its size) and add the canvas later. Only one canvas is the screen's; every
            // other WebGL canvas gets a context of its own, as on the web. A probe takes the
            // screen only while no canvas has it (engines may keep their probe as their
            // canvas), and gives the runtime its size once it has a real one; the first canvas
            // of real size takes the screen from a probe.
            var probe = isProbe(this);
            var onScreen = this === mainCanvas ||
                (kind === 'webgl' && !mainCanvas && (!screenCanvas || (!probe && isProbe(screenCanvas))));
            if (onScreen && this !== screenCanvas) {
                screenCanvas = this;
                if (!probe) pushMainCanvas(this);
            }
            var canvas = this;
            var context = createCanvasContext(this, kind, onScreen, textureSource, function (made) {
                if (glBatch) made.nid = glBatch.targetId(made, kind === 'webgl');
                // The runtime took the context back (too many live ones): the canvas hears it
                // on a later turn, as on the web.
                if (kind === 'webgl') made.onContextLost = function () {
                    fireLater(canvas, 'webglcontextlost', { statusMessage: '' });
                };
            }, attributes);
            if (!context) return null;
            state.context = context;
            state.kind = kind;
            return context;
        };
        canvasProto.toDataURL = function (type, quality) { return canvasDataURL(privateOf(this).context, type, quality, this); };
        canvasProto.getBoundingClientRect = function () { return canvasRect(this); };
    }

    // Element sources of texture uploads: images, and 2D canvases that copy themselves.
    function textureSource(source) {
        return textureSourceOf(source, function (element) {
            var state = privateOf(element);
            // A lost WebGL context has no picture: its canvas is transparent black.
            if (state.kind === 'webgl' && state.context.isContextLost()) return null;
            return state.kind === '2d' || state.kind === 'webgl' ? state.context : null;
        }, function (element) { return !!canvasProto && canvasProto.isPrototypeOf(element); });
    }
    if (nimbo.WebGLRenderingContext) {
        global.WebGLRenderingContext = nimbo.WebGLRenderingContext;
        defineGlConstants(global.WebGLRenderingContext);
        // The WebGL object classes, so that pages can test what they were handed.
        ['WebGLObject', 'WebGLBuffer', 'WebGLFramebuffer', 'WebGLProgram', 'WebGLRenderbuffer', 'WebGLShader',
         'WebGLTexture', 'WebGLUniformLocation', 'WebGLActiveInfo', 'WebGLShaderPrecisionFormat'].forEach(function (name) {
            if (nimbo[name] && !global[name]) global[name] = nimbo[name];
        });
    }
    if (nimbo.CanvasRenderingContext2D) global.CanvasRenderingContext2D = nimbo.CanvasRenderingContext2D;
    // The canvas facade draws canvas elements through their contexts.
    nimbo.__canvasContextOf = function (element) {
        var state = element && typeof element === 'object' ? privates.get(element) : null;
        return state ? state.context : null;
    };
