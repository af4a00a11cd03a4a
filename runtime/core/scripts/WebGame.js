/* WebGame.js: the page environment of a web game. It turns the native functions and classes
 * of `nimbo_native` into the browser objects a game written for a web page expects, and
 * fills in the functions of `nimbo_native` that the runtime calls (page loaded, resize,
 * pause and resume, touches, errors, rejected promises, console encoding, the host bridge).
 *
 * The script is one closure made of sections that share the helpers of the first section.
 * Nothing of it is visible to the game but the globals it installs. Include lines pull in
 * the parts it shares with the mini-game script (WebGLFacade.js, NativeWrappers.js,
 * ScriptGlobals.js, ColorParser.js, CanvasFacade.js) and the WebGL command-batch writer
 * (GLBatchWriter.js).
 * Sections:
 *   helpers - private state, later turns, logging, events and event targets
 *   shared native wrappers
 *   colours and styles
 *   window, timers, animation frames, Promise, console, location
 *   document and elements, script elements, anchors, touch, input and text areas
 *   resources and media: Blob, then (image, audio, video, requests, sockets, storage,
 *   canvas elements and contexts, renderer glue) added at the marked place near the end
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

    /* Events */

    function Event(type, init) {
        this.type = String(type);
        this.bubbles = !!(init && init.bubbles);
        this.cancelable = !!(init && init.cancelable);
        this.cancelBubble = false;
        this.target = null;
        this.timeStamp = Date.now();
    }
    Event.prototype.initEvent = function (type, bubbles, cancelable) {
        this.type = String(type);
        this.bubbles = !!bubbles;
        this.cancelable = !!cancelable;
    };
    // A cancelable event remembers that its default was refused; stopping it ends its way
    // through the page after the current target (immediately: before the next listener).
    Event.prototype.preventDefault = function () { if (this.cancelable) this.defaultPrevented = true; };
    Event.prototype.stopPropagation = function () { this.cancelBubble = true; };
    Event.prototype.stopImmediatePropagation = function () {
        this.cancelBubble = true;
        privateOf(this).stopNow = true;
    };
    Event.prototype.defaultPrevented = false;
    // (type, canBubble, cancelable, view, detail, screenX, screenY, clientX, clientY, ctrlKey,
    // altKey, shiftKey, metaKey, button, relatedTarget)
    Event.prototype.initMouseEvent = function (type, bubbles, cancelable, view, detail, screenX, screenY,
                                               clientX, clientY, ctrlKey, altKey, shiftKey, metaKey, button,
                                               relatedTarget) {
        this.initEvent(type, bubbles, cancelable);
        this.view = view === undefined ? null : view;
        this.detail = detail | 0;
        this.screenX = +screenX || 0;
        this.screenY = +screenY || 0;
        this.clientX = this.pageX = +clientX || 0;
        this.clientY = this.pageY = +clientY || 0;
        this.ctrlKey = !!ctrlKey;
        this.altKey = !!altKey;
        this.shiftKey = !!shiftKey;
        this.metaKey = !!metaKey;
        this.button = button | 0;
        this.relatedTarget = relatedTarget === undefined ? null : relatedTarget;
    };

    function CustomEvent(type, init) {
        Event.call(this, type, init);
        this.detail = init && init.detail !== undefined ? init.detail : null;
    }
    CustomEvent.prototype = Object.create(Event.prototype);
    CustomEvent.prototype.constructor = CustomEvent;
    CustomEvent.prototype.initCustomEvent = function (type, bubbles, cancelable, detail) {
        this.initEvent(type, bubbles, cancelable);
        this.detail = detail;
    };

    // The class of the touch events the page gets: lists of touch records.
    function TouchEvent(type, init) {
        Event.call(this, type, init);
        this.touches = init && init.touches || [];
        this.targetTouches = init && init.targetTouches || [];
        this.changedTouches = init && init.changedTouches || [];
        this.altKey = this.ctrlKey = this.metaKey = this.shiftKey = false;
    }
    TouchEvent.prototype = Object.create(Event.prototype);
    TouchEvent.prototype.constructor = TouchEvent;

    function makeEvent(type, fields) {
        var event = new Event(type);
        for (var key in fields) event[key] = fields[key];
        return event;
    }

    /* Event targets: per type either one listener or an array of them (functions or objects
     * with handleEvent). A dispatch calls the "on" property first, then a copy of the list. */

    function addListener(target, type, listener) {
        if (!isFunction(listener) && !(listener && isFunction(listener.handleEvent))) return;
        type = String(type);
        var state = privateOf(target);
        var map = state.listeners || (state.listeners = {});
        var list = map[type];
        if (!list) {
            map[type] = listener;
        } else if (Array.isArray(list)) {
            if (list.indexOf(listener) < 0) list.push(listener);
        } else if (list !== listener) {
            map[type] = [list, listener];
        }
    }
    function removeListener(target, type, listener) {
        type = String(type);
        var map = privateOf(target).listeners;
        if (!map || !map[type]) return;
        var list = map[type];
        if (list === listener) {
            delete map[type];
        } else if (Array.isArray(list)) {
            var at = list.indexOf(listener);
            if (at < 0) return;
            list.splice(at, 1);
            if (list.length === 0) delete map[type];
        }
    }
    function listenersOf(target, type) {
        var map = privateOf(target).listeners;
        var list = map && map[type];
        if (!list) return [];
        return Array.isArray(list) ? list.slice() : [list];
    }
    function callListener(target, listener, event) {
        if (isFunction(listener)) listener.call(target, event);
        else if (listener && isFunction(listener.handleEvent)) listener.handleEvent(event);
    }
    // The handler of an element's "on..." attribute, compiled as a function of `event`.
    function attributeHandler(target, name) {
        if (!isFunction(target.getAttribute)) return null;
        var text;
        try { text = target.getAttribute(name); } catch (e) { return null; }
        if (typeof text !== 'string' || text === '') return null;
        try {
            /* jshint evil: true */
            return new Function('event', text);
        } catch (e) {
            console.error(e);
            return null;
        }
    }
    // The calls an event makes at one object it reaches: the "on" handler (unless skipped),
    // then the listeners registered when it arrives there.
    function callsAt(node, event, skipHandler) {
        var type = event.type, calls = [];
        if (!skipHandler) {
            var handler = node['on' + type];
            if (!isFunction(handler)) handler = attributeHandler(node, 'on' + type);
            if (isFunction(handler)) calls.push(function () { handler.call(node, event); });
        }
        var list = listenersOf(node, type);
        if (type === 'error' && list.length === 0 && !isFunction(node.onerror)) {
            console.log('unhandled error event');
        }
        list.forEach(function (listener) { calls.push(function () { callListener(node, listener, event); }); });
        return calls;
    }
    // The calls of an event sent along `path` (its target first), one at a time: each call
    // of next() answers the next one to make, or null once a listener stopped the event or
    // the path has ended.
    function eventCalls(path, event, skipHandler) {
        var node = 0, calls = [], at = 0;
        event.target = path[0];
        return function next() {
            if (privateOf(event).stopNow) return null;
            while (at >= calls.length) {
                if (node >= path.length || event.cancelBubble) return null;
                event.currentTarget = path[node];
                calls = callsAt(path[node], event, skipHandler && node === 0);
                at = 0;
                node++;
            }
            return calls[at++];
        };
    }
    // Makes the calls of an event now; answers how many were made.
    function sendAlong(path, event, skipHandler) {
        var next = eventCalls(path, event, skipHandler), call, called = 0;
        while ((call = next())) {
            call();
            called++;
        }
        return called;
    }
    // An event that the runtime delivers (a touch, a load, a request's progress): when the
    // runtime called the running script directly, each handler and listener runs as a task
    // of its own, so the page's microtasks run after each one, as in a browser; elsewhere
    // they all run now. Answers how many calls were made now.
    function deliverAlong(path, event, skipHandler) {
        var next = eventCalls(path, event, skipHandler);
        var first = next();
        if (!first) return 0;
        var task = function (call) {
            return function () {
                try {
                    call();
                } finally {
                    var following = next();
                    if (following) queueTask(task(following));
                }
            };
        };
        if (queueTask(task(first))) return 0;
        first();
        var called = 1;
        for (var call = next(); call; call = next()) {
            call();
            called++;
        }
        return called;
    }
    function dispatch(target, event, skipHandler) {
        if (!event) return true;
        sendAlong([target], event, skipHandler);
        return true;
    }
    function fire(target, type, fields) { return dispatch(target, makeEvent(type, fields)); }
    function deliver(target, type, fields) { return deliverAlong([target], makeEvent(type, fields), false); }
    // Steps that the runtime's call makes in order (a state change with its event, then the
    // next): each a task of its own when the runtime called the running script directly, so
    // that a step's listeners, and their microtasks, run before the next step.
    function runSteps(steps) {
        steps.forEach(function (step) { if (!queueTask(step)) step(); });
    }
    function later(fn) { global.setTimeout(fn, 0); }
    function fireLater(target, type, fields) { later(function () { deliver(target, type, fields); }); }

    // Called without a receiver (a bare addEventListener in page code), they act on window.
    function targetOf(self) { return self === undefined || self === null ? global : self; }
    var eventTargetMethods = {
        addEventListener: function (type, listener) { addListener(targetOf(this), type, listener); },
        removeEventListener: function (type, listener) { removeListener(targetOf(this), type, listener); },
        dispatchEvent: function (event) { return dispatch(targetOf(this), event); },
        // The same dispatch on a later turn.
        dispatchEventLater: function (event) {
            var self = targetOf(this);
            if (event) later(function () { deliverAlong([self], event, false); });
            return true;
        }
    };
    /* EventTarget: the interface of every event target, constructible as on the web (pages
     * derive their own classes from it). The page's nodes and its document are EventTargets. */
    function EventTarget() {
        if (!(this instanceof EventTarget))
            throw new TypeError("Failed to construct 'EventTarget': Please use the 'new' operator");
    }
    for (var targetMethod in eventTargetMethods) {
        Object.defineProperty(EventTarget.prototype, targetMethod, {
            value: eventTargetMethods[targetMethod], writable: true, configurable: true, enumerable: false
        });
    }
    function makeEventTarget(object) {
        for (var name in eventTargetMethods) {
            Object.defineProperty(object, name, {
                value: eventTargetMethods[name], writable: true, configurable: true, enumerable: false
            });
        }
        return object;
    }

    /* ---------------------------------------------------------------- shared native wrappers */

    // The WebGL 1 constants and context members, and the touch, audio, socket, canvas and
    // image wrappers that the mini-game script shares.
// @include WebGLFacade.js
// @include NativeWrappers.js

    /* ---------------------------------------------------------------- colours and styles */

// @include ColorParser.js


    /* Style objects, one per element, made on first access. */
    var styleNumbers = ['width', 'height', 'left', 'top', 'right', 'bottom', 'paddingLeft', 'paddingBottom', 'fontSize'];
    var styleHooks = { width: 'onWidthChanged', height: 'onHeightChanged', left: 'onLeftChanged', top: 'onTopChanged' };

    function Style(owner) {
        var state = privateOf(this);
        state.owner = owner;
        state.values = {};
        state.texts = {};
        state.scaleX = 1;
        state.scaleY = 1;
        state.offsetX = 0;
        state.offsetY = 0;
        state.transform = '';
        state.color = '';
        state.colorValue = 0x000000FF;  // black until a colour is set
        state.verticalAlign = 'top';
        state.transformOrigin = '';
    }
    function callHook(state, hook, value) {
        var owner = state.owner;
        if (owner && isFunction(owner[hook])) owner[hook](value);
    }
    styleNumbers.forEach(function (name) {
        Object.defineProperty(Style.prototype, name, {
            get: function () {
                var state = privateOf(this);
                return name in state.texts ? state.texts[name] : '';
            },
            set: function (text) {
                var state = privateOf(this);
                state.values[name] = toNumber(text);
                state.texts[name] = String(text);
                if (styleHooks[name]) callHook(state, styleHooks[name], state.values[name]);
            },
            enumerable: true
        });
    });
    Object.defineProperties(Style.prototype, {
        transform: {
            get: function () { return privateOf(this).transform; },
            set: function (text) {
                var state = privateOf(this);
                state.transform = String(text);
                var m = /^\s*matrix\s*\(([^)]*)\)/.exec(state.transform);
                var s = /^\s*scale\s*\(([^)]*)\)/.exec(state.transform);
                if (m) {
                    var v = m[1].split(',').map(parseFloat);
                    state.scaleX = v[0];
                    state.scaleY = v[3];
                    state.offsetX = v[4];
                    state.offsetY = v[5];
                } else if (s) {
                    var w = s[1].split(',').map(parseFloat);
                    state.scaleX = w[0];
                    state.scaleY = w.length > 1 ? w[1] : w[0];
                    state.offsetX = 0;
                    state.offsetY = 0;
                }
                callHook(state, 'onTransformChanged', state.transform);
            },
            enumerable: true
        },
        color: {
            get: function () { return privateOf(this).color; },
            set: function (text) {
                var state = privateOf(this);
                state.color = String(text);
                state.colorValue = parseColorString(state.color);
            },
            enumerable: true
        },
        verticalAlign: {
            get: function () { return privateOf(this).verticalAlign; },
            set: function (text) { privateOf(this).verticalAlign = String(text); },
            enumerable: true
        },
        'transform-origin': {
            get: function () { return privateOf(this).transformOrigin; },
            set: function (text) { privateOf(this).transformOrigin = String(text); },
            enumerable: true
        }
    });
    // The numbers behind a style, for the sections that lay out native views.
    function styleState(style) {
        var state = privateOf(style);
        return {
            left: state.values.left || 0, top: state.values.top || 0,
            width: state.values.width, height: state.values.height,
            paddingLeft: state.values.paddingLeft || 0, paddingBottom: state.values.paddingBottom || 0,
            scaleX: isNaN(state.scaleX) ? 1 : state.scaleX, scaleY: isNaN(state.scaleY) ? 1 : state.scaleY,
            offsetX: state.offsetX || 0, offsetY: state.offsetY || 0,
            color: state.color, colorValue: state.colorValue,
            verticalAlign: state.verticalAlign === 'middle' ? 2 : state.verticalAlign === 'bottom' ? 1 : 0,
            fontSize: state.values.fontSize
        };
    }
    function styleOf(element) {
        if (!element || (typeof element !== 'object' && !isFunction(element))) return null;
        var state = privateOf(element);
        if (!state.style) state.style = new Style(element);
        return state.style;
    }

    /* ---------------------------------------------------------------- window */

    global.window = global;
    global.self = global;
    makeEventTarget(global);
    global.Event = Event;
    global.EventTarget = EventTarget;
    global.CustomEvent = CustomEvent;
    global.TouchEvent = TouchEvent;

    global.innerWidth = nativeCall('getWindowInnerWidth') || 0;
    global.innerHeight = nativeCall('getWindowInnerHeight') || 0;
    global.pageXOffset = 0;
    global.pageYOffset = 0;
    global.clientLeft = 0;
    global.clientTop = 0;
    // The screen is the view the game fills.
    global.screen = { width: global.innerWidth, height: global.innerHeight,
                      availWidth: global.innerWidth, availHeight: global.innerHeight };
    global.devicePixelRatio = nativeCall('getDevicePixelRatio') || 1;
    global.URL = {
        createObjectURL: function (object) { return object; },
        revokeObjectURL: function () {}
    };
    var userAgent = String(nativeCall('getUserAgent') || '');
    var slash = userAgent.indexOf('/');
    global.navigator = {
        vendor: 'Nimbo Runtime',
        language: 'zh-CN',
        userAgent: userAgent,
        platform: String(nativeCall('getPlatform') || ''),
        appVersion: slash >= 0 ? userAgent.slice(slash + 1) : userAgent
    };
    global.alert = function (text) {
        console.log('alert ' + text);
        nativeCall('alert', String(text));
    };
    global.scrollTo = function () {};
    global.focus = function () {};
    global.ontouchstart = null;
    global.performance = { now: function () { return nimbo.performanceNow(); } };
    global.history = {};
    global.btoa = function (text) { return nimbo.btoa_atob(String(text), true); };
    global.atob = function (text) { return nimbo.btoa_atob(String(text), false); };

    function setInnerSize(width, height) {
        global.innerWidth = width;
        global.innerHeight = height;
        global.screen.width = global.screen.availWidth = width;
        global.screen.height = global.screen.availHeight = height;
    }

    /* ---------------------------------------------------------------- timers, frames, Promise */

    // Shared with the mini-game script, which installs them itself when it runs alone.
// @include ScriptGlobals.js
    // The WebGL command batch goes out after each frame's callbacks.
    installScriptGlobals(function () { if (glBatch) glBatch.flush(); });

    /* ---------------------------------------------------------------- console */

    function joinArgs(args) {
        var parts = [];
        for (var i = 0; i < args.length; i++) {
            var a = args[i];
            if (typeof a === 'string') parts.push(a);
            else if (a instanceof Error) parts.push(a.stack ? a + '\n' + a.stack : String(a));
            else if (a !== null && typeof a === 'object') {
                try { parts.push(JSON.stringify(a)); } catch (e) { parts.push(String(a)); }
            } else parts.push(String(a));
        }
        return parts.join(' ');
    }
    if (!nimbo.nativeConsole && !nimbo.jsinspector) {
        [['debug', 0], ['info', 1], ['log', 1], ['warn', 2], ['error', 3]].forEach(function (entry) {
            var original = console[entry[0]];
            console[entry[0]] = function () {
                if (isFunction(original)) original.apply(console, arguments);
                nativeLog(entry[1], joinArgs(arguments));
            };
        });
        console.assert = function (condition) {
            if (condition) return;
            var rest = Array.prototype.slice.call(arguments, 1);
            nativeLog(3, joinArgs(['Assertion failed:'].concat(rest)));
        };
    }
    ['debug', 'info', 'log', 'warn', 'error'].forEach(function (name) {
        if (!isFunction(console[name])) console[name] = function () {};
    });

    /* encodeArgs: the console hook's arguments as {a: [...], o: [...]}; objects go by
     * reference into `o`, at most 100 of them. */
    var typedArrayKinds = [
        ['Int8Array', 31], ['Uint8Array', 32], ['Uint8ClampedArray', 33], ['Int16Array', 34],
        ['Uint16Array', 35], ['Int32Array', 36], ['Uint32Array', 37], ['Float32Array', 38], ['Float64Array', 39]
    ];
    function objectKind(value) {
        if (value instanceof String) return { k: 3, v: String(value) };
        if (value instanceof Number) return { k: 2, v: Number(value) };
        if (value instanceof Boolean) return { k: 1, v: value.valueOf() };
        if (value instanceof Error) return { k: 20, name: value.name, message: value.message, stack: value.stack };
        if (value instanceof Date) return { k: 4, v: value.getTime() };
        if (value instanceof RegExp) return { k: 5, v: String(value) };
        if (Array.isArray(value)) return { k: 10, length: value.length };
        if (value instanceof ArrayBuffer) return { k: 30, length: value.byteLength };
        for (var i = 0; i < typedArrayKinds.length; i++) {
            var ctor = global[typedArrayKinds[i][0]];
            if (ctor && value instanceof ctor) return { k: typedArrayKinds[i][1], length: value.length };
        }
        if (value instanceof DataView) return { k: 40, length: value.byteLength };
        if (value instanceof Set) return { k: 11, size: value.size };
        if (value instanceof Map) return { k: 12, size: value.size };
        if (value instanceof WeakSet) return { k: 13 };
        if (value instanceof WeakMap) return { k: 14 };
        return { k: 0 };
    }
    nimbo.encodeArgs = function () {
        var objects = [], seen = new Map();
        function ref(value) {
            if (seen.has(value)) return { t: 6, v: seen.get(value) };
            if (objects.length >= 100) return { t: 6, v: -1 };
            var index = objects.length;
            seen.set(value, index);
            var record = objectKind(value);
            objects.push(record);
            var props = {};
            // The elements of a typed array are its data, not properties worth listing.
            var names = record.k >= 31 && record.k <= 39 ? [] : Object.getOwnPropertyNames(value);
            names.forEach(function (name) {
                var v;
                try {
                    v = value[name];
                } catch (e) {
                    props[name] = '[Exception: ' + (e && e.message) + ']';
                    return;
                }
                props[name] = encode(v);
            });
            record.p = props;
            return { t: 6, v: index };
        }
        function encode(value) {
            switch (typeof value) {
            case 'number': case 'string': case 'boolean': return value;
            case 'undefined': return { t: 0 };
            case 'function': return { t: 4, v: value.name };
            case 'bigint': return { t: 7 };
            case 'symbol': return { t: 8 };
            default: return value === null ? null : ref(value);
            }
        }
        var a = [];
        for (var i = 0; i < arguments.length; i++) a.push(encode(arguments[i]));
        return { a: a, o: objects };
    };

    /* ---------------------------------------------------------------- location */

    function parseUrl(text) {
        var m = /^([a-zA-Z][a-zA-Z0-9+.-]*:)?(\/\/([^\/?#]*))?([^?#]*)(\?[^#]*)?(#.*)?$/.exec(String(text));
        var parts = { protocol: '', host: '', hostname: '', port: '', pathname: '/', search: '', hash: '' };
        if (!m) return parts;
        parts.protocol = m[1] || '';
        parts.host = m[3] || '';
        var colon = parts.host.lastIndexOf(':');
        if (colon >= 0 && parts.host.indexOf(']', colon) < 0) {
            parts.hostname = parts.host.slice(0, colon);
            parts.port = parts.host.slice(colon + 1);
        } else {
            parts.hostname = parts.host;
        }
        parts.pathname = m[4] || '/';
        parts.search = m[5] && m[5] !== '?' ? m[5] : '';
        parts.hash = m[6] && m[6] !== '#' ? m[6] : '';
        return parts;
    }
    function buildUrl(p) {
        var host = p.hostname + (p.port ? ':' + p.port : '');
        var search = p.search && p.search.charAt(0) !== '?' ? '?' + p.search : p.search;
        var path = p.pathname && p.pathname.charAt(0) !== '/' ? '/' + p.pathname : p.pathname;
        return p.protocol + '//' + host + path + search + p.hash;
    }
    function reloadWith(url) {
        console.log('game reload');
        nativeCall('reload', url);
    }
    // A page address as a browser takes it: a relative one is resolved against the page's;
    // one that differs from the page's only in its fragment moves to that fragment and
    // loads nothing.
    function navigateTo(url) {
        var text = String(url), target = text;
        try {
            target = resolveUrl(text, currentLocation.href);
        } catch (e) { /* a page with no address of its own: the text as it is */ }
        var hash = target.indexOf('#');
        var here = currentLocation.href, hereHash = here.indexOf('#');
        if (hash >= 0 && target.slice(0, hash) === (hereHash >= 0 ? here.slice(0, hereHash) : here)) {
            privateOf(currentLocation).parts.hash = target.length > hash + 1 ? target.slice(hash) : '';
            return;
        }
        reloadWith(target);
    }

    function Location(url) {
        privateOf(this).parts = parseUrl(url);
    }
    function locationPart(name, setter) {
        Object.defineProperty(Location.prototype, name, {
            get: function () { return privateOf(this).parts[name]; },
            set: setter ? function (value) {
                var parts = Object.assign({}, privateOf(this).parts);
                if (setter(parts, String(value)) === false) return;
                reloadWith(buildUrl(parts));
            } : undefined,
            enumerable: true,
            configurable: true
        });
    }
    locationPart('protocol', function (parts, value) {
        if (value.charAt(value.length - 1) !== ':') value += ':';
        if (value !== 'http:' && value !== 'https:') return false;
        parts.protocol = value;
    });
    locationPart('host', function (parts, value) {
        var at = value.lastIndexOf(':');
        parts.hostname = at >= 0 ? value.slice(0, at) : value;
        parts.port = at >= 0 ? value.slice(at + 1) : '';
    });
    locationPart('hostname', function (parts, value) { parts.hostname = value; });
    locationPart('port', function (parts, value) { parts.port = value; });
    locationPart('pathname', function (parts, value) { parts.pathname = value; });
    locationPart('search', function (parts, value) { parts.search = value; });
    locationPart('hash');
    Object.defineProperties(Location.prototype, {
        host: {
            get: function () {
                var p = privateOf(this).parts;
                return p.hostname + (p.port ? ':' + p.port : '');
            },
            set: Object.getOwnPropertyDescriptor(Location.prototype, 'host').set,
            enumerable: true
        },
        origin: {
            get: function () {
                var p = privateOf(this).parts;
                return p.protocol + '//' + this.host;
            },
            enumerable: true
        },
        href: {
            get: function () {
                var p = privateOf(this).parts;
                if (!p.protocol && !p.hostname) return p.pathname + p.search + p.hash;
                return buildUrl(p);
            },
            set: navigateTo,
            enumerable: true
        }
    });
    Location.prototype.reload = function () { reloadWith(''); };
    Location.prototype.assign = Location.prototype.replace = function (url) { navigateTo(url); };
    Location.prototype.toString = function () { return this.href; };

    var currentLocation = new Location(nativeCall('getOption', 'Entry') || '');
    function locationAccessor() {
        return {
            get: function () { return currentLocation; },
            set: navigateTo,
            configurable: true,
            enumerable: true
        };
    }
    Object.defineProperty(global, 'location', locationAccessor());

    /* ---------------------------------------------------------------- document and elements */

    var parser = nimbo.DomParser;
    var domClassNames = ['Node', 'Text', 'HTMLElement', 'HTMLAnchorElement', 'HTMLCanvasElement', 'HTMLVideoElement',
                         'HTMLInputElement', 'HTMLTextAreaElement', 'HTMLScriptElement'];
    domClassNames.forEach(function (name) {
        if (nimbo[name]) global[name] = nimbo[name];
    });
    // Every element of the page is an HTMLElement: that class stands for Element too.
    if (nimbo.HTMLElement) global.Element = nimbo.HTMLElement;

    /* The page's DOM classes that have no native side: node lists, DOM exceptions, the
     * document type and the DOM implementation. */
    function illegalConstructor() { throw new TypeError('Illegal constructor'); }
    // Node lists are arrays whose prototype adds item(); array methods still give arrays.
    function NodeList() { illegalConstructor(); }
    NodeList.prototype = Object.create(Array.prototype);
    Object.defineProperty(NodeList.prototype, 'item', {
        value: function (i) { return this[i] === undefined ? null : this[i]; }, writable: true, configurable: true
    });
    Object.defineProperty(NodeList.prototype, Symbol.toStringTag, { value: 'NodeList' });
    var domExceptionCodes = {
        IndexSizeError: 1, HierarchyRequestError: 3, WrongDocumentError: 4, InvalidCharacterError: 5,
        NoModificationAllowedError: 7, NotFoundError: 8, NotSupportedError: 9, InvalidStateError: 11,
        SyntaxError: 12, InvalidModificationError: 13, NamespaceError: 14, InvalidAccessError: 15,
        TypeMismatchError: 17, SecurityError: 18, NetworkError: 19, AbortError: 20, URLMismatchError: 21,
        QuotaExceededError: 22, TimeoutError: 23, InvalidNodeTypeError: 24, DataCloneError: 25
    };
    function DOMException(message, name) {
        if (!(this instanceof DOMException)) throw new TypeError("Constructor DOMException requires 'new'");
        this.message = message === undefined ? '' : String(message);
        this.name = name === undefined ? 'Error' : String(name);
        this.code = domExceptionCodes[this.name] || 0;
        this.stack = new Error(this.message).stack;
    }
    DOMException.prototype = Object.create(Error.prototype);
    DOMException.prototype.constructor = DOMException;
    function DocumentType() { illegalConstructor(); }
    function DOMImplementation() { illegalConstructor(); }
    DOMImplementation.prototype.hasFeature = function () { return true; };
    global.NodeList = NodeList;
    global.DOMException = DOMException;
    global.DocumentType = DocumentType;
    global.DOMImplementation = DOMImplementation;
    function protoOf(name) {
        var cls = nimbo[name];
        return cls && cls.prototype ? cls.prototype : null;
    }
    function isElementOf(element, name) {
        var cls = nimbo[name];
        return !!(cls && element instanceof cls);
    }

    var nodeProto = protoOf('Node');
    if (nodeProto) {
        Object.setPrototypeOf(nodeProto, EventTarget.prototype);
        for (var method in eventTargetMethods) nodeProto[method] = eventTargetMethods[method];
        nodeProto.hasAttribute = function (name) {
            return isFunction(this.getAttribute) && this.getAttribute(name) !== null;
        };
        Object.defineProperty(nodeProto, 'style', {
            get: function () { return styleOf(this); },
            set: function () {},
            configurable: true
        });
        Object.defineProperty(nodeProto, 'ownerDocument', { get: function () { return global.document; }, configurable: true });
    }
    var elementProto = protoOf('HTMLElement');
    if (elementProto) {
        elementProto.scrollIntoView = function () {};
        elementProto.scrollIntoViewIfNeeded = function () {};
        // Elements take touch handlers, as on a touch screen (engines test for them).
        ['ontouchstart', 'ontouchend', 'ontouchmove', 'ontouchcancel'].forEach(function (name) {
            elementProto[name] = null;
        });
        ['id', 'className', 'name'].forEach(function (property) {
            var attribute = property === 'className' ? 'class' : property;
            if (Object.getOwnPropertyDescriptor(elementProto, property)) return;
            Object.defineProperty(elementProto, property, {
                get: function () {
                    var value = this.getAttribute(attribute);
                    return value === null ? '' : value;
                },
                set: function (value) { this.setAttribute(attribute, String(value)); },
                configurable: true
            });
        });
        // The tag of an element made or found by tag here, else the one its class stands for.
        var classTags = [['HTMLCanvasElement', 'CANVAS'], ['HTMLScriptElement', 'SCRIPT'], ['HTMLInputElement', 'INPUT'],
                         ['HTMLTextAreaElement', 'TEXTAREA'], ['HTMLAnchorElement', 'A'], ['HTMLVideoElement', 'VIDEO']];
        var tagOf = function (element) {
            var tag = privateOf(element).tagName;
            if (tag) return tag;
            for (var i = 0; i < classTags.length; i++)
                if (isElementOf(element, classTags[i][0])) return classTags[i][1];
            return '';
        };
        Object.defineProperty(elementProto, 'tagName', { get: function () { return tagOf(this); }, configurable: true });
        Object.defineProperty(elementProto, 'nodeName', { get: function () { return tagOf(this); }, configurable: true });
    }

    // Every element handed out gets its style object (and its tag when the query knows it).
    function adopt(element, tagName) {
        if (element && typeof element === 'object') {
            styleOf(element);
            if (tagName && !privateOf(element).tagName) privateOf(element).tagName = String(tagName).toUpperCase();
        }
        return element;
    }
    function elementList(array, tagName) {
        var list = Array.isArray(array) ? array.slice() : [];
        list.forEach(function (element) { adopt(element, tagName); });
        return Object.setPrototypeOf(list, NodeList.prototype);
    }
    function parserCall(name, argument) {
        return parser && isFunction(parser[name]) ? parser[name](argument) : undefined;
    }

    var document = makeEventTarget(Object.create(EventTarget.prototype));
    var remembered = {};
    function firstOf(tag) {
        if (!remembered[tag]) {
            var list = parserCall('getElementsByTagName', tag);
            if (list && list.length) remembered[tag] = adopt(list[0], tag);
        }
        return remembered[tag] || null;
    }
    document.readyState = 'loading';
    document.visibilityState = 'visible';
    document.hidden = false;
    document.cookie = '';
    document.style = new Style(document);
    document.implementation = Object.create(DOMImplementation.prototype);
    Object.defineProperties(document, {
        head: { get: function () { return firstOf('head'); }, enumerable: true },
        body: { get: function () { return firstOf('body'); }, enumerable: true },
        // The root element is no result of the queries: it is the parent of head and body.
        documentElement: {
            get: function () {
                if (!remembered.html) {
                    var child = firstOf('head') || firstOf('body');
                    var root = child && child.parentNode;
                    if (root && typeof root === 'object') remembered.html = adopt(root, 'html');
                }
                return remembered.html || null;
            },
            enumerable: true
        },
        URL: { get: function () { return currentLocation.href; }, enumerable: true },
        location: locationAccessor(),
        scripts: { get: function () { return elementList(parserCall('getElementsByTagName', 'script'), 'script'); } }
    });
    document.querySelector = function (selector) {
        var found = parserCall('querySelector', String(selector));
        return found ? adopt(found) : null;
    };
    document.querySelectorAll = function (selector) { return elementList(parserCall('querySelectorAll', String(selector))); };
    document.getElementById = function (id) {
        var found = parserCall('getElementById', String(id));
        return found ? adopt(found) : null;
    };
    document.getElementsByTagName = function (tag) {
        return elementList(parserCall('getElementsByTagName', String(tag)), String(tag));
    };
    document.getElementsByName = function (name) { return elementList(parserCall('getElementsByName', String(name))); };
    document.getElementsByClassName = function (name) { return elementList(parserCall('getElementsByClassName', String(name))); };
    document.write = function (text) {
        if (text === undefined || text === null || String(text) === '') return;
        parserCall('write', String(text));
    };
    document.createElement = function (tagName) {
        var tag = String(tagName).toLowerCase();
        var element = parserCall('createElement', tag);
        if (!element) return null;
        adopt(element, tag);
        if (isFunction(element.nativeDomInit)) element.nativeDomInit();
        return element;
    };
    document.createElementNS = function (namespace, tagName) { return document.createElement(tagName); };
    document.createEvent = function (kind) {
        return String(kind).toLowerCase() === 'customevent' ? new CustomEvent('') : new Event('');
    };
    global.document = document;

    /* Script elements: joining the document loads "src", or runs the element's text. Only
     * JavaScript runs: a script element of another type (shader sources, templates, data)
     * keeps its text for the page to read. */
    var javaScriptTypes = ['', 'module', 'application/ecmascript', 'application/javascript', 'application/x-ecmascript',
                           'application/x-javascript', 'text/ecmascript', 'text/javascript', 'text/javascript1.0',
                           'text/javascript1.1', 'text/javascript1.2', 'text/javascript1.3', 'text/javascript1.4',
                           'text/javascript1.5', 'text/jscript', 'text/livescript', 'text/x-ecmascript',
                           'text/x-javascript'];
    function runsAsJavaScript(element) {
        var state = privateOf(element);
        var type = state.type !== undefined ? state.type : element.getAttribute('type');
        if (type === null || type === undefined) return true;
        return javaScriptTypes.indexOf(String(type).split(';')[0].trim().toLowerCase()) >= 0;
    }
    function loadScriptElement(element) {
        var state = privateOf(element);
        if (state.started || !runsAsJavaScript(element)) return;
        var src = state.src !== undefined ? state.src : element.getAttribute('src');
        var text = state.text !== undefined ? state.text : element.innerText;
        if (src) {
            state.started = true;
            var status = 200;
            nimbo.loadResource(String(src), {
                onHeader: function (headers, code) { status = code; },
                onSuccess: function (url, path) {
                    // An error page is no script: nothing runs.
                    if (status !== 200) {
                        downloadFailed(src, status);
                        deliver(element, 'error');
                        return;
                    }
                    // The script's microtasks run before its load event, as after any script.
                    runSteps([function () { nativeCall('require', path); },
                              function () { deliver(element, 'load'); }]);
                },
                onError: function (record) {
                    downloadFailed(src, errorCode(record));
                    deliver(element, 'error');
                },
                onTimeout: function (record) {
                    downloadFailed(src, errorCode(record));
                    deliver(element, 'error');
                }
            });
        } else if (text) {
            state.started = true;
            nativeCall('requireSource', String(text), 'index');
            fireLater(element, 'load');
        }
    }
    var scriptProto = protoOf('HTMLScriptElement');
    if (scriptProto) {
        scriptProto.onAddToDocument = function () {
            privateOf(this).inDocument = true;
            loadScriptElement(this);
        };
        var scriptProperties = [['src', 'src'], ['innerHTML', 'text'], ['text', 'text'], ['textContent', 'text'],
                                ['type', 'type']];
        scriptProperties.forEach(function (pair) {
            Object.defineProperty(scriptProto, pair[0], {
                get: function () {
                    var state = privateOf(this);
                    if (state[pair[1]] !== undefined) return state[pair[1]];
                    if (pair[1] === 'text') return this.innerText || '';
                    return this.getAttribute(pair[1]) || '';
                },
                set: function (value) {
                    var state = privateOf(this);
                    state[pair[1]] = String(value);
                    if (state.inDocument && pair[1] !== 'type') loadScriptElement(this);
                },
                configurable: true
            });
        });
    }

    /* Anchors: a dispatched click (the event a page makes with createEvent("MouseEvents") and
     * initMouseEvent("click", ...), or one of type "MouseEvents") saves the href under the
     * download name; the anchor's listeners hear it as well. */
    var anchorProto = protoOf('HTMLAnchorElement');
    if (anchorProto) {
        anchorProto.dispatchEvent = function (event) {
            if (event && (event.type === 'click' || event.type === 'MouseEvents')) {
                nativeCall('saveToFile', String(this.download || this.getAttribute('download') || ''),
                           String(this.href || this.getAttribute('href') || ''));
            }
            return dispatch(this, event);
        };
    }

    /* ---------------------------------------------------------------- touch */

    /* A touch belongs to the element under the point where it went down: the canvas shown
     * on the screen when the point lies in its rectangle, else the last canvas of the page
     * whose rectangle holds it, else the page's body. Its events go to that element, then up
     * through its parents, then to the document and the window, as in a browser; the shown
     * canvas counts as a child of the body even while the game keeps it out of the page. */
    function rectContains(rect, x, y) {
        return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
    }
    function elementAt(x, y) {
        if (screenCanvas && rectContains(canvasRect(screenCanvas), x, y)) return screenCanvas;
        var canvases = parserCall('getElementsByTagName', 'canvas') || [];
        for (var i = canvases.length - 1; i >= 0; i--)
            if (rectContains(canvasRect(adopt(canvases[i], 'canvas')), x, y)) return canvases[i];
        return document.body || document.documentElement;
    }
    document.elementFromPoint = function (x, y) { return elementAt(+x, +y); };
    function eventPath(target) {
        var path = [];
        for (var node = target; node && typeof node === 'object' && node !== global && path.indexOf(node) < 0;
             node = node.parentNode) {
            path.push(node);
        }
        if (target === screenCanvas && path.length === 1) {
            var body = document.body;
            if (body && body !== target) path = path.concat(eventPath(body).slice(0, -2));
        }
        path.push(document, global);
        return path;
    }

    var touchTargets = {};  // identifier -> the element the touch went down on
    function touchRecord(id, x, y) {
        return {
            identifier: id, target: touchTargets[id] || null, screenX: x, screenY: y, clientX: x, clientY: y,
            pageX: x, pageY: y, radiusX: 2, radiusY: 2, rotationAngle: 0, force: 1
        };
    }
    var touchTracker = new TouchTracker(touchRecord);
    nimbo.onTouch = function (type, ids, xs, ys) {
        ids = ids || [];
        xs = xs || [];
        ys = ys || [];
        var x = xs.length ? xs[0] : 0, y = ys.length ? ys[0] : 0;
        if (type === TOUCH_TAP) {
            var clicked = makeEvent('click', { x: x, clientX: x, pageX: x, y: y, clientY: y, pageY: y });
            clicked.bubbles = clicked.cancelable = true;
            return deliverAlong(eventPath(elementAt(x, y)), clicked, false);
        }
        if (!TOUCH_TYPE_NAMES[type]) return 0;
        var name = 'touch' + TOUCH_TYPE_NAMES[type].toLowerCase();
        var i;
        if (type === TOUCH_START) {
            for (i = 0; i < ids.length; i++) touchTargets[ids[i]] = elementAt(xs[i], ys[i]);
        }
        var changed = touchTracker.update(type, ids, xs, ys);
        var down = touchTracker.touches();
        // One event per element the changed touches belong to.
        var targets = [];
        changed.forEach(function (t) { if (t.target && targets.indexOf(t.target) < 0) targets.push(t.target); });
        var called = 0;
        targets.forEach(function (target) {
            function ofTarget(t) { return t.target === target; }
            var event = new TouchEvent(name, {
                bubbles: true, cancelable: type !== 3,
                changedTouches: changed.filter(ofTarget), touches: down, targetTouches: down.filter(ofTarget)
            });
            event.pageX = x;
            event.pageY = y;
            called += deliverAlong(eventPath(target), event, false);
        });
        if (type !== TOUCH_START && type !== TOUCH_MOVE) {
            for (i = 0; i < ids.length; i++) delete touchTargets[ids[i]];
        }
        return called;
    };

    /* ---------------------------------------------------------------- input and text areas */

    var textInput = nimbo.textInput;
    var focusedInput = null;
    var lastInputId = 0;

    // The editor's frame from the element's style chain: positions and scales of the parents,
    // padding, font size and vertical alignment.
    function editorFrame(element) {
        var s = styleState(styleOf(element));
        var x = s.left + s.paddingLeft, y = s.top, scaleX = 1, scaleY = 1, parentHeight = global.innerHeight;
        var parent = element.parentNode;
        var first = true;
        while (parent && typeof parent === 'object' && parent !== global) {
            var p = styleState(styleOf(parent));
            if (first && p.height !== undefined) parentHeight = p.height;
            first = false;
            x = p.left + p.offsetX + x * p.scaleX;
            y = p.top + p.offsetY + y * p.scaleY;
            scaleX *= p.scaleX;
            scaleY *= p.scaleY;
            parent = parent.parentNode;
        }
        var w = (s.width !== undefined ? s.width : 100) * scaleX;
        var fontSize = s.fontSize || 14;
        var h = (s.height !== undefined ? s.height : fontSize + 4) * scaleY;
        var top = s.top;
        if (s.verticalAlign === 2) top = (parentHeight - (s.height || 0)) / 2;
        else if (s.verticalAlign === 1) top = parentHeight - (s.height || 0) - s.paddingBottom;
        if (s.verticalAlign !== 0) y += (top - s.top) * scaleY;
        return { x: x, y: y, w: w, h: h, fontSize: fontSize * scaleY, verticalAlign: s.verticalAlign, color: s.colorValue };
    }
    function showEditor(element, kind) {
        var state = privateOf(element);
        var frame = editorFrame(element);
        state.inputId = ++lastInputId;
        var info = {
            inputType: element.type || 'text',
            text: String(element.value === undefined ? '' : element.value),
            maxLength: element.maxLength,
            x: frame.x, y: frame.y, w: frame.w, h: frame.h,
            font_size: frame.fontSize,
            font_color: frame.color >>> 8,  // the editor takes 0xRRGGBB
            textAlign: String(element.textAlign || 'left'),
            verticalAlign: frame.verticalAlign
        };
        if (textInput && isFunction(textInput.show)) textInput.show(kind, state.inputId, JSON.stringify(info));
    }
    function installInput(name, kind) {
        var proto = protoOf(name);
        if (!proto) return;
        proto.focus = function () {
            if (focusedInput && focusedInput !== this) focusedInput.blur();
            focusedInput = this;
            showEditor(this, kind);
            fire(this, 'focus');
        };
        proto.blur = function () {
            if (focusedInput === this) {
                focusedInput = null;
                if (textInput && isFunction(textInput.hide)) textInput.hide();
            }
            fire(this, 'blur');
        };
        ['value', 'type'].forEach(function (property) {
            Object.defineProperty(proto, property, {
                get: function () {
                    var state = privateOf(this);
                    if (state[property] !== undefined) return state[property];
                    var attribute = this.getAttribute(property);
                    return attribute === null ? (property === 'type' ? 'text' : '') : attribute;
                },
                set: function (value) {
                    privateOf(this)[property] = String(value);
                    if (focusedInput === this) showEditor(this, kind);
                },
                configurable: true
            });
        });
        Object.defineProperty(proto, 'maxLength', {
            get: function () {
                var text = this.getAttribute('maxlength');
                return text === null ? -1 : toNumber(text);
            },
            set: function (value) { this.setAttribute('maxlength', String(value)); },
            configurable: true
        });
        if (kind === 2) {
            proto.onHeightChanged = function (height) {
                if (focusedInput === this && textInput && isFunction(textInput.setBound)) {
                    var frame = editorFrame(this);
                    textInput.setBound(JSON.stringify({ y: frame.y, height: height }));
                }
            };
        }
    }
    installInput('HTMLInputElement', 1);
    installInput('HTMLTextAreaElement', 2);
    if (textInput) {
        textInput.notify = function (what, value) {
            var element = focusedInput;
            if (!element) return;
            if (what === 1) {
                privateOf(element).value = String(value);
                deliver(element, 'input');
            } else if (what === 2 && privateOf(element).inputId === value) {
                element.blur();
            }
        };
    }

    /* ---------------------------------------------------------------- resources and media */

    // The resource and media sections (XMLHttpRequest, Image, Audio, video elements,
    // WebSocket, storage, IndexedDB, canvas elements and contexts, renderer glue) go here,
    // after Blob. They build on the helpers above and are added in this place.

    /* Blob: the bytes of ArrayBuffers, typed-array views, texts (as UTF-8) and other Blobs,
     * joined. `blobBytes` gives them to the sections that send or decode a Blob. */
    function utf8Bytes(text) {
        var bytes = [];
        for (var i = 0; i < text.length; i++) {
            var c = text.codePointAt(i);
            if (c > 0xFFFF) i++;
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // a lone surrogate
            if (c < 0x80) bytes.push(c);
            else if (c < 0x800) bytes.push(0xC0 | (c >> 6), 0x80 | (c & 63));
            else if (c < 0x10000) bytes.push(0xE0 | (c >> 12), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
            else bytes.push(0xF0 | (c >> 18), 0x80 | ((c >> 12) & 63), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
        }
        return new Uint8Array(bytes);
    }
    function blobBytes(blob) { return privateOf(blob).bytes || new Uint8Array(0); }
    function Blob(parts, options) {
        var pieces = [], total = 0;
        (parts ? Array.from(parts) : []).forEach(function (part) {
            var bytes;
            if (part instanceof ArrayBuffer) bytes = new Uint8Array(part);
            else if (ArrayBuffer.isView(part)) bytes = new Uint8Array(part.buffer, part.byteOffset, part.byteLength);
            else if (part instanceof Blob) bytes = blobBytes(part);
            else bytes = utf8Bytes(String(part));
            pieces.push(bytes);
            total += bytes.length;
        });
        var joined = new Uint8Array(total), at = 0;
        pieces.forEach(function (bytes) {
            joined.set(bytes, at);
            at += bytes.length;
        });
        privateOf(this).bytes = joined;
        this.size = total;
        this.type = options && options.type !== undefined ? String(options.type).toLowerCase() : '';
    }
    global.Blob = Blob;

    /* URL: a constructor for parsing and resolving URLs, still carrying createObjectURL and
     * revokeObjectURL. */
    function removeDotSegments(path) {
        var out = [];
        path.split('/').forEach(function (segment, i, all) {
            if (segment === '..') {
                if (out.length > 1) out.pop();
                if (i === all.length - 1) out.push('');
            } else if (segment === '.') {
                if (i === all.length - 1) out.push('');
            } else {
                out.push(segment);
            }
        });
        var joined = out.join('/');
        return joined.charAt(0) === '/' ? joined : '/' + joined;
    }
    function resolveUrl(text, base) {
        text = String(text).trim();
        if (/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(text)) return text;
        if (base === undefined || base === null) throw new TypeError('Invalid URL: ' + text);
        var b = parseUrl(resolveUrl(base));
        if (!b.protocol) throw new TypeError('Invalid URL: ' + text);
        if (text.indexOf('//') === 0) return b.protocol + text;
        var origin = b.protocol + '//' + b.host;
        if (text === '') return origin + b.pathname + b.search;
        if (text.charAt(0) === '/') return origin + removeDotSegments(text.replace(/[?#].*$/, '')) + text.replace(/^[^?#]*/, '');
        if (text.charAt(0) === '?') return origin + b.pathname + text;
        if (text.charAt(0) === '#') return origin + b.pathname + b.search + text;
        var dir = b.pathname.slice(0, b.pathname.lastIndexOf('/') + 1);
        var path = text.replace(/[?#].*$/, ''), rest = text.slice(path.length);
        return origin + removeDotSegments(dir + path) + rest;
    }
    function URLObject(text, base) {
        var href = resolveUrl(text, base);
        var parts = parseUrl(href);
        if (/^[a-zA-Z][a-zA-Z0-9+.-]*:\/\//.test(href)) href = buildUrl(parts);
        this.href = href;
        this.protocol = parts.protocol;
        this.host = parts.host;
        this.hostname = parts.hostname;
        this.port = parts.port;
        this.pathname = parts.pathname;
        this.search = parts.search;
        this.hash = parts.hash;
        this.origin = parts.host ? parts.protocol + '//' + parts.host : 'null';
        this.username = '';
        this.password = '';
    }
    URLObject.prototype.toString = function () { return this.href; };
    URLObject.prototype.toJSON = function () { return this.href; };
    URLObject.createObjectURL = function (object) { return object; };
    URLObject.revokeObjectURL = function () {};
    global.URL = URLObject;
    Object.defineProperty(document, 'baseURI', { get: function () { return currentLocation.href; }, enumerable: true });

    /* Image and ImageData: an Image wraps a native image. Loads of one URL running at the
     * same time share one request; every image waiting on it loads from the local copy, or
     * gets "error" when the request fails. */
    var imageLoads = {};  // url -> the images waiting for it
    function imageState(image) {
        var state = privateOf(image);
        if (!state.native) {
            state.native = createNativeImage(function () {
                state.complete = true;
                deliver(image, 'load');
            }, function () { deliver(image, 'error'); });
        }
        return state;
    }
    function imageFailed(image) {
        imageState(image).complete = false;
        deliver(image, 'error');
    }
    function loadImageUrl(image, url) {
        var waiting = imageLoads[url];
        if (waiting) {
            waiting.push(image);
            return;
        }
        waiting = imageLoads[url] = [image];
        var status = 200;
        function finish(path, code) {
            if (imageLoads[url] === waiting) delete imageLoads[url];
            if (code !== undefined) downloadFailed(url, code);
            waiting.forEach(function (each) {
                var state = imageState(each);
                if (path === undefined || !state.native) imageFailed(each);
                else state.native.loadByPath(String(path));
            });
        }
        nimbo.loadResource(url, {
            onHeader: function (headers, code) { status = code; },
            onSuccess: function (requestUrl, path) {
                if (status !== 200) finish(undefined, status);
                else finish(path);
            },
            onError: function (record) { finish(undefined, errorCode(record)); },
            onTimeout: function (record) { finish(undefined, errorCode(record)); }
        });
    }
    function base64OfBytes(bytes) {
        var lib = global.nimbo;
        if (lib && lib.Base64 && isFunction(lib.Base64.encode)) return lib.Base64.encode(bytes);
        var text = '';
        for (var i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
        return nativeCall('btoa_atob', text, true);
    }
    function Image(width, height) {
        makeEventTarget(this);
        imageState(this);
        if (width !== undefined) privateOf(this).width = width;
        if (height !== undefined) privateOf(this).height = height;
    }
    Object.defineProperties(Image.prototype, {
        src: {
            get: function () { return privateOf(this).src || ''; },
            set: function (value) {
                var state = imageState(this);
                state.complete = false;
                if (value instanceof Blob) {
                    var type = value.type || 'image/png';
                    value = 'data:' + type + ';base64,' + base64OfBytes(blobBytes(value));
                }
                var text = String(value === undefined || value === null ? '' : value);
                state.src = text;
                if (text === '') return;
                if (isBase64Source(text)) {
                    if (state.native) state.native.loadByBase64(text);
                    else imageFailed(this);
                } else {
                    loadImageUrl(this, text);
                }
            },
            enumerable: true
        },
        complete: { get: function () { return !!privateOf(this).complete; }, enumerable: true },
        width: {
            get: function () {
                var state = privateOf(this);
                return state.width !== undefined ? state.width : state.native ? state.native.width : 0;
            },
            set: function (value) { privateOf(this).width = value | 0; },
            enumerable: true
        },
        height: {
            get: function () {
                var state = privateOf(this);
                return state.height !== undefined ? state.height : state.native ? state.native.height : 0;
            },
            set: function (value) { privateOf(this).height = value | 0; },
            enumerable: true
        },
        naturalWidth: { get: function () { var n = privateOf(this).native; return n ? n.width : 0; } },
        naturalHeight: { get: function () { var n = privateOf(this).native; return n ? n.height : 0; } },
        nativeImage: { get: function () { return privateOf(this).native || null; } },
        $nrImageId: { get: function () { var n = privateOf(this).native; return n ? n.imageId : 0; } },
        tagName: { value: 'IMG' },
        nodeName: { value: 'IMG' }
    });
    Image.prototype.dispose = function () {
        var n = privateOf(this).native;
        if (n) n.dispose();
    };
    Image.prototype.getAttribute = function (name) { return name === 'src' ? this.src : null; };
    Image.prototype.setAttribute = function (name, value) { if (name === 'src') this.src = value; };
    Image.prototype.decode = function () {
        var image = this;
        return new Promise(function (resolve, reject) {
            if (image.complete) return resolve();
            image.addEventListener('load', function () { resolve(); });
            image.addEventListener('error', function () { reject(new Error('image decode failed')); });
        });
    };
    global.Image = global.HTMLImageElement = Image;

    function ImageData(data, width, height) {
        if (typeof data === 'number') {
            height = width;
            width = data;
            data = new Uint8ClampedArray(width * height * 4);
        }
        this.width = width | 0;
        this.height = height | 0;
        this.data = data;
    }
    global.ImageData = ImageData;

    /* XMLHttpRequest over the runtime's requests. Every method goes out as itself, with its
     * body (GET and HEAD without one), except the ones browsers refuse to send. Asynchronous
     * GET and HEAD requests of one URL running at the same time share one native request; a
     * method that changes the resource (POST, PUT, DELETE, PATCH, ...) always makes its own.
     * GETs may be answered by a local copy as HTTP caching allows.
     *
     * A send makes a link: the native request's id and the requests that wait for it. An
     * aborted (or reopened) request leaves its link and hears nothing of it any more; the
     * native request is aborted when no request waits for it.
     *
     * What a request hears runs in the order a browser gives: headers (state 2), the body
     * arriving (state 3 and "progress"), then "progress", state 4, "load" and "loadend"; each
     * event is a task of its own. Every open, send and abort starts a new round of the
     * request: an event of an older round is never fired, so an abort from any listener ends
     * the request there. */
    var sharedRequests = {};  // 'GET url' -> the link the requests of that URL join
    var audioFiles = new WeakMap();  // an ArrayBuffer answer -> the local file it was read from
    function audioFileOf(bytes) { return bytes && typeof bytes === 'object' ? audioFiles.get(bytes) : undefined; }
    var forbiddenMethods = ['CONNECT', 'TRACE', 'TRACK'];
    function XMLHttpRequest() {
        makeEventTarget(this);
        this.readyState = 0;
        this.status = 0;
        this.statusText = '';
        this.response = null;
        this.responseText = '';
        this.responseType = '';
        this.responseURL = '';
        this.timeout = 0;
        this.withCredentials = false;
        this.upload = makeEventTarget({});
        var state = privateOf(this);
        state.requestHeaders = {};
        state.round = 0;
    }
    ['UNSENT', 'OPENED', 'HEADERS_RECEIVED', 'LOADING', 'DONE'].forEach(function (name, value) {
        XMLHttpRequest[name] = value;
        XMLHttpRequest.prototype[name] = value;
    });
    function xhrState(xhr, state) {
        xhr.readyState = state;
        fire(xhr, 'readystatechange');
    }
    // Runs the steps of what a request hears (see runSteps), each only while the request is
    // still in the round it was in when they were given.
    function xhrSteps(xhr, steps) {
        var state = privateOf(xhr), round = state.round;
        runSteps(steps.map(function (step) {
            return function () { if (state.round === round) step(); };
        }));
    }
    function progressFields(loaded, total) {
        return { lengthComputable: total > 0, loaded: total > 0 ? Math.min(loaded, total) : loaded, total: total > 0 ? total : 0 };
    }
    // No response: a request that ended without one, or was aborted.
    function clearResponse(xhr) {
        xhr.status = 0;
        xhr.statusText = '';
        xhr.response = wantsBytes(xhr) || xhr.responseType === 'json' ? null : '';
        xhr.responseText = '';
        privateOf(xhr).responseHeaders = {};
    }
    XMLHttpRequest.prototype.open = function (method, url, async) {
        var state = privateOf(this);
        method = String(method);
        if (!isHttpMethod(method)) throw new DOMException("'" + method + "' is not a valid HTTP method.", 'SyntaxError');
        if (forbiddenMethods.indexOf(method.toUpperCase()) >= 0)
            throw new DOMException("'" + method + "' HTTP method is unsupported.", 'SecurityError');
        leaveLink(this);
        state.round++;
        state.sending = false;
        state.method = method.toUpperCase();
        state.url = String(url);
        state.async = async === undefined ? true : !!async;
        state.requestHeaders = {};
        state.responseHeaders = {};
        this.responseURL = state.url;
        this.status = 0;
        this.statusText = '';
        this.response = null;
        this.responseText = '';
        xhrState(this, 1);
    };
    var headerNamePattern = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;
    XMLHttpRequest.prototype.setRequestHeader = function (name, value) {
        var state = privateOf(this);
        if (this.readyState !== 1 || state.sending) {
            throw new DOMException("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': The object's state must be OPENED.",
                                   'InvalidStateError');
        }
        name = String(name);
        // Leading and trailing white space is no part of a value; a line break or NUL within
        // one would end the header line.
        value = String(value).replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, '');
        if (!headerNamePattern.test(name)) {
            throw new DOMException("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': '" + name +
                                   "' is not a valid HTTP header field name.", 'SyntaxError');
        }
        if (/[\0\r\n]/.test(value)) {
            throw new DOMException("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': '" + value +
                                   "' is not a valid HTTP header field value.", 'SyntaxError');
        }
        var headers = state.requestHeaders;
        headers[name] = headers[name] !== undefined ? headers[name] + ', ' + value : value;
    };
    XMLHttpRequest.prototype.overrideMimeType = function () {};
    // Leaves the request's link; the last request to leave aborts the native request.
    function leaveLink(xhr) {
        var state = privateOf(xhr), link = state.link;
        state.link = null;
        if (!link) return false;
        var at = link.requests.indexOf(xhr);
        if (at >= 0) link.requests.splice(at, 1);
        if (link.requests.length === 0 && !link.done) {
            link.done = true;
            if (sharedRequests[link.key] === link) delete sharedRequests[link.key];
            if (link.id > 0) nativeCall('abortNetworkTask', link.id);
        }
        return true;
    }
    // A request under way (at any state, from any listener) ends at once: state 4 with no
    // response, "abort" and "loadend", then back to state 0; a finished one goes back to
    // state 0 with no response and no event. Nothing of the native request reaches it
    // afterwards.
    XMLHttpRequest.prototype.abort = function () {
        var state = privateOf(this);
        leaveLink(this);
        state.round++;
        if (state.sending && this.readyState >= 1 && this.readyState <= 3) {
            state.sending = false;
            clearResponse(this);
            xhrState(this, 4);
            fire(this, 'abort');
            fire(this, 'loadend');
        }
        if (this.readyState === 4) {
            this.readyState = 0;
            clearResponse(this);
        }
    };
    function headerValue(headers, name) {
        name = String(name).toLowerCase();
        for (var key in headers) if (key.toLowerCase() === name) return String(headers[key]);
        return null;
    }
    XMLHttpRequest.prototype.getResponseHeader = function (name) {
        return headerValue(privateOf(this).responseHeaders || {}, name);
    };
    XMLHttpRequest.prototype.getAllResponseHeaders = function () {
        var headers = privateOf(this).responseHeaders || {}, text = '';
        for (var key in headers) text += key + ': ' + headers[key] + '\r\n';
        return text;
    };
    function wantsBytes(xhr) { return xhr.responseType === 'arraybuffer' || xhr.responseType === 'blob'; }
    function requestBody(state, body) {
        if (body === undefined || body === null) return '';
        if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) return body;
        if (body instanceof Blob) {
            if (body.type && headerValue(state.requestHeaders, 'content-type') === null)
                state.requestHeaders['Content-type'] = body.type;
            return blobBytes(body);
        }
        return String(body);
    }
    function bodySize(data) {
        if (typeof data === 'string') return data.length;
        return data && typeof data.byteLength === 'number' ? data.byteLength : 0;
    }
    // The body has arrived: state 3 (unless the body was heard arriving), the last
    // "progress", state 4, "load" and "loadend".
    function deliverResponse(xhr, data) {
        var text = typeof data === 'string' ? data : '';
        if (xhr.responseType === 'json') {
            try { xhr.response = JSON.parse(text); } catch (e) { xhr.response = null; }
        } else if (xhr.responseType === 'blob') {
            xhr.response = new Blob(data instanceof ArrayBuffer ? [data] : [text]);
        } else {
            xhr.response = data === undefined || data === null ? '' : data;
        }
        if (typeof data === 'string') xhr.responseText = data;
        // The body's size as the transfer counted it (bytes), else as the page sees it.
        var state = privateOf(xhr), size = state.bodyBytes > 0 ? state.bodyBytes : bodySize(data);
        xhrSteps(xhr, [
            function () { if (xhr.readyState < 3) xhrLoading(xhr); },
            function () { if (state.async) deliver(xhr, 'progress', progressFields(size, size)); },
            function () {
                state.sending = false;
                xhr.readyState = 4;
                deliver(xhr, 'readystatechange');
            },
            // Once "load" is under way, "loadend" follows it whatever its listeners do.
            function () {
                deliver(xhr, 'load', progressFields(size, size));
                deliver(xhr, 'loadend', progressFields(size, size));
            }
        ]);
    }
    function xhrLoading(xhr) {
        xhr.readyState = 3;
        deliver(xhr, 'readystatechange');
    }
    // A request that got no answer (a network error, too many redirects) or timed out. A
    // synchronous one fires nothing: its send() throws instead.
    function requestFailed(xhr, code, type) {
        xhr.status = code;
        var state = privateOf(xhr);
        if (!state.async) {
            state.sending = false;
            xhr.readyState = 4;
            state.failure = type === 'timeout' ? 'TimeoutError' : 'NetworkError';
            return;
        }
        xhrSteps(xhr, [
            function () {
                privateOf(xhr).sending = false;
                xhr.readyState = 4;
                deliver(xhr, 'readystatechange');
            },
            function () {
                deliver(xhr, type);
                deliver(xhr, 'loadend');
            }
        ]);
    }
    // What every request of a link hears; the link's requests grow while it runs and lose
    // those that abort. A request finished by the link leaves it.
    function requestListener(link, method, url, sync) {
        function each(fn) { link.requests.slice().forEach(fn); }
        function finished() {
            link.done = true;
            if (sharedRequests[link.key] === link) delete sharedRequests[link.key];
        }
        function leave(xhr) {
            if (privateOf(xhr).link === link) privateOf(xhr).link = null;
        }
        return {
            onHeader: function (headers, status) {
                var parsed = {};
                try { parsed = typeof headers === 'string' ? JSON.parse(headers) : (headers || {}); } catch (e) {}
                if (status >= 400) downloadFailed(url, status);
                each(function (xhr) {
                    xhr.status = status;
                    xhr.statusText = String(status);
                    privateOf(xhr).responseHeaders = parsed;
                    xhrSteps(xhr, [function () {
                        xhr.readyState = 2;
                        deliver(xhr, 'readystatechange');
                    }]);
                });
            },
            // The body arriving (asynchronous requests): state 3 at its first bytes, then
            // "progress" as it grows.
            onProgress: function (loaded, total) {
                each(function (xhr) {
                    privateOf(xhr).bodyBytes = total;
                    xhrSteps(xhr, [
                        function () { if (xhr.readyState === 2) xhrLoading(xhr); },
                        function () { deliver(xhr, 'progress', progressFields(loaded, total)); }
                    ]);
                });
            },
            onSuccess: function (requestUrl, data) {
                finished();
                // After redirects the answer is the last address's: its body is kept under it.
                var finalUrl = requestUrl ? String(requestUrl) : url;
                each(function (xhr) { xhr.responseURL = finalUrl; });
                if (method !== 'GET' && method !== 'HEAD') {
                    each(function (xhr) {
                        leave(xhr);
                        deliverResponse(xhr, data);
                    });
                    return;
                }
                each(function (xhr) {
                    if (xhr.status === 0) xhr.status = 200;
                    // An error page is kept apart from the resource's copy; it is the body
                    // of this answer all the same.
                    var errorPage = xhr.status >= 400;
                    nimbo.readResource(finalUrl, {
                        onSuccess: function (content) {
                            if (privateOf(xhr).link !== link) return;
                            leave(xhr);
                            // Bytes read from a file of their own can be decoded from it.
                            if (content instanceof ArrayBuffer && !errorPage && /^\//.test(String(data)))
                                audioFiles.set(content, String(data));
                            deliverResponse(xhr, content);
                        },
                        onError: function () {
                            if (privateOf(xhr).link !== link) return;
                            leave(xhr);
                            deliverResponse(xhr, wantsBytes(xhr) ? new ArrayBuffer(0) : '');
                        }
                    }, wantsBytes(xhr) ? 1 : 0, !sync, errorPage);
                });
            },
            onError: function (record) {
                finished();
                var code = errorCode(record);
                each(function (xhr) {
                    leave(xhr);
                    requestFailed(xhr, code, 'error');
                });
            },
            onTimeout: function (record) {
                finished();
                var code = errorCode(record);
                each(function (xhr) {
                    leave(xhr);
                    requestFailed(xhr, code, 'timeout');
                });
            },
            onAbort: function () {
                finished();
                each(function (xhr) {
                    leave(xhr);
                    xhrSteps(xhr, [function () { deliver(xhr, 'abort'); }]);
                });
            }
        };
    }
    XMLHttpRequest.prototype.send = function (body) {
        var xhr = this, state = privateOf(this);
        if (this.readyState !== 1 || state.sending) {
            throw new DOMException("Failed to execute 'send' on 'XMLHttpRequest': The object's state must be OPENED.",
                                   'InvalidStateError');
        }
        var method = state.method, url = state.url;
        // GET and HEAD carry no body; every other method sends its own.
        var data = method === 'GET' || method === 'HEAD' ? '' : requestBody(state, body);
        var headers = JSON.stringify(state.requestHeaders);
        var shareable = state.async && (method === 'GET' || method === 'HEAD');
        var key = method + ' ' + url;
        state.sending = true;
        state.round++;
        state.bodyBytes = 0;
        if (shareable && sharedRequests[key]) {
            state.link = sharedRequests[key];
            state.link.requests.push(this);
            fire(xhr, 'loadstart');
            return;
        }
        var link = { key: key, requests: [this], id: -1, done: false };
        state.link = link;
        var listener = requestListener(link, method, url, !state.async);
        if (!state.async) {
            state.failure = null;
            nimbo.loadResourceSync(url, method, headers, data, wantsBytes(this), listener, this.timeout | 0);
            if (state.failure) {
                throw new DOMException("Failed to execute 'send' on 'XMLHttpRequest': Failed to load '" + url + "'.",
                                       state.failure);
            }
            return;
        }
        if (shareable) sharedRequests[key] = link;
        fire(xhr, 'loadstart');
        // A loadstart listener may have aborted or reopened the request.
        if (state.link !== link) return;
        var id = nimbo.loadResource(url, method, headers, data, wantsBytes(this), listener, this.timeout | 0);
        if (typeof id === 'number') link.id = id;
    };
    global.XMLHttpRequest = XMLHttpRequest;

    /* Audio over the native player: its events reach the page on a later turn. Each source
     * gets a player of its own: a new src drops the player of the old one (its sound stops,
     * its late events and its download are ignored) and loads the new sound. */
    function audioNative(audio) {
        var state = privateOf(audio);
        if (!state.native) {
            var player = createNativeAudio(function (event) {
                if (state.native !== player) return;
                if (event === 'canplay') state.ready = true;
                if (event === 'error') state.failed = true;
                if (event === 'canplay' || event === 'error') state.playPending = false;
                deliver(audio, event === 'canplay' ? 'canplaythrough' : event);
            });
            state.native = player;
        }
        return state.native;
    }
    // A player for a new source, with the settings of the old one.
    function replaceAudioPlayer(audio) {
        var state = privateOf(audio), old = state.native;
        state.native = null;
        state.ready = state.failed = state.playPending = false;
        state.path = state.sharedPath = undefined;
        var fresh = audioNative(audio);
        if (!old) return;
        if (fresh) {
            fresh.volume = old.volume;
            fresh.loop = old.loop;
            fresh.autoplay = old.autoplay;
        }
        old.destroy();
    }
    function loadAudio(audio, src) {
        var state = privateOf(audio), player = audioNative(audio);
        if (!player) return;
        if (state.sharedPath) {
            player.load(state.sharedPath);
            return;
        }
        var status = 200;
        nimbo.loadResource(src, {
            onHeader: function (headers, code) { status = code; },
            onSuccess: function (url, path) {
                if (state.native !== player) return;
                if (status === 200) {
                    state.path = path;
                    player.load(String(path));
                } else {
                    downloadFailed(src, status);
                    player.onLoadError();
                }
            },
            onError: function (record) {
                if (state.native !== player) return;
                downloadFailed(src, errorCode(record));
                player.onLoadError();
            },
            onTimeout: function (record) {
                if (state.native !== player) return;
                downloadFailed(src, errorCode(record));
                player.onLoadError();
            }
        });
    }
    function Audio(src) {
        makeEventTarget(this);
        audioNative(this);
        if (src !== undefined && src !== null && src !== '') this.src = src;
    }
    Object.defineProperties(Audio.prototype, {
        // The address as the page's own: a relative one resolved against the page's.
        src: {
            get: function () {
                var src = privateOf(this).src;
                if (!src) return '';
                try {
                    return new URLObject(src, currentLocation.href).href;
                } catch (e) {
                    return src;  // a page with no address of its own
                }
            },
            set: function (value) {
                var state = privateOf(this);
                if (state.src !== undefined) replaceAudioPlayer(this);
                state.src = String(value);
                loadAudio(this, state.src);
            },
            enumerable: true
        },
        muted: {
            get: function () { return !!privateOf(this).muted; },
            set: function (value) {
                var state = privateOf(this);
                if (!!value === !!state.muted) return;
                if (value) {
                    state.volumeBeforeMute = this.volume;
                    this.volume = 0;
                } else {
                    this.volume = state.volumeBeforeMute === undefined ? 1 : state.volumeBeforeMute;
                }
                state.muted = !!value;
            }
        },
        tagName: { value: 'AUDIO' }
    });
    defineAudioProperties(Audio.prototype, audioNative);
    // A volume is a number from 0 to 1: anything else is refused, as on the web.
    var nativeVolume = Object.getOwnPropertyDescriptor(Audio.prototype, 'volume');
    Object.defineProperty(Audio.prototype, 'volume', {
        get: nativeVolume.get,
        set: function (value) {
            var volume = Number(value);
            if (!isFinite(volume))
                throw new TypeError("Failed to set the 'volume' property on 'HTMLMediaElement': The provided double value is non-finite.");
            if (volume < 0 || volume > 1) {
                throw new DOMException("Failed to set the 'volume' property on 'HTMLMediaElement': The volume provided (" +
                                       volume + ') is outside the range [0, 1].', 'IndexSizeError');
            }
            nativeVolume.set.call(this, volume);
        },
        enumerable: true,
        configurable: true
    });
    ['pause', 'stop'].forEach(function (name) {
        var native = Audio.prototype[name];
        Audio.prototype[name] = function () {
            privateOf(this).playPending = false;
            native.call(this);
        };
    });
    var playAudio = Audio.prototype.play;
    // A sound still loading starts once it can play; the page hears "play" at once, as on
    // the web (the player itself reports its start only when it can play at once).
    Audio.prototype.play = function () {
        var state = privateOf(this);
        if (!state.ready && !state.failed && !state.playPending) {
            state.playPending = true;
            fireLater(this, 'play');
        }
        playAudio.call(this);
        return typeof Promise === 'function' ? Promise.resolve() : undefined;
    };
    // Loading again a sound that is ready tells the page once more that it can play (engines
    // wait for that after their first touch); a sound still loading tells it when it is ready.
    Audio.prototype.load = function () {
        if (privateOf(this).ready) fireLater(this, 'canplaythrough');
    };
    Audio.prototype.canPlayType = function (type) { return /audio\/(mpeg|mp3|wav|x-wav|ogg|aac|mp4|m4a)/.test(String(type)) ? 'maybe' : ''; };
    Audio.prototype.cloneNode = function () {
        var copy = new Audio();
        var state = privateOf(this), copied = privateOf(copy);
        copied.src = state.src;
        copied.sharedPath = state.path;
        if (state.path) audioNative(copy).load(state.path);
        else if (state.src !== undefined) loadAudio(copy, state.src);
        return copy;
    };
    Audio.prototype.destroy = function () { var n = privateOf(this).native; if (n) n.destroy(); };
    global.Audio = global.HTMLAudioElement = Audio;

// @include WebAudio.js

    // Images and sounds made by tag are the Image and Audio objects above.
    var createDomElement = document.createElement;
    document.createElement = function (tagName) {
        var tag = String(tagName).toLowerCase();
        if (tag === 'img') return new Image();
        if (tag === 'audio') return new Audio();
        return createDomElement.call(document, tagName);
    };

    /* Video elements: a native player behind the game, fed with the local copy of src. */
    var videoProto = protoOf('HTMLVideoElement');
    var NativeVideo = nimbo.NativeVideo;
    if (videoProto && NativeVideo) {
        var videoPlayer = function (element) {
            var state = privateOf(element);
            if (!state.player) {
                state.player = new NativeVideo();
                var style = styleOf(element);
                if (style) {
                    style.position = 'absolute';
                    style.left = '0';
                    style.top = '0';
                    style.zIndex = '-88888';
                }
            }
            return state.player;
        };
        videoProto.load = function () {
            var player = videoPlayer(this), src = this.src || this.getAttribute('src') || '';
            if (!src) return;
            nimbo.loadResource(String(src), {
                onSuccess: function (url, path) { player.load(String(path)); },
                onError: function (record) { downloadFailed(src, errorCode(record)); },
                onTimeout: function (record) { downloadFailed(src, errorCode(record)); }
            });
        };
        videoProto.play = function () { videoPlayer(this).play(); };
        videoProto.pause = function () { videoPlayer(this).pause(); };
        videoProto.canPlayType = function () { return false; };
        // Media events are the player's.
        videoProto.addEventListener = function (type, listener) { videoPlayer(this).addEventListener(type, listener); };
        videoProto.removeEventListener = function (type, listener) { videoPlayer(this).removeEventListener(type, listener); };
        ['currentTime', 'volume'].forEach(function (name) {
            Object.defineProperty(videoProto, name, {
                get: function () { return videoPlayer(this)[name]; },
                set: function (value) { videoPlayer(this)[name] = value; },
                configurable: true
            });
        });
        ['duration', 'videoWidth', 'videoHeight'].forEach(function (name) {
            var from = name === 'videoWidth' ? 'width' : name === 'videoHeight' ? 'height' : name;
            Object.defineProperty(videoProto, name, { get: function () { return videoPlayer(this)[from]; }, configurable: true });
        });
        Object.defineProperty(videoProto, 'src', {
            get: function () {
                var state = privateOf(this);
                return state.src !== undefined ? state.src : (this.getAttribute('src') || '');
            },
            set: function (value) { privateOf(this).src = String(value); },
            configurable: true
        });
    }

    /* WebSocket over the native socket. */
    function WebSocket(url, protocols) {
        makeEventTarget(this);
        var socket = this;
        this.url = String(url);
        this.protocol = '';
        this.extensions = '';
        this.binaryType = 'arraybuffer';
        this.bufferedAmount = 0;
        privateOf(this).link = new SocketLink(this.url, protocols, {
            open: function () { deliver(socket, 'open'); },
            message: function (data) { deliver(socket, 'message', { data: data, origin: 'local', ports: -1, source: null }); },
            error: function (description) { deliver(socket, 'error', { message: description }); },
            close: function (code, reason) { deliver(socket, 'close', { code: code, reason: reason, wasClean: true }); }
        });
    }
    ['CONNECTING', 'OPEN', 'CLOSING', 'CLOSED'].forEach(function (name, value) {
        WebSocket[name] = value;
        WebSocket.prototype[name] = value;
    });
    Object.defineProperty(WebSocket.prototype, 'readyState', {
        get: function () { return privateOf(this).link.readyState; },
        enumerable: true
    });
    WebSocket.prototype.send = function (data) {
        if (data instanceof Blob) data = blobBytes(data);
        privateOf(this).link.send(data);
    };
    WebSocket.prototype.close = function (code, reason) { privateOf(this).link.close(code, reason); };
    global.WebSocket = WebSocket;

    /* localStorage and sessionStorage over the runtime's stores. A write past a store's
     * quota throws QuotaExceededError and changes nothing. As on the web, the items are the
     * storage object's own properties too (Object.keys, `storage.name`, `storage.name = v`,
     * `delete storage.name`); key(i) walks the keys the store held when the page first asked,
     * then those set since, in the order they were first set. */
    function Storage() { illegalConstructor(); }
    var storageStores = new WeakMap();  // a storage object (and its proxy) -> its store
    function storeOf(storage) {
        var store = storageStores.get(storage);
        if (!store) throw new TypeError('Illegal invocation');
        return store;
    }
    Object.defineProperties(Storage.prototype, {
        getItem: { value: function (key) { return storeOf(this).getItem(key); }, writable: true, configurable: true },
        setItem: { value: function (key, value) { storeOf(this).setItem(key, value); }, writable: true, configurable: true },
        removeItem: { value: function (key) { storeOf(this).removeItem(key); }, writable: true, configurable: true },
        clear: { value: function () { storeOf(this).clear(); }, writable: true, configurable: true },
        key: { value: function (index) { return storeOf(this).key(index); }, writable: true, configurable: true },
        length: { get: function () { return storeOf(this).keyMap().size; }, configurable: true }
    });
    Object.defineProperty(Storage.prototype, Symbol.toStringTag, { value: 'Storage' });
    function makeStorage(prefix) {
        // The store's native function with the arguments given (no more): a game may call
        // these thousands of times in one task.
        function call(name, a, b) {
            var fn = nimbo[prefix + name];
            if (!isFunction(fn)) return undefined;
            return arguments.length > 2 ? fn.call(nimbo, a, b) : arguments.length > 1 ? fn.call(nimbo, a) : fn.call(nimbo);
        }
        // The keys: a Map (a key's place is found at once however many there are), read from
        // the store once, and, once asked for, their list.
        var knownKeys = null, keyList = null;
        var store = {
            keyMap: function () {
                if (!knownKeys) {
                    knownKeys = new Map();
                    var stored = call('Keys');
                    if (stored && typeof stored.length === 'number')
                        for (var i = 0; i < stored.length; i++) knownKeys.set(String(stored[i]), true);
                }
                return knownKeys;
            },
            keys: function () { return keyList || (keyList = Array.from(store.keyMap().keys())); },
            getItem: function (key) {
                var value = call('GetItem', String(key));
                return value === undefined ? null : value;
            },
            setItem: function (key, value) {
                key = String(key);
                if (call('SetItem', key, String(value)) === false) {
                    throw new DOMException("Failed to execute 'setItem' on 'Storage': Setting the value of '" + key +
                                           "' exceeded the quota.", 'QuotaExceededError');
                }
                var known = store.keyMap();
                if (!known.has(key)) {
                    known.set(key, true);
                    keyList = null;
                }
            },
            removeItem: function (key) {
                key = String(key);
                call('RemoveItem', key);
                if (store.keyMap().delete(key)) keyList = null;
            },
            clear: function () {
                call('Clear');
                knownKeys = new Map();
                keyList = null;
            },
            // The index as the web takes it: an unsigned 32-bit number (NaN is 0).
            key: function (index) {
                var list = store.keys();
                index = Number(index) >>> 0;
                return index < list.length ? list[index] : null;
            }
        };
        var storage = Object.create(Storage.prototype);
        storageStores.set(storage, store);
        if (typeof Proxy !== 'function') return storage;
        // The storage's members (and symbols) stay members; any other name is an item.
        function isItemName(target, name) { return typeof name === 'string' && !(name in target); }
        var proxy = new Proxy(storage, {
            get: function (target, name, receiver) {
                if (!isItemName(target, name)) return Reflect.get(target, name, receiver);
                var value = store.keyMap().has(name) ? store.getItem(name) : null;
                return value === null ? undefined : value;
            },
            set: function (target, name, value, receiver) {
                if (!isItemName(target, name)) return Reflect.set(target, name, value, receiver);
                store.setItem(name, value);
                return true;
            },
            has: function (target, name) { return !isItemName(target, name) || store.keyMap().has(name); },
            deleteProperty: function (target, name) {
                if (!isItemName(target, name)) return Reflect.deleteProperty(target, name);
                store.removeItem(name);
                return true;
            },
            defineProperty: function (target, name, descriptor) {
                if (!isItemName(target, name)) return Reflect.defineProperty(target, name, descriptor);
                store.setItem(name, descriptor.value);
                return true;
            },
            ownKeys: function (target) {
                return store.keys().filter(function (name) { return isItemName(target, name); })
                    .concat(Reflect.ownKeys(target));
            },
            getOwnPropertyDescriptor: function (target, name) {
                if (!isItemName(target, name) || !store.keyMap().has(name)) return Reflect.getOwnPropertyDescriptor(target, name);
                var value = store.getItem(name);
                if (value === null) return undefined;
                return { value: value, writable: true, enumerable: true, configurable: true };
            }
        });
        storageStores.set(proxy, store);
        return proxy;
    }
    global.Storage = Storage;
    global.localStorage = makeStorage('localStorage');
    global.sessionStorage = makeStorage('sessionStorage');

    /* IndexedDB: requests, databases, transactions, object stores and cursors over the
     * native database functions. Rows come back as JSON texts. */
    var nativeDB = nimbo.indexedDB;
    function IDBRequest(source, transaction) {
        makeEventTarget(this);
        this.result = undefined;
        this.error = null;
        this.source = source || null;
        this.transaction = transaction || null;
        this.readyState = 'pending';
    }
    function settleRequest(request, ok, result) {
        request.readyState = 'done';
        if (ok) {
            request.result = result;
            fire(request, 'success');
        } else {
            request.error = { name: 'UnknownError', message: 'request failed' };
            fire(request, 'error');
        }
    }
    // Row values are numbers, booleans and strings; a number that JSON cannot spell (NaN,
    // Infinity, -Infinity) comes as {"number": its text}.
    function reviveRowValue(key, value) {
        if (key !== '' && !Array.isArray(this) && value !== null && typeof value === 'object')
            return Number(value.number);
        return value;
    }
    function parseRow(text) {
        if (text === '' || text === undefined || text === null) return undefined;
        try { return JSON.parse(text, reviveRowValue); } catch (e) { return text; }
    }
    function IDBTransaction(db, mode) {
        makeEventTarget(this);
        this.db = db;
        this.mode = mode || 'readonly';
        privateOf(this).pending = 0;
        var transaction = this;
        later(function () { finishTransaction(transaction); });
    }
    function finishTransaction(transaction) {
        var state = privateOf(transaction);
        if (state.pending > 0 || state.done) return;
        state.done = true;
        fire(transaction, 'complete');
    }
    IDBTransaction.prototype.objectStore = function (name) {
        var native = privateOf(this.db).native;
        if (!native || !native.trans_objectStore(String(name))) throw new Error('NotFoundError: no object store ' + name);
        return new IDBObjectStore(this.db, String(name), this);
    };
    IDBTransaction.prototype.abort = function () {};
    function IDBObjectStore(db, name, transaction) {
        this.name = name;
        this.transaction = transaction || null;
        privateOf(this).db = db;
        var native = privateOf(db).native;
        this.keyPath = native ? native.store_getKeyPath(name) : 'id';
        this.autoIncrement = false;
        this.indexNames = [];
    }
    // Runs one native store call with callbacks that settle a new request.
    function storeRequest(store, convert, call) {
        var request = new IDBRequest(store, store.transaction);
        var transaction = store.transaction;
        if (transaction) privateOf(transaction).pending++;
        function done() {
            if (!transaction) return;
            privateOf(transaction).pending--;
            later(function () { finishTransaction(transaction); });
        }
        call(privateOf(privateOf(store).db).native, {
            onSuccess: function (value) {
                settleRequest(request, true, convert ? convert(value) : value);
                done();
            },
            onError: function () {
                settleRequest(request, false);
                done();
            }
        });
        return request;
    }
    function recordOf(store, value, key) {
        var record = {};
        if (value && typeof value === 'object') for (var k in value) record[k] = value[k];
        else record.value = value;
        if (key !== undefined) record[store.keyPath] = key;
        return record;
    }
    IDBObjectStore.prototype.add = function (value, key) {
        var store = this, record = recordOf(this, value, key);
        return storeRequest(this, function () { return record[store.keyPath]; }, function (n, cb) {
            n.store_add(store.name, cb, record, String(record[store.keyPath]));
        });
    };
    IDBObjectStore.prototype.put = function (value, key) {
        var store = this, record = recordOf(this, value, key);
        return storeRequest(this, function () { return record[store.keyPath]; }, function (n, cb) {
            n.store_put(store.name, cb, store.keyPath, record, String(record[store.keyPath]));
        });
    };
    IDBObjectStore.prototype.get = function (key) {
        var store = this;
        return storeRequest(this, parseRow, function (n, cb) { n.store_get(store.name, cb, store.keyPath, key); });
    };
    IDBObjectStore.prototype['delete'] = function (key) {
        var store = this;
        return storeRequest(this, function () { return undefined; }, function (n, cb) { n.store_delete(store.name, cb, key); });
    };
    IDBObjectStore.prototype.clear = function () {
        var store = this;
        return storeRequest(this, function () { return undefined; }, function (n, cb) { n.store_clear(store.name, cb); });
    };
    IDBObjectStore.prototype.count = function (key) {
        var store = this;
        return storeRequest(this, null, function (n, cb) {
            n.store_count(store.name, cb, key === undefined ? '' : String(key));
        });
    };
    function rowsOf(text) {
        var rows = parseRow(text);
        return Array.isArray(rows) ? rows : [];
    }
    IDBObjectStore.prototype.getAll = function () {
        var store = this;
        return storeRequest(this, rowsOf, function (n, cb) { n.store_openCursor(store.name, cb); });
    };
    // A cursor walks the rows read at once; each continue() delivers the next on a later turn.
    function openCursor(store, keysOnly) {
        var request = new IDBRequest(store, store.transaction);
        var transaction = store.transaction;
        if (transaction) privateOf(transaction).pending++;
        function step(rows, at) {
            if (at >= rows.length) {
                settleRequest(request, true, null);
                if (transaction) {
                    privateOf(transaction).pending--;
                    later(function () { finishTransaction(transaction); });
                }
                return;
            }
            var row = rows[at];
            var key = keysOnly ? row : row && row[store.keyPath];
            settleRequest(request, true, {
                key: key, primaryKey: key, value: keysOnly ? undefined : row, source: store,
                'continue': function () { later(function () { step(rows, at + 1); }); },
                advance: function (count) { later(function () { step(rows, at + (count | 0)); }); }
            });
        }
        var native = privateOf(privateOf(store).db).native;
        var callbacks = {
            onSuccess: function (text) { step(rowsOf(text), 0); },
            onError: function () {
                settleRequest(request, false);
                if (transaction) privateOf(transaction).pending--;
            }
        };
        if (keysOnly) native.store_openKeyCursor(store.name, callbacks, store.keyPath);
        else native.store_openCursor(store.name, callbacks);
        return request;
    }
    IDBObjectStore.prototype.openCursor = function () { return openCursor(this, false); };
    IDBObjectStore.prototype.openKeyCursor = function () { return openCursor(this, true); };
    IDBObjectStore.prototype.createIndex = function (name, keyPath, options) {
        privateOf(privateOf(this).db).native.store_createIndex(this.name, String(name), String(keyPath), !!(options && options.unique));
        this.indexNames.push(String(name));
        return { name: String(name), keyPath: keyPath, unique: !!(options && options.unique), objectStore: this };
    };
    IDBObjectStore.prototype.deleteIndex = function (name) {
        privateOf(privateOf(this).db).native.store_deleteIndex(this.name, String(name));
    };
    function IDBDatabase(native, name, version) {
        makeEventTarget(this);
        privateOf(this).native = native;
        privateOf(this).stores = [];
        this.name = name;
        this.version = version;
    }
    Object.defineProperty(IDBDatabase.prototype, 'objectStoreNames', {
        get: function () {
            var db = this, names = privateOf(this).stores.filter(function (name) {
                return privateOf(db).native.trans_objectStore(name);
            });
            names.contains = function (name) { return privateOf(db).native.trans_objectStore(String(name)); };
            names.item = function (i) { return names[i] === undefined ? null : names[i]; };
            return names;
        }
    });
    IDBDatabase.prototype.createObjectStore = function (name, options) {
        name = String(name);
        privateOf(this).native.db_createObjectStore(name, options || {});
        if (privateOf(this).stores.indexOf(name) < 0) privateOf(this).stores.push(name);
        return new IDBObjectStore(this, name, privateOf(this).upgrade || null);
    };
    IDBDatabase.prototype.deleteObjectStore = function (name) { privateOf(this).native.db_deleteObjectStore(String(name)); };
    IDBDatabase.prototype.transaction = function (names, mode) { return new IDBTransaction(this, mode); };
    IDBDatabase.prototype.close = function () { privateOf(this).native.db_close(); };
    if (nativeDB) {
        global.indexedDB = {
            open: function (name, version) {
                name = String(name);
                if (version === undefined) {
                    version = 1;
                } else {
                    // A whole number from 1 to 2^53 - 1 (fractions dropped), as the web API takes it.
                    version = Math.trunc(Number(version));
                    if (!(version >= 1 && version <= Number.MAX_SAFE_INTEGER))
                        throw new TypeError('indexedDB.open: the version must be a number from 1 to 2^53 - 1');
                }
                var request = new IDBRequest(null, null), db = null;
                function databaseOf(native) {
                    if (!db) db = new IDBDatabase(native, name, version);
                    return db;
                }
                later(function () {
                    nativeDB.open(name, version, {
                        onUpgradeNeeded: function (native) {
                            var database = databaseOf(native);
                            var upgrade = new IDBTransaction(database, 'versionchange');
                            privateOf(database).upgrade = upgrade;
                            request.result = database;
                            request.transaction = upgrade;
                            fire(request, 'upgradeneeded', { oldVersion: 0, newVersion: version });
                            privateOf(database).upgrade = null;
                        },
                        onSuccess: function (native) {
                            request.transaction = null;
                            settleRequest(request, true, databaseOf(native));
                        },
                        onError: function () { settleRequest(request, false); }
                    });
                });
                return request;
            },
            deleteDatabase: function (name) {
                var request = new IDBRequest(null, null);
                nativeDB.deleteDatabase(String(name));
                later(function () { settleRequest(request, true, undefined); });
                return request;
            },
            cmp: function (a, b) { return nativeDB.cmp(String(a), String(b)); }
        };
    }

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
        if (attribute !== null && attribute !== '') return toNumber(attribute);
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
    function styleTransform(text) {
        text = String(text || '').trim();
        var numbers = (text.match(/-?[\d.]+(e-?\d+)?/g) || []).map(Number);
        if (text.indexOf('rotate(') === 0) {
            var degrees = numbers[0] || 0;
            if (degrees % 180 !== 0) nativeCall('setCanvasStyleTransform', 0, 1, -1, 0, 0, 0);
        } else if (text.indexOf('matrix') === 0 && numbers.length >= 6) {
            nativeCall('setCanvasStyleTransform', numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
        }
    }
    // The WebGL command batch (runtime option "nativeGLBatch"), null when it is off.
// @include GLBatchWriter.js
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
        canvasProto.onTransformChanged = function (text) { if (this === screenCanvas) styleTransform(text); };
        ['width', 'height'].forEach(function (name) {
            var setter = name === 'width' ? 'setCanvasWidth' : 'setCanvasHeight';
            Object.defineProperty(canvasProto, name, {
                get: function () { return canvasSize(this, name); },
                set: function (value) {
                    var state = privateOf(this);
                    var wasProbe = isProbe(this);
                    state[name] = value | 0;
                    resizeCanvasContext(state.context, name, state[name]);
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
            // A WebGL context asked for before any canvas joined the page draws on the screen:
            // engines make their context first (often before the canvas has its size) and add
            // the canvas later. A probe takes no screen from a canvas of real size; it draws
            // there otherwise (engines may keep their probe as their canvas) and gives the
            // runtime its size once it has a real one.
            var probe = isProbe(this);
            var onScreen = this === mainCanvas ||
                (kind === 'webgl' && !mainCanvas && !(probe && screenCanvas && !isProbe(screenCanvas)));
            if (onScreen && this !== screenCanvas) {
                screenCanvas = this;
                if (!probe) pushMainCanvas(this);
            }
            var context = createCanvasContext(this, kind, onScreen, textureSource, function (made) {
                if (glBatch) made.nid = glBatch.targetId(made, kind === 'webgl');
            }, attributes);
            if (!context) return null;
            state.context = context;
            state.kind = kind;
            return context;
        };
        canvasProto.toDataURL = function (type, quality) { return canvasDataURL(privateOf(this).context, type, quality); };
        canvasProto.getBoundingClientRect = function () { return canvasRect(this); };
    }

    // Element sources of texture uploads: images, and 2D canvases that copy themselves.
    function textureSource(source) {
        return textureSourceOf(source, function (element) {
            var state = privateOf(element);
            return state.kind === '2d' || state.kind === 'webgl' ? state.context : null;
        });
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

    /* ---------------------------------------------------------------- runtime entry points */

    nimbo.onResize = function (width, height) {
        setInnerSize(width, height);
        deliver(global, 'resize');
    };
    nimbo.onError = function (error) {
        var message = error && error.message !== undefined ? String(error.message) : String(error);
        var filename = error && (error.sourceURL || error.filename) || '';
        var lineno = error && (error.line || error.lineno) || 0;
        var colno = error && (error.column || error.colno) || 0;
        if (isFunction(global.onerror)) global.onerror(message, filename, lineno, colno, error);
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
    nimbo.onHtmlLoaded = function () {
        console.log('onHtmlLoaded');
        runSteps([
            function () { setReadyState('interactive'); },
            function () { deliver(document, 'DOMContentLoaded'); },
            function () { deliver(global, 'DOMContentLoaded'); },
            function () { setReadyState('complete'); },
            function () { deliver(global, 'load'); }
        ]);
    };
    nimbo.launch = function (url) { currentLocation = new Location(url); };

    /* The host bridge (page mode). */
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
            var message;
            try {
                message = JSON.parse(text);
            } catch (e) {
                console.error('invokeCallback: bad message ' + text);
                return;
            }
            var name = message && message.functionName;
            if (typeof name === 'string' && isFunction(global[name])) global[name](message.value);
            else console.error('invokeCallback: window has no function ' + name);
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
