/* WAGame.js: the mini-game adapter. It gives the game the global `wx` API on top of
 * `nimbo_native`, loads the game's modules from its package, and forwards the platform
 * services that the runtime cannot provide itself to the host app as host-object messages
 * over the external interface.
 *
 * Layout: the shared helpers (timers, frames and Promise when the page script is absent,
 * callbacks, events, host objects, the bridge) come first; then one section per group of
 * `wx` functions; the service groups (network, sockets, audio, sensors, canvas,
 * sub-packages, ads, ...) are included at the marked place and use the same helpers, with
 * the wrappers of native objects that the page script shares (NativeWrappers.js); the host's
 * messages reach the global functions they name through HostMessages.js, shared too; the last
 * section makes the `wx` functions read-only and wraps the launch. */
(function (global) {
    'use strict';
    var nimbo = global.nimbo_native;
    var wx = global.wx = global.wx || {};
    global.GameGlobal = global;
    if (!nimbo) return;

    function isFunction(value) { return typeof value === 'function'; }
    function isObject(value) { return value !== null && typeof value === 'object'; }

    var console = global.console || (global.console = {});
    ['log', 'info', 'debug', 'warn', 'error'].forEach(function (level) {
        if (typeof console[level] !== 'function') console[level] = function () {};
    });

    function option(name) { return isFunction(nimbo.getOption) ? nimbo.getOption(name) : null; }
    var mode = Number(option('runtime.mode')) || 0;
    var scriptStart = typeof nimbo.performanceNow === 'function' ? nimbo.performanceNow() : 0;

    /* ---------------------------------------------------------------- helpers */

    // Without the page script (mode 1) the timers, animation frames and Promise come from
    // here; with it they are the page script's already.
// @include ScriptGlobals.js
    installScriptGlobals(null);
    function later(fn) { global.setTimeout(fn, 0); }

    // A listener list with add (no duplicates), remove and a call that collects results.
    function Listeners() { this.list = []; }
    Listeners.prototype.add = function (listener) {
        if (isFunction(listener) && this.list.indexOf(listener) < 0) this.list.push(listener);
    };
    Listeners.prototype.remove = function (listener) {
        if (listener === undefined) { this.list = []; return; }
        var at = this.list.indexOf(listener);
        if (at >= 0) this.list.splice(at, 1);
    };
    Listeners.prototype.call = function (value) {
        var results = [];
        this.list.slice().forEach(function (listener) {
            try {
                results.push(listener(value));
            } catch (e) {
                console.error(e && e.stack ? e.stack : String(e));
                results.push(undefined);
            }
        });
        return results;
    };

    // Named listener lists.
    function EventEmitter() { this.events = {}; }
    EventEmitter.prototype.listeners = function (name) {
        return this.events[name] || (this.events[name] = new Listeners());
    };
    EventEmitter.prototype.on = function (name, listener) { this.listeners(name).add(listener); };
    EventEmitter.prototype.off = function (name, listener) { this.listeners(name).remove(listener); };
    EventEmitter.prototype.emit = function (name, value) {
        var list = this.events[name];
        return list ? list.call(value) : [];
    };

    // The callback convention: success or fail with errMsg "<api>:ok" / "<api>:fail ...",
    // then complete.
    function finish(options, ok, result) {
        if (!isObject(options)) return;
        try {
            if (ok && isFunction(options.success)) options.success(result);
            if (!ok && isFunction(options.fail)) options.fail(result);
        } finally {
            if (isFunction(options.complete)) options.complete(result);
        }
    }
    function okResult(api, fields) {
        var result = { errMsg: api + ':ok' };
        if (isObject(fields)) for (var key in fields) if (Object.prototype.hasOwnProperty.call(fields, key)) result[key] = fields[key];
        return result;
    }
    function failResult(api, detail, fields) {
        var result = okResult(api, fields);
        result.errMsg = api + ':fail' + (detail ? ' ' + detail : '');
        return result;
    }
    function succeed(api, options, fields) { finish(options, true, okResult(api, fields)); }
    function fail(api, options, detail, fields) { finish(options, false, failResult(api, detail, fields)); }
    // The asynchronous forms answer on a later turn.
    function succeedLater(api, options, fields) { later(function () { succeed(api, options, fields); }); }
    function failLater(api, options, detail, fields) { later(function () { fail(api, options, detail, fields); }); }

    // The native side reads JSON nested at most this many levels deep.
    var HOST_JSON_DEPTH = 512;
    // The JSON text of a caller's value, or why it has none ({text} or {failure}): a cycle,
    // nesting deeper than the engine writes, a BigInt or a throwing toJSON throw out of
    // JSON.stringify, and the call that was given the value fails with that reason instead.
    // With `level`, the value goes to the host at that level of its message (1: the message
    // itself), and one that would nest the message deeper than the host reads fails as soon
    // as it gets there (the engine takes a second or more to refuse a value nested tens of
    // thousands of levels deep).
    function writeJson(value, level) {
        var levels = level === undefined ? null : new WeakMap();
        function bounded(key, item) {
            if (item !== null && typeof item === 'object') {
                var at = levels.has(this) ? levels.get(this) + 1 : level;
                if (at > HOST_JSON_DEPTH) throw new RangeError('nesting deeper than ' + HOST_JSON_DEPTH + ' levels');
                levels.set(item, at);
            }
            return item;
        }
        try {
            return { text: JSON.stringify(value, levels ? bounded : null) };
        } catch (e) {
            return { failure: String(e) };
        }
    }

    /* ---------------------------------------------------------------- host bridge */

    // Messages to the host travel as {"functionName", "value"} with a text value.
    function sendToHost(name, value) {
        var text = typeof value === 'string' ? value : JSON.stringify(value);
        nimbo.sendInfoToPlugin(JSON.stringify({ functionName: name, value: text }));
    }

    // Messages from the host call the global function of their name (the page script's
    // bridge does the same in the mode with a page).
// @include HostMessages.js
    if (!isFunction(nimbo.invokeCallback)) {
        nimbo.invokeCallback = function (text) { callHostMessage(text, 'invokeCallback: no function '); };
    }
    function parseValue(value) {
        if (!isObject(value)) {
            try {
                value = JSON.parse(value);
            } catch (e) {
                return null;
            }
        }
        return isObject(value) ? value : null;
    }

    // Global events: from the host (RTGlobalEvent) or raised here; an event with an id is
    // answered with every listener's result.
    var globalEvents = new EventEmitter();
    function onGlobal(name, listener) { globalEvents.on(name, listener); }
    function offGlobal(name, listener) { globalEvents.off(name, listener); }
    global.RTGlobalEvent = function (value) {
        var event = parseValue(value);
        if (!event || typeof event.cmd !== 'string') return;
        var results = globalEvents.emit(event.cmd, event.data);
        if (event.id === undefined) return;
        // The host waits for its answer: a result with no JSON text is answered as null
        // (and logged), the others as they are.
        var texts = results.map(function (result) {
            var written = writeJson(result, 3);
            if (written.failure === undefined) return written.text === undefined ? 'null' : written.text;
            console.error(event.cmd + ': ' + written.failure);
            return 'null';
        });
        sendToHost('RTGlobalCallback', '{"cmd":' + JSON.stringify(event.cmd) + ',"id":' + JSON.stringify(event.id) +
                                       ',"ret":[' + texts.join(',') + ']}');
    };

    // Host objects: platform objects that live in the host, addressed by an id that counts
    // from 1 for the whole process. One whose data has no JSON text never reaches the host:
    // it is made destroyed, without an id, and `failure` says why. The data is written before
    // the object takes its id, as a toJSON in it may make host objects of its own.
    var hostObjects = {};
    var lastHostId = 0;
    function HostObject(type, data) {
        EventEmitter.call(this);
        this.type = type;
        this.destroyed = false;
        var written = writeJson(data === undefined ? {} : data, 2);
        if (written.failure !== undefined) {
            this.id = -1;
            this.destroyed = true;
            this.failure = written.failure;
            return;
        }
        this.id = ++lastHostId;
        hostObjects[this.id] = this;
        sendToHost('RTObjCreate', '{"type":' + JSON.stringify(type) + ',"obj":' + this.id +
                                  (written.text === undefined ? '' : ',"data":' + written.text) + '}');
    }
    HostObject.prototype = Object.create(EventEmitter.prototype);
    HostObject.prototype.constructor = HostObject;
    HostObject.prototype.send = function (cmd, data) {
        if (this.destroyed) return;
        sendToHost('RTObjMsg', { obj: this.id, cmd: cmd, data: data === undefined ? {} : data });
    };
    HostObject.prototype.destroy = function () {
        if (this.destroyed) return;
        this.destroyed = true;
        delete hostObjects[this.id];
        sendToHost('RTObjDestroy', { obj: this.id });
    };
    global.RTObjMsg = function (value) {
        var message = parseValue(value);
        var target = message && hostObjects[message.obj];
        if (target && typeof message.cmd === 'string') target.emit(message.cmd, message.data);
    };

    // A one-shot request: a host object of a type ending in "@" that the host answers with
    // "success" or "fail" (with data); the answer calls back and destroys the object. Data
    // with no JSON text fails the request on a later turn, as the host's "fail" would.
    function hostRequest(type, api, options, data) {
        var request = new HostObject(type, data);
        if (request.failure !== undefined) {
            failLater(api, options, request.failure);
            return request;
        }
        function answer(ok) {
            return function (result) {
                if (request.destroyed) return;
                request.destroy();
                var fields = isObject(result) ? result : {};
                if (ok) succeed(api, options, fields);
                else fail(api, options, typeof fields.errMsg === 'string' ? fields.errMsg : '', fields);
            };
        }
        request.on('success', answer(true));
        request.on('fail', answer(false));
        return request;
    }

    /* ---------------------------------------------------------------- modules */

    // `require` and `requireSource` are the adapter's own from here on.
    var requireSource = nimbo.requireSource;
    delete nimbo.requireSource;
    delete nimbo.require;
    var fs = nimbo.fs;

    var modules = {};  // id -> module

    function normalizePath(path) {
        var out = [];
        path.split('/').forEach(function (segment) {
            if (segment === '' || segment === '.') return;
            if (segment === '..') out.pop();
            else out.push(segment);
        });
        return out.join('/');
    }
    function directoryOf(id) {
        var at = id.lastIndexOf('/');
        return at < 0 ? '' : id.substring(0, at);
    }
    // The module id of a path required from a module of the given id.
    function resolveModule(fromId, path) {
        path = String(path);
        var joined = path.charAt(0) === '/' ? path : directoryOf(fromId) + '/' + path;
        var id = normalizePath(joined);
        if (id.length > 3 && id.substring(id.length - 3) === '.js') id = id.substring(0, id.length - 3);
        return id;
    }
    function readText(path) {
        var text;
        if (fs && isFunction(fs.readFile)) {
            fs.readFile(path, { onSuccess: function (data) { text = String(data); }, onError: function () {} }, 0, false);
        }
        return text;
    }
    function makeRequire(fromId) {
        return function (path) { return loadModule(resolveModule(fromId, path)); };
    }
    function loadModule(id) {
        var module = modules[id];
        if (module && module.state !== 0) return module.exports;
        if (!module) module = modules[id] = { id: id, filename: id + '.js', exports: {}, state: 0 };
        var source = readText(module.filename);
        if (source === undefined) {
            delete modules[id];
            console.error('module "' + id + '" is not defined');
            return undefined;
        }
        module.state = 1;
        var factory = requireSource('(function (require, module, exports) { ' + source + '\n});',
                                    'game:///' + module.filename);
        // A module that throws while it runs is not kept half made: its exception goes on to
        // the code that required it, and the next require runs the module again.
        if (isFunction(factory)) {
            try {
                factory.call(module.exports, makeRequire(id), module, module.exports);
            } catch (e) {
                if (modules[id] === module) delete modules[id];
                throw e;
            }
        }
        module.state = 2;
        return module.exports;
    }
    // Requires a path as the module of the given id would (sub-packages name their own).
    function requireAs(id, path) { return makeRequire(id)(path); }

    /* ---------------------------------------------------------------- lifecycle */

    var showListeners = new Listeners();
    var hideListeners = new Listeners();
    function launchOptions() {
        var text = option('wx.launchOptions');
        if (text) {
            try {
                var parsed = JSON.parse(text);
                if (isObject(parsed) && !Array.isArray(parsed)) return parsed;
            } catch (e) {
                console.error('wx.launchOptions: ' + e);
            }
        }
        return {};
    }
    wx.onShow = function (listener) { showListeners.add(listener); };
    wx.offShow = function (listener) { showListeners.remove(listener); };
    wx.onHide = function (listener) { hideListeners.add(listener); };
    wx.offHide = function (listener) { hideListeners.remove(listener); };
    wx.getLaunchOptionsSync = function () { return launchOptions(); };
    wx.exitMiniProgram = function (options) {
        succeed('exitMiniProgram', options);
        sendToHost('exitRuntime', '');
    };

    var updateManager = null;
    wx.getUpdateManager = function () {
        if (updateManager) return updateManager;
        var host = new HostObject('UpdateManager', {});
        updateManager = {
            applyUpdate: function () { host.send('applyUpdate', {}); },
            onCheckForUpdate: function (listener) { host.on('check', listener); },
            onUpdateReady: function (listener) { host.on('ready', listener); },
            onUpdateFailed: function (listener) { host.on('failed', listener); }
        };
        return updateManager;
    };

    // In the mode with a page the page environment's handlers run first.
    var previousPause = nimbo.onPause, previousResume = nimbo.onResume;
    nimbo.onPause = function () {
        if (isFunction(previousPause)) previousPause();
        hideListeners.call();
    };
    nimbo.onResume = function () {
        if (isFunction(previousResume)) previousResume();
        showListeners.call(launchOptions());
    };

    /* ---------------------------------------------------------------- storage */

    function storageKey(key) { return String(key); }
    // Stores the JSON text of the data; answers why it could not, or null. Data that has no
    // JSON text (a cycle, a BigInt) is refused, and so is a write past the store's quota.
    var STORAGE_FULL = 'exceed storage max size 10MB';
    function storeValue(key, data) {
        var written = writeJson(data);
        if (written.failure !== undefined) return written.failure;
        // What JSON leaves out (undefined, a function) is stored as null.
        var text = written.text === undefined ? 'null' : written.text;
        return nimbo.localStorageSetItem(storageKey(key), text) === false ? STORAGE_FULL : null;
    }
    wx.setStorageSync = function (key, data) {
        var failure = storeValue(key, data);
        if (failure !== null) throw new Error('setStorageSync:fail ' + failure);
    };
    wx.setStorage = function (options) {
        options = options || {};
        var failure = storeValue(options.key, options.data);
        if (failure === null) succeedLater('setStorage', options);
        else failLater('setStorage', options, failure);
    };
    wx.removeStorageSync = function (key) { nimbo.localStorageRemoveItem(storageKey(key)); };
    wx.removeStorage = function (options) {
        options = options || {};
        nimbo.localStorageRemoveItem(storageKey(options.key));
        succeedLater('removeStorage', options);
    };
    // Missing: ""; a stored text that is no JSON: undefined (the parse error is logged).
    wx.getStorageSync = function (key) {
        var text = nimbo.localStorageGetItem(storageKey(key));
        if (text === null || text === undefined) return '';
        try {
            return JSON.parse(text);
        } catch (e) {
            console.error('getStorageSync: ' + e);
            return undefined;
        }
    };
    wx.getStorage = function (options) {
        options = options || {};
        var text = nimbo.localStorageGetItem(storageKey(options.key));
        if (text === null || text === undefined) return failLater('getStorage', options, 'data not found');
        var data;
        try {
            data = JSON.parse(text);
        } catch (e) {
            return failLater('getStorage', options, String(e));
        }
        succeedLater('getStorage', options, { data: data });
    };
    wx.clearStorageSync = function () { nimbo.localStorageClear(); };
    wx.clearStorage = function (options) {
        nimbo.localStorageClear();
        succeedLater('clearStorage', options);
    };
    // {keys, currentSize, limitSize} of the store; no keys when it cannot list them.
    function storageInfo() {
        var info;
        try {
            info = JSON.parse(nimbo.localStorageGetItemKeyList());
        } catch (e) {
            info = null;
        }
        if (!isObject(info)) info = {};
        if (!Array.isArray(info.keys)) info.keys = [];
        return info;
    }
    wx.getStorageInfoSync = function () { return storageInfo(); };
    wx.getStorageInfo = function (options) { succeedLater('getStorageInfo', options, storageInfo()); };

    /* ---------------------------------------------------------------- files */

    var FS_MESSAGES = [
        'ok', 'fail no such file or directory ', 'fail file not exist ', 'fail not a directory ',
        'fail directory not empty ', 'fail illegal operation on a directory ', 'fail permission denied ',
        'fail file already exists ', 'fail operation not permitted '
    ];
    function fsMessage(api, code, path) {
        var text = FS_MESSAGES[code] || 'fail ';
        return api + ':' + (code ? text + (path === undefined ? '' : path) : text);
    }
    // An error thrown by the synchronous forms.
    function FsError(message) { this.message = message; this.errMsg = message; }
    FsError.prototype = Object.create(Error.prototype);
    FsError.prototype.name = 'Error';

    // Runs one file-system call. With `sync` it returns the value made of the success
    // arguments or throws the error; otherwise it answers the options' callbacks.
    function fsCall(api, path, options, sync, call, value) {
        var outcome = null;
        var callbacks = {
            onSuccess: function () {
                var fields = value ? value.apply(null, arguments) : {};
                if (sync) outcome = { ok: true, fields: fields };
                else succeed(api, options, fields);
            },
            onError: function (code) {
                var message = typeof code === 'number' ? fsMessage(api, code, path) : api + ':fail ' + code;
                if (sync) outcome = { ok: false, message: message };
                else finish(options, false, { errMsg: message });
            }
        };
        if (!fs) {
            callbacks.onError('file system not available');
        } else {
            call(callbacks, !sync);
        }
        if (!sync) return undefined;
        if (!outcome) return undefined;
        if (!outcome.ok) throw new FsError(outcome.message);
        return outcome.fields;
    }
    function parseJson(text) {
        try {
            return JSON.parse(text);
        } catch (e) {
            return undefined;
        }
    }
    function encodingOf(encoding) { return encoding === undefined || encoding === null || encoding === 'binary' ? 1 : 0; }
    function isBinary(data) { return data instanceof ArrayBuffer || ArrayBuffer.isView(data); }

    // The platform's file encodings other than UTF-8: a text read or written in one of them
    // stands for these bytes (UTF-8, and a name the platform does not know, go to the file
    // system as text).
    var byteEncodings = {
        ascii: 'ascii', base64: 'base64', binary: 'latin1', hex: 'hex', latin1: 'latin1',
        ucs2: 'ucs2', 'ucs-2': 'ucs2', utf16le: 'ucs2', 'utf-16le': 'ucs2'
    };
    function byteEncoding(encoding) {
        var name = typeof encoding === 'string' ? encoding.toLowerCase() : '';
        return Object.prototype.hasOwnProperty.call(byteEncodings, name) ? byteEncodings[name] : null;
    }
    var base64Chars = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
    // The bytes a text stands for in an encoding. Base64 takes the URL-safe letters too and
    // skips what is no Base64 letter, up to its padding; hex stops at the first pair that is
    // not hexadecimal.
    function textToBytes(text, encoding) {
        var out = [], i, c;
        if (encoding === 'base64') {
            var bits = 0, count = 0;
            for (i = 0; i < text.length; ++i) {
                c = text.charAt(i);
                if (c === '=') break;
                var v = c === '-' ? 62 : c === '_' ? 63 : base64Chars.indexOf(c);
                if (v < 0) continue;
                bits = (bits << 6) | v;
                count += 6;
                if (count >= 8) {
                    count -= 8;
                    out.push((bits >> count) & 0xFF);
                }
            }
        } else if (encoding === 'hex') {
            for (i = 0; i + 1 < text.length; i += 2) {
                var pair = text.substr(i, 2);
                if (!/^[0-9a-fA-F]{2}$/.test(pair)) break;
                out.push(parseInt(pair, 16));
            }
        } else if (encoding === 'ucs2') {
            for (i = 0; i < text.length; ++i) {
                c = text.charCodeAt(i);
                out.push(c & 0xFF, c >> 8);
            }
        } else {
            for (i = 0; i < text.length; ++i) out.push(text.charCodeAt(i) & 0xFF);
        }
        return new Uint8Array(out);
    }
    // The text that bytes read in an encoding give.
    function bytesToText(buffer, encoding) {
        var bytes = new Uint8Array(buffer), parts = [], i;
        if (encoding === 'base64') {
            for (i = 0; i < bytes.length; i += 3) {
                var n = (bytes[i] << 16) | ((i + 1 < bytes.length ? bytes[i + 1] : 0) << 8) |
                        (i + 2 < bytes.length ? bytes[i + 2] : 0);
                parts.push(base64Chars.charAt(n >> 18) + base64Chars.charAt((n >> 12) & 63) +
                           (i + 1 < bytes.length ? base64Chars.charAt((n >> 6) & 63) : '=') +
                           (i + 2 < bytes.length ? base64Chars.charAt(n & 63) : '='));
            }
            return parts.join('');
        }
        if (encoding === 'hex') {
            for (i = 0; i < bytes.length; ++i) parts.push((bytes[i] < 16 ? '0' : '') + bytes[i].toString(16));
            return parts.join('');
        }
        var codes = [];
        if (encoding === 'ucs2') {
            for (i = 0; i + 1 < bytes.length; i += 2) codes.push(bytes[i] | (bytes[i + 1] << 8));
        } else {
            for (i = 0; i < bytes.length; ++i) codes.push(encoding === 'ascii' ? bytes[i] & 0x7F : bytes[i]);
        }
        // In slices: a long argument list would overflow the engine's stack.
        for (i = 0; i < codes.length; i += 8192) parts.push(String.fromCharCode.apply(null, codes.slice(i, i + 8192)));
        return parts.join('');
    }
    function statsOf(json) {
        var s = isObject(json) ? json : {};
        return {
            mode: s.mode, size: s.size, lastAccessedTime: s.lastAccessedTime, lastModifiedTime: s.lastModifiedTime,
            isDirectory: function () { return (s.mode & 0xF000) === 0x4000; },
            isFile: function () { return (s.mode & 0xF000) === 0x8000; }
        };
    }
    function statResult(text, list) {
        var parsed = parseJson(text);
        if (!list) return statsOf(parsed);
        // The recursive form lists name and stats pairs.
        var out = [];
        if (Array.isArray(parsed)) for (var i = 0; i + 1 < parsed.length; i += 2) out.push({ path: parsed[i], stats: statsOf(parsed[i + 1]) });
        return out;
    }

    var fileManager = null;
    function makeFileManager() {
        var m = {};
        function both(name, api, run) {
            m[name] = function (options) {
                options = options || {};
                return run(api, options, false);
            };
            m[name + 'Sync'] = function () {
                var args = Array.prototype.slice.call(arguments);
                return run(api, args, true);
            };
        }
        // Each form reads its arguments from the options (async) or the argument list (sync).
        function arg(options, sync, name, index) { return sync ? options[index] : options[name]; }

        both('access', 'access', function (api, o, sync) {
            var path = arg(o, sync, 'path', 0);
            return fsCall(api, path, o, sync, function (cb, async) { fs.access(String(path), cb, async); });
        });
        function writer(append) {
            return function (api, o, sync) {
                var path = arg(o, sync, 'filePath', 0), data = arg(o, sync, 'data', 1);
                var encoding = byteEncoding(arg(o, sync, 'encoding', 2));
                fsCall(api, path, o, sync, function (cb, async) {
                    var text = data === undefined ? '' : String(data);
                    if (isBinary(data)) fs[append ? 'appendFileBin' : 'writeFileBin'](String(path), data, cb, async);
                    else if (encoding) fs[append ? 'appendFileBin' : 'writeFileBin'](String(path), textToBytes(text, encoding), cb, async);
                    else fs[append ? 'appendFileString' : 'writeFileString'](String(path), text, cb, async);
                });
            };
        }
        both('writeFile', 'writeFile', writer(false));
        both('appendFile', 'appendFile', writer(true));
        both('readFile', 'readFile', function (api, o, sync) {
            var path = arg(o, sync, 'filePath', 0), encoding = arg(o, sync, 'encoding', 1);
            // 'binary' reads the bytes as they are, as no encoding does.
            var textEncoding = encoding === 'binary' ? null : byteEncoding(encoding);
            var result = fsCall(api, path, o, sync, function (cb, async) {
                fs.readFile(String(path), cb, textEncoding ? 1 : encodingOf(encoding), async);
            }, function (data) { return { data: textEncoding ? bytesToText(data, textEncoding) : data }; });
            return sync && result ? result.data : undefined;
        });
        both('rename', 'rename', function (api, o, sync) {
            var from = arg(o, sync, 'oldPath', 0), to = arg(o, sync, 'newPath', 1);
            fsCall(api, from, o, sync, function (cb, async) { fs.renameFile(String(from), String(to), cb, async); });
        });
        both('copyFile', 'copyFile', function (api, o, sync) {
            var from = arg(o, sync, 'srcPath', 0), to = arg(o, sync, 'destPath', 1);
            fsCall(api, from, o, sync, function (cb, async) { fs.copyFile(String(from), String(to), cb, async); });
        });
        both('saveFile', 'saveFile', function (api, o, sync) {
            var from = arg(o, sync, 'tempFilePath', 0), to = arg(o, sync, 'filePath', 1);
            var result = fsCall(api, from, o, sync, function (cb, async) {
                fs.saveFile(String(from), to === undefined ? '' : String(to), cb, async);
            }, function (saved) { return { savedFilePath: saved }; });
            return sync && result ? result.savedFilePath : undefined;
        });
        both('stat', 'stat', function (api, o, sync) {
            var path = arg(o, sync, 'path', 0), recursive = arg(o, sync, 'recursive', 1);
            var result = fsCall(api, path, o, sync, function (cb, async) { fs.statFile(String(path), !!recursive, cb, async); },
                                function (text, list) { return { stats: statResult(text, list) }; });
            return sync && result ? result.stats : undefined;
        });
        both('unlink', 'unlink', function (api, o, sync) {
            var path = arg(o, sync, 'filePath', 0);
            fsCall(api, path, o, sync, function (cb, async) { fs.unlink(String(path), cb, async); });
        });
        both('mkdir', 'mkdir', function (api, o, sync) {
            var path = arg(o, sync, 'dirPath', 0), recursive = arg(o, sync, 'recursive', 1);
            fsCall(api, path, o, sync, function (cb, async) { fs.mkdir(String(path), !!recursive, cb, async); });
        });
        both('rmdir', 'rmdir', function (api, o, sync) {
            var path = arg(o, sync, 'dirPath', 0), recursive = arg(o, sync, 'recursive', 1);
            fsCall(api, path, o, sync, function (cb, async) { fs.rmdir(String(path), !!recursive, cb, async); });
        });
        both('readdir', 'readdir', function (api, o, sync) {
            var path = arg(o, sync, 'dirPath', 0);
            var result = fsCall(api, path, o, sync, function (cb, async) { fs.readDir(String(path), cb, async); },
                                function (text) { return { files: parseJson(text) || [] }; });
            return sync && result ? result.files : undefined;
        });
        m.getFileInfo = function (options) {
            options = options || {};
            var path = options.filePath;
            fsCall('getFileInfo', path, options, false, function (cb, async) { fs.statFile(String(path), false, cb, async); },
                   function (text) { var s = parseJson(text) || {}; return { size: s.size }; });
        };
        m.getSavedFileList = function (options) {
            fsCall('getSavedFileList', undefined, options || {}, false, function (cb) { fs.getSavedFileList(cb); },
                   function (text) { return { fileList: parseJson(text) || [] }; });
        };
        m.removeSavedFile = function (options) {
            options = options || {};
            var path = options.filePath;
            fsCall('removeSavedFile', path, options, false, function (cb) { fs.removeSavedFile(String(path), cb); });
        };
        m.unzip = function (options) {
            options = options || {};
            var path = options.zipFilePath;
            fsCall('unzip', path, options, false, function (cb) { fs.unzipFile(String(path), String(options.targetPath), cb); });
        };
        return m;
    }
    wx.getFileSystemManager = function () { return fileManager || (fileManager = makeFileManager()); };
    ['access', 'getFileInfo', 'getSavedFileList', 'mkdir', 'readdir', 'readFile', 'removeSavedFile', 'rmdir',
     'saveFile', 'stat', 'unlink', 'writeFile'].forEach(function (name) {
        wx[name] = function (options) { return wx.getFileSystemManager()[name](options); };
    });
    wx.getSavedFileInfo = function (options) {
        options = options || {};
        var path = options.filePath;
        fsCall('getSavedFileInfo', path, options, false, function (cb, async) { fs.statFile(String(path), false, cb, async); },
               function (text) { var s = parseJson(text) || {}; return { size: s.size, createTime: s.lastModifiedTime }; });
    };

    /* ---------------------------------------------------------------- keyboard */

    var textInput = nimbo.textInput;
    var keyboardEvents = new EventEmitter();
    var keyboard = { up: false, opening: false, height: 0, waiting: [] };
    function answerKeyboard(list, height) {
        list.forEach(function (options) {
            if (height > 0) succeed('showKeyboard', options, { height: height });
            else fail('showKeyboard', options, '', { height: height });
        });
    }
    wx.showKeyboard = function (options) {
        options = options || {};
        if (keyboard.up && !keyboard.opening) return succeed('showKeyboard', options, { height: keyboard.height });
        // Options with no JSON text open nothing.
        var written = keyboard.opening ? null : writeJson(options, 1);
        if (written && written.failure !== undefined) return failLater('showKeyboard', options, written.failure);
        keyboard.waiting.push(options);
        if (keyboard.opening) return;
        keyboard.opening = true;
        keyboard.up = true;
        if (textInput) textInput.show(3, -1, written.text);
    };
    wx.hideKeyboard = function (options) {
        keyboard.up = false;
        keyboard.opening = false;
        if (textInput) textInput.hide();
        succeed('hideKeyboard', options);
    };
    wx.updateKeyboard = function (options) {
        options = options || {};
        if (textInput) textInput.setText(options.value === undefined ? '' : String(options.value), 0);
        succeed('updateKeyboard', options);
    };
    [['KeyboardInput', 'keyboardInput'], ['KeyboardConfirm', 'keyboardConfirm'], ['KeyboardComplete', 'keyboardComplete']]
        .forEach(function (pair) {
            wx['on' + pair[0]] = function (listener) { keyboardEvents.on(pair[1], listener); };
            wx['off' + pair[0]] = function (listener) { keyboardEvents.off(pair[1], listener); };
        });
    if (textInput) {
        textInput.wxnotify = function (code, value) {
            if (code === 1) {
                // The keyboard's top edge; the height is what it covers of the screen.
                var screenHeight = isFunction(nimbo.getWindowInnerHeight) ? nimbo.getWindowInnerHeight() : 0;
                var top = Number(value) || 0;
                keyboard.height = screenHeight > top ? screenHeight - top : 0;
                keyboard.opening = false;
                var waiting = keyboard.waiting;
                keyboard.waiting = [];
                answerKeyboard(waiting, keyboard.height);
            } else if (code === 2) {
                keyboardEvents.emit('keyboardInput', { value: value });
            } else if (code === 3) {
                keyboardEvents.emit('keyboardConfirm', { value: value, inputId: 0 });
            } else if (code === 4) {
                keyboard.up = false;
                keyboard.opening = false;
                keyboardEvents.emit('keyboardComplete', { value: value });
            }
        };
    }

    /* ---------------------------------------------------------------- custom events */

    // For a plugin: a host request of its own type and the host's events of that name.
    // The three are taken away from `wx` when the game is launched.
    wx.customPromise = function (name, data) {
        return new Promise(function (resolve, reject) {
            hostRequest('custom.' + name, 'customPromise', { success: resolve, fail: reject }, data);
        });
    };
    wx.onCustomEvent = function (name, listener) { onGlobal('custom.' + name, listener); };
    wx.offCustomEvent = function (name, listener) { offGlobal('custom.' + name, listener); };

    /* ---------------------------------------------------------------- services */

    // The shared parts handed to the service groups included below.
    var adapter = {
        nimbo: nimbo, wx: wx, mode: mode, scriptStart: scriptStart,
        isFunction: isFunction, isObject: isObject, later: later,
        Listeners: Listeners, EventEmitter: EventEmitter,
        finish: finish, okResult: okResult, failResult: failResult,
        succeed: succeed, fail: fail, succeedLater: succeedLater, failLater: failLater,
        sendToHost: sendToHost, onGlobal: onGlobal, offGlobal: offGlobal, globalEvents: globalEvents,
        HostObject: HostObject, hostRequest: hostRequest, writeJson: writeJson,
        requireAs: requireAs, readText: readText,
        // Steps of the launch, run in order after the modules' own (see below).
        launchSteps: []
    };

    // The service groups go here, each in a script file of its own that an include line
    // (at the start of a line) pulls in; they add to `wx` through `adapter`. They build on
    // the WebGL facade and the native wrappers that the page script shares, and the canvas
    // 2D members (with the colour parser) complete the context class.
// @include WebGLFacade.js
// @include NativeWrappers.js
// @include WAGameServices.js
// @include ColorParser.js
// @include CanvasFacade.js

    /* ---------------------------------------------------------------- read-only wx */

    var readOnly = {};
    Object.keys(wx).forEach(function (name) {
        if (!isFunction(wx[name])) return;
        readOnly[name] = wx[name];
        Object.defineProperty(wx, name, {
            configurable: true,
            enumerable: true,
            get: function () { return readOnly[name]; },
            set: function () { console.warn('try to set readonly ' + name); }
        });
    });
    wx.env = { USER_DATA_PATH: 'user://user' };

    /* ---------------------------------------------------------------- launch */

    var nativeLaunch = nimbo.launch;
    var launched = false;
    nimbo.launch = function () {
        if (launched) return;
        launched = true;
        if (isFunction(nativeLaunch)) nativeLaunch.apply(nimbo, arguments);
        ['customPromise', 'onCustomEvent', 'offCustomEvent'].forEach(function (name) { delete wx[name]; });
        if (mode === 1) delete global.nimbo_native;
        adapter.launchSteps.forEach(function (step) { step(); });
        if (mode === 1) requireAs('launcher', 'game.js');
        nimbo.onResume();
    };
})(this);
