    /* NativeWrappers.js: what the page script and the mini-game script both build on top of
     * the native objects: touch reports, the audio player, the socket, canvas contexts,
     * request methods and images. Each script wraps these in its own surface (DOM objects for the page, the `wx`
     * objects for a mini-game). Included inside each script's function, after
     * WebGLFacade.js; it uses the script's `nimbo`, `isFunction` and `later`. */

    /* ---------------------------------------------------------------- touches */

    // The touch system's report types 0 to 3, by number; 4 is a tap.
    var TOUCH_TYPE_NAMES = ['Start', 'End', 'Move', 'Cancel'];
    var TOUCH_START = 0, TOUCH_MOVE = 2, TOUCH_TAP = 4;

    // The points down across reports; `makeRecord(id, x, y)` makes the record of one point.
    function TouchTracker(makeRecord) {
        this.down = [];
        this.makeRecord = makeRecord;
    }
    // Applies one report: a start adds its points, a move updates those down, an end or a
    // cancel removes them. Answers the records of the points the report names.
    TouchTracker.prototype.update = function (type, ids, xs, ys) {
        ids = ids || [];
        xs = xs || [];
        ys = ys || [];
        var changed = [];
        for (var i = 0; i < ids.length; i++) {
            var record = this.makeRecord(ids[i], xs[i], ys[i]);
            changed.push(record);
            var at = -1;
            for (var j = 0; j < this.down.length; j++) if (this.down[j].identifier === ids[i]) at = j;
            if (type === TOUCH_START || type === TOUCH_MOVE) {
                if (at >= 0) this.down[at] = record;
                else if (type === TOUCH_START) this.down.push(record);
            } else if (at >= 0) {
                this.down.splice(at, 1);
            }
        }
        return changed;
    };
    // New records of the points still down, in the order they started.
    TouchTracker.prototype.touches = function () {
        var make = this.makeRecord;
        return this.down.map(function (t) { return make(t.identifier, t.pageX, t.pageY); });
    };

    /* ---------------------------------------------------------------- audio */

    // The native player's callbacks and the media events they stand for.
    var NATIVE_AUDIO_EVENTS = {
        onCanplay: 'canplay', onPlay: 'play', onPause: 'pause', onStop: 'stop', onEnd: 'ended',
        onTimeUpdate: 'timeupdate', onError: 'error', onWaiting: 'waiting', onSeeking: 'seeking', onSeeked: 'seeked'
    };
    // A new native player whose events reach emit(name) on a later turn; null without the class.
    function createNativeAudio(emit) {
        var NativeAudio = nimbo.NativeAudio;
        if (!NativeAudio) return null;
        var player = new NativeAudio();
        var callbacks = {};
        Object.keys(NATIVE_AUDIO_EVENTS).forEach(function (name) {
            var event = NATIVE_AUDIO_EVENTS[name];
            callbacks[name] = function () { later(function () { emit(event); }); };
        });
        player.setCallbackObject(callbacks);
        return player;
    }
    // The player's settings and state as properties of a wrapper's prototype; nativeOf(wrapper)
    // gives its player or null.
    function defineAudioProperties(proto, nativeOf) {
        function define(name, fallback, convert) {
            Object.defineProperty(proto, name, {
                get: function () { var n = nativeOf(this); return n ? n[name] : fallback; },
                set: convert ? function (value) { var n = nativeOf(this); if (n) n[name] = convert(value); } : undefined,
                enumerable: true,
                configurable: true
            });
        }
        function bool(value) { return !!value; }
        define('duration', 0);
        define('currentTime', 0, Number);
        define('volume', 1, Number);
        define('loop', false, bool);
        define('autoplay', false, bool);
        define('paused', true);
        ['play', 'pause', 'stop'].forEach(function (name) {
            proto[name] = function () { var n = nativeOf(this); if (n) n[name](); };
        });
    }

    /* ---------------------------------------------------------------- sockets */

    // A native socket opened to the url. `protocols` is an array (joined by ",") or a text;
    // `on` holds open(protocol), message(data), error(description) and close(code, reason,
    // wasClean), the protocol the server chose and the close as the server and the
    // connection gave them. readyState: 0 connecting, 1 open, 2 closing, 3 closed (also
    // after an error).
    function SocketLink(url, protocols, on) {
        var link = this;
        this.readyState = 0;
        this.native = null;
        var NativeSocket = nimbo.WebSocket;
        if (!NativeSocket) {
            this.readyState = 3;
            return;
        }
        var text = Array.isArray(protocols) ? protocols.join(',') : protocols === undefined || protocols === null ? '' : String(protocols);
        this.native = new NativeSocket();
        this.native.open(String(url), text, {
            onOpen: function (protocol) {
                if (link.abandoned) return;
                link.readyState = 1;
                on.open(protocol === undefined ? '' : String(protocol));
            },
            onMsg: function (data) { on.message(data); },
            onError: function (description) {
                link.readyState = 3;
                link.errorSent = true;
                on.error(description);
            },
            onClose: function (code, reason, wasClean) {
                link.readyState = 3;
                if (link.abandoned) {
                    // Closed while connecting: the connection failed, whatever the socket
                    // managed before the close reached it.
                    if (!link.errorSent) on.error('closed before the connection opened');
                    on.close(1006, '', false);
                    return;
                }
                on.close(code === undefined ? 1005 : code, reason === undefined ? '' : String(reason), !!wasClean);
            }
        });
    }
    // Sends a text, an ArrayBuffer or a view's bytes; false when the socket is not open.
    SocketLink.prototype.send = function (data) {
        if (!this.native || this.readyState !== 1) return false;
        if (ArrayBuffer.isView(data)) data = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
        else if (!(data instanceof ArrayBuffer)) data = data === undefined ? '' : String(data);
        this.native.send(data);
        return true;
    };
    // The bytes sent and not yet written to the connection.
    SocketLink.prototype.bufferedAmount = function () {
        return this.native && isFunction(this.native.bufferedAmount) ? this.native.bufferedAmount() : 0;
    };
    // Closes with the code and reason (a close frame without a code when none is given).
    // A close while the page still sees the socket connecting fails the connection, even
    // when its handshake has just finished and the open is on its way to the page.
    SocketLink.prototype.close = function (code, reason) {
        if (this.readyState === 0) this.abandoned = true;
        if (this.readyState < 2) this.readyState = 2;
        if (!this.native) return;
        if (code === undefined) this.native.close();
        else this.native.close(code | 0, reason === undefined ? '' : String(reason));
    };

    /* ---------------------------------------------------------------- canvas contexts */

    // "webgl" or "2d" for a getContext type, else null.
    function canvasContextKind(type) {
        type = String(type).toLowerCase();
        return type === 'webgl' || type === 'experimental-webgl' ? 'webgl' : type === '2d' ? '2d' : null;
    }
    // A canvas width or height set by script, as HTML takes it: an unsigned long, and the
    // default (300 wide, 150 high) for one beyond 2^31 - 1 (a negative number among them).
    function canvasSide(value, name) {
        var side = value >>> 0;
        return side > 2147483647 ? (name === 'width' ? 300 : 150) : side;
    }
    // Gives the context its canvas's width or height.
    function resizeCanvasContext(context, name, value) {
        var setter = name === 'width' ? 'setCanvasWidth' : 'setCanvasHeight';
        if (context && isFunction(context[setter])) context[setter](value);
    }
    // A canvas's width or height set by script: the context takes the size and starts over
    // as on the web, even at the size it had (a 2D context's picture is cleared and its whole
    // state goes back to the defaults).
    function setCanvasContextSide(context, name, value) {
        resizeCanvasContext(context, name, value);
        if (context && isFunction(context.nativeReset)) context.nativeReset();
    }
    // A new context of the kind for the canvas, drawing on the screen when onScreen (a WebGL
    // context draws off screen while the native renderer is in use), sized like the canvas;
    // null when the kind has no class. `prepare(context)` runs before the context is sized.
    // `attributes` are the context attributes the page asked for (WebGL's preserveDrawingBuffer
    // and alpha).
    function createCanvasContext(canvas, kind, onScreen, textureSource, prepare, attributes) {
        var context = null;
        if (kind === 'webgl' && nimbo.WebGLRenderingContext) {
            var given = attributes && typeof attributes === 'object' ? attributes : {};
            var preserve = !!given.preserveDrawingBuffer;
            var alpha = given.alpha === undefined ? true : !!given.alpha;
            var premultiplied = given.premultipliedAlpha === undefined ? true : !!given.premultipliedAlpha;
            context = nimbo.WebGLRenderingContext.create(onScreen && !nimbo.nativeRender, preserve, alpha, premultiplied);
            if (context) decorateWebGL(context, canvas, textureSource, preserve, alpha, premultiplied);
        } else if (kind === '2d' && nimbo.CanvasRenderingContext2D) {
            context = nimbo.CanvasRenderingContext2D.create(onScreen);
        }
        if (!context) return null;
        if (prepare) prepare(context);
        try { context.canvas = canvas; } catch (e) { /* a read-only native member */ }
        resizeCanvasContext(context, 'width', canvas.width);
        resizeCanvasContext(context, 'height', canvas.height);
        return context;
    }
    // The canvas's picture as a data URL: a 2D context exports its pixels; a canvas with no
    // context is a transparent picture of its size (as PNG, whatever type is asked); an empty
    // canvas, or a context that exports nothing, reads as "data:,".
    function canvasDataURL(context, type, quality, canvas) {
        if (context && isFunction(context.toDataURL)) return context.toDataURL(type, quality);
        if (!context && canvas) {
            var png = transparentPng(canvas.width, canvas.height);
            if (png) return 'data:image/png;base64,' + nimbo.btoa_atob(png, true);
        }
        return 'data:,';
    }
    // A PNG (as a byte string) of width x height transparent pixels, 8-bit RGBA: its one
    // IDAT holds a fixed-code deflate stream of the rows' zero bytes, one literal then
    // matches of 258 bytes at distance 1, so even a large canvas gives a small file. Null
    // for an empty size, or one past the area a browser gives a canvas.
    var crcTable = null;
    function crc32(bytes) {
        if (!crcTable) {
            crcTable = [];
            for (var n = 0; n < 256; n++) {
                var c = n;
                for (var k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
                crcTable[n] = c >>> 0;
            }
        }
        var crc = 0xFFFFFFFF;
        for (var i = 0; i < bytes.length; i++) crc = crcTable[(crc ^ bytes.charCodeAt(i)) & 0xFF] ^ (crc >>> 8);
        return (crc ^ 0xFFFFFFFF) >>> 0;
    }
    function transparentPng(width, height) {
        width = Math.floor(+width);
        height = Math.floor(+height);
        if (!(width > 0 && height > 0) || width > 32767 || height > 32767 || width * height > 268435456) return null;
        var be32 = function (v) {
            return String.fromCharCode((v >>> 24) & 0xFF, (v >>> 16) & 0xFF, (v >>> 8) & 0xFF, v & 0xFF);
        };
        var chunk = function (kind, data) { return be32(data.length) + kind + data + be32(crc32(kind + data)); };
        // Deflate bits go out lowest first; a fixed code goes out from its top bit.
        var out = [], bits = 0, count = 0;
        var put = function (value, length) {
            bits |= value << count;
            count += length;
            while (count >= 8) {
                out.push(bits & 0xFF);
                bits >>>= 8;
                count -= 8;
            }
        };
        var putCode = function (code, length) {
            for (var i = length - 1; i >= 0; i--) put((code >>> i) & 1, 1);
        };
        var total = height * (1 + 4 * width);  // each row: filter byte 0, then RGBA zeros
        put(1, 1);           // last block
        put(1, 2);           // fixed codes
        putCode(0x30, 8);    // literal 0
        var left = total - 1;
        // Length 258 (code 0xC5, 8 bits) and distance 1 (code 0, 5 bits), as one 13-bit run.
        for (; left >= 258; left -= 258) put(0xA3, 13);
        for (; left > 0; left--) putCode(0x30, 8);
        putCode(0, 7);       // end of block
        if (count > 0) put(0, 8 - count);
        var stream = '\x78\x01';
        for (var i = 0; i < out.length; i += 8192) stream += String.fromCharCode.apply(null, out.slice(i, i + 8192));
        // Adler-32 of zeros: the sum stays 1 and the second sum counts the bytes.
        stream += be32(((total % 65521) * 65536 + 1) >>> 0);
        return '\x89PNG\r\n\x1a\n' + chunk('IHDR', be32(width) + be32(height) + '\x08\x06\x00\x00\x00') +
               chunk('IDAT', stream) + chunk('IEND', '');
    }
    // What a texture upload takes from a source: {canvas} (the 2D or WebGL context of a
    // canvas, which copies its picture or its drawing buffer itself), {pixels, width, height}
    // (image data's straight RGBA, or null pixels for a canvas without a context: transparent
    // black of its size) or {image} (the native image behind an element, or the source
    // itself). contextOf(source) gives a canvas's context, else null; isCanvas(source) tells
    // a canvas.
    function textureSourceOf(source, contextOf, isCanvas) {
        if (!source || typeof source !== 'object') return { image: source };
        var context = contextOf(source);
        if (context) return { canvas: context };
        if (isCanvas(source)) return { pixels: null, width: source.width, height: source.height };
        if (global.ImageData && source instanceof global.ImageData)
            return { pixels: source.data, width: source.width, height: source.height };
        if (source.nativeImage) return { image: source.nativeImage };
        return { image: source };
    }

    /* ---------------------------------------------------------------- requests */

    // Whether a text is an HTTP method (a token: letters, digits and !#$%&'*+-.^_`|~).
    function isHttpMethod(text) { return typeof text === 'string' && /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/.test(text); }

    /* ---------------------------------------------------------------- images */

    // A new native image whose load and error reach the two callbacks; null without the class.
    function createNativeImage(onLoad, onError) {
        var NativeImage = nimbo.Image;
        if (!NativeImage) return null;
        var image = new NativeImage();
        image.onload = onLoad;
        image.onerror = onError;
        return image;
    }
    // A data: URL is decoded by the native image itself; every other source is a file to
    // fetch first, "base64," in its address or not. The scheme is read as a URL's is: after
    // any leading blanks and control characters, in any letter case.
    function isDataUrl(text) { return /^[\x00-\x20]*data:/i.test(String(text)); }
    // The data: URL without its leading blanks, its scheme in lower case (the native image
    // reads it either way).
    function plainDataUrl(text) { return String(text).replace(/^[\x00-\x20]*data:/i, 'data:'); }
