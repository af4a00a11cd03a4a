/* WebGame.js: the page environment of a web game. It turns the native functions and classes
 * of `nimbo_native` into the browser objects a game written for a web page expects, and
 * fills in the functions of `nimbo_native` that the runtime calls (page loaded, resize,
 * pause and resume, touches, errors, rejected promises, console encoding, the host bridge).
 *
 * The script is one closure: the helpers of its first section, then one part a concern, each
 * a file of this folder that an include line pulls in here, in the order below (each part
 * may use the names of the parts before it, and the functions of any part). Nothing of it is
 * visible to the game but the globals it installs. The parts it shares with the mini-game
 * script are WebGLFacade.js, NativeWrappers.js, ColorParser.js, ScriptGlobals.js,
 * HostMessages.js and CanvasFacade.js; the others are its own.
 * Sections:
 *   helpers - private state, native calls, logging; events and event targets (WebEvents.js)
 *   shared native wrappers
 *   colours and styles (WebStyles.js)
 *   window (WebWindow.js), timers, animation frames, Promise, console (WebConsole.js),
 *   location (WebLocation.js)
 *   document and elements, script elements, anchors (WebDocument.js), touch (WebTouch.js),
 *   input and text areas (WebTextInput.js)
 *   resources and media: Blob and URL (WebBlob.js), images (WebImage.js), requests
 *   (WebRequest.js), audio elements (WebAudioElement.js) and contexts (WebAudio.js), video
 *   (WebVideo.js), sockets (WebSocket.js), storage (WebStorage.js), IndexedDB
 *   (WebIndexedDB.js), canvas elements and contexts with the WebGL command batch
 *   (GLBatchWriter.js, WebCanvas.js), the native renderer's entry points (WebNativeRender.js)
 *   runtime entry points and the host bridge
 *   canvas 2D members
 */
(function (global) {
    'use strict';
    var nimbo = global.nimbo_native;
    if (!nimbo) {
        global.window = global;
        return;
    }
    var mode = nimbo.mode | 0;
    var console = global.console || (global.console = {});

    /* ---------------------------------------------------------------- helpers */

    // Private state of objects (event targets, styles, elements) lives here, not in properties.
    var privates = new WeakMap();
    function privateOf(object) {
        var state = privates.get(object);
        if (!state) {
            state = {};
            privates.set(object, state);
        }
        return state;
    }

    function isFunction(value) { return typeof value === 'function'; }
    function nativeCall(name) {
        var fn = nimbo[name];
        if (!isFunction(fn)) return undefined;
        return fn.apply(nimbo, Array.prototype.slice.call(arguments, 1));
    }
    // Writes a line to the runtime's log at a level 0 (debug) to 3 (error).
    function nativeLog(level, text) { nativeCall('log', level, String(text)); }
    function downloadFailed(url, code) {
        console.error('Downloading ' + url + ' FAILED. errorCode: ' + code);
    }
    // The error record of a failed request is a JSON text with "url", "path" and "code".
    function errorCode(record) {
        try {
            var parsed = typeof record === 'string' ? JSON.parse(record) : record;
            if (parsed && parsed.code !== undefined) return parsed.code;
        } catch (e) { /* not JSON: the text itself is the code */ }
        return record;
    }
    function toNumber(text) {
        var n = parseInt(text, 10);
        return isNaN(n) ? 0 : n;
    }

    // Events and event targets.
// @include WebEvents.js

    /* ---------------------------------------------------------------- shared native wrappers */

    // The WebGL 1 constants and context members, and the touch, audio, socket, canvas and
    // image wrappers that the mini-game script shares.
// @include WebGLFacade.js
// @include NativeWrappers.js

    /* ---------------------------------------------------------------- colours and styles */

// @include ColorParser.js
// @include WebStyles.js

    /* ---------------------------------------------------------------- window */

// @include WebWindow.js

    /* ---------------------------------------------------------------- timers, frames, Promise */

    // Shared with the mini-game script, which installs them itself when it runs alone.
// @include ScriptGlobals.js
    // The WebGL command batch goes out after each frame's callbacks.
    installScriptGlobals(function () { if (glBatch) glBatch.flush(); });

    /* ---------------------------------------------------------------- console */

// @include WebConsole.js

    /* ---------------------------------------------------------------- location */

// @include WebLocation.js

    /* ---------------------------------------------------------------- document and elements */

// @include WebDocument.js

    /* ---------------------------------------------------------------- touch */

// @include WebTouch.js

    /* ---------------------------------------------------------------- input and text areas */

// @include WebTextInput.js

    /* ---------------------------------------------------------------- resources and media */

    // Blob and URL, images, requests, audio and video elements, the audio contexts,
    // sockets, storage, IndexedDB, canvas elements and contexts, the renderer glue.
// @include WebBlob.js
// @include WebImage.js
// @include WebRequest.js
// @include WebAudioElement.js
// @include WebAudio.js

    // Images and sounds made by tag are elements with the behaviour of Image and Audio
    // (before the page has a tree to make elements in, the objects of those constructors).
    var createDomElement = document.createElement;
    document.createElement = function (tagName) {
        var tag = String(tagName).toLowerCase();
        var element = createDomElement.call(document, tagName);
        if (tag === 'img') return element ? makeImageElement(element) : new Image();
        if (tag === 'audio') return element ? makeAudioElement(element) : new Audio();
        return element;
    };

// @include WebVideo.js
// @include WebSocket.js
// @include WebStorage.js
// @include WebIndexedDB.js

    // The WebGL command batch (runtime option "nativeGLBatch") that the canvas contexts write.
// @include GLBatchWriter.js
// @include WebCanvas.js
// @include WebNativeRender.js

    /* ---------------------------------------------------------------- runtime entry points */

    nimbo.onResize = function (width, height) {
        setInnerSize(width, height);
        deliver(global, 'resize');
    };
    // The text of a thrown value. One that has none (its toString throws, or it has no way
    // to text) is named by its kind, "[object Object]", so the page's error handlers still
    // run and say something.
    function thrownText(value) {
        try {
            return String(value);
        } catch (e) {
            try {
                return Object.prototype.toString.call(value);
            } catch (again) {
                return 'exception';
            }
        }
    }
    // A field of a thrown value, undefined when reading it throws.
    function thrownField(value, name) {
        try {
            return value ? value[name] : undefined;
        } catch (e) {
            return undefined;
        }
    }
    nimbo.onError = function (error) {
        var text = thrownField(error, 'message');
        var message = thrownText(text !== undefined ? text : error);
        var filename = thrownField(error, 'sourceURL') || thrownField(error, 'filename') || '';
        var lineno = thrownField(error, 'line') || thrownField(error, 'lineno') || 0;
        var colno = thrownField(error, 'column') || thrownField(error, 'colno') || 0;
        // A handler that throws hides nothing from the listeners after it: its own error is
        // told in the console and the log (not to the handlers again), as on the web.
        if (isFunction(global.onerror)) {
            try {
                global.onerror(message, filename, lineno, colno, error);
            } catch (e) {
                if (isFunction(nimbo.reportError)) nimbo.reportError(e);
                else console.error(e);
            }
        }
        deliverAlong([global], makeEvent('error', {
            message: message, filename: filename, lineno: lineno, colno: colno, error: error
        }), true);
    };
    nimbo.onUncaughtReject = function (promise, reason) {
        deliver(global, 'unhandledrejection', { promise: promise, reason: reason });
    };
    nimbo.onPause = function () { deliver(global, 'blur'); };
    nimbo.onResume = function () { deliver(global, 'focus'); };
    function setReadyState(state) {
        document.readyState = state;
        deliver(document, 'readystatechange');
    }
    // The page's last node is in the tree; its deferred scripts run next, then onHtmlLoaded.
    nimbo.onHtmlParsed = function () {
        if (document.readyState === 'loading') setReadyState('interactive');
    };
    nimbo.onHtmlLoaded = function () {
        console.log('onHtmlLoaded');
        runSteps([
            function () { if (document.readyState === 'loading') setReadyState('interactive'); },
            function () { deliver(document, 'DOMContentLoaded'); },
            function () { deliver(global, 'DOMContentLoaded'); },
            function () {
                whenScriptsLoaded(function () {
                    runSteps([function () { setReadyState('complete'); }, function () { deliver(global, 'load'); }]);
                });
            }
        ]);
    };
    nimbo.launch = function (url) { currentLocation = new Location(url); };

    /* The host bridge (page mode). */
// @include HostMessages.js
    function engineLibrary() {
        var lib = global.nimbo;
        return lib && typeof lib === 'object' ? lib : null;
    }
    if (mode === 0) {
        // The engine library takes bridge messages when it has its receiver (the global
        // `nimbo` alone is no sign of it: the canvas facade makes one for its font table).
        nimbo.invokeCallback = function (text) {
            var lib = engineLibrary();
            var receiver = lib && (lib.ExternalInterface && isFunction(lib.ExternalInterface.receivedPluginInfo)
                ? lib.ExternalInterface : isFunction(lib.receivedPluginInfo) ? lib : null);
            if (receiver) {
                receiver.receivedPluginInfo(text);
                return;
            }
            callHostMessage(text, 'invokeCallback: window has no function ');
        };

        var rawSystemInfo = nimbo.getSystemInfo;
        if (isFunction(rawSystemInfo)) {
            nimbo.getSystemInfo = global.getSystemInfo = function () {
                try {
                    return JSON.parse(rawSystemInfo.call(nimbo));
                } catch (e) {
                    return {};
                }
            };
        }

        global.nativeLoadArchive = function (url, callback) {
            var finished = false;
            function finish(ok, code) {
                if (finished) return;
                finished = true;
                if (!ok && code !== undefined) downloadFailed(url, code);
                var fn = callback && callback[ok ? 'success' : 'error'];
                if (isFunction(fn)) fn.call(callback);
            }
            nimbo.loadResource(String(url), {
                onHeader: function (headers, status) { if (status !== 200) finish(false, status); },
                onSuccess: function (requestUrl, path) { finish(!!nativeCall('loadArchive', path)); },
                onError: function (record) { finish(false, errorCode(record)); },
                onTimeout: function (record) { finish(false, errorCode(record)); }
            });
        };
        global.closeLoadingView = function () {
            var lib = engineLibrary();
            if (lib && lib.ExternalInterface && isFunction(lib.ExternalInterface.call))
                lib.ExternalInterface.call('@nimboCustomGameStarted', '1');
        };
        global.ExternalInterface = {
            call: function (name, value) {
                nativeCall('sendInfoToPlugin', JSON.stringify({ functionName: name, value: value }));
            },
            addCallback: function (name, fn) {
                var lib = engineLibrary();
                if (lib && lib.ExternalInterface && isFunction(lib.ExternalInterface.addCallback))
                    lib.ExternalInterface.addCallback(name, fn);
            }
        };
    }

    /* ---------------------------------------------------------------- canvas 2D members */

// @include CanvasFacade.js
})(this);
