    /* ================================================================ services
     * The service groups of `wx`: network, sockets, audio, sensors, canvases and images,
     * sub-packages, ads and the host requests, device and system functions, and the cloud
     * object. Included inside the adapter's function: it uses the shared parts of `adapter`. */
    (function (a) {
        var nimbo = a.nimbo, wx = a.wx, isFunction = a.isFunction, isObject = a.isObject;
        var fs = nimbo.fs;
        function opts(options) { return isObject(options) ? options : {}; }
        function parse(text, fallback) {
            if (isObject(text)) return text;
            try {
                return JSON.parse(text);
            } catch (e) {
                return fallback;
            }
        }
        function call(name) {
            var fn = nimbo[name];
            return isFunction(fn) ? fn.apply(nimbo, Array.prototype.slice.call(arguments, 1)) : undefined;
        }

        /* ------------------------------------------------------------ network */

        function encodePairs(data) {
            return Object.keys(data).map(function (key) {
                return encodeURIComponent(key) + '=' + encodeURIComponent(data[key]);
            }).join('&');
        }
        // Header values as texts and one lower-case "content-type" name.
        function requestHeaders(header) {
            var out = {};
            if (!isObject(header)) return out;
            Object.keys(header).forEach(function (name) {
                var value = header[name];
                var text = value === undefined ? '[object undefined]' : String(value);
                out[name.toLowerCase() === 'content-type' ? 'content-type' : name] = text;
            });
            return out;
        }
        function requestBody(method, data, headers) {
            if (data === undefined || data === null) return '';
            if (typeof data === 'string') return data;
            if (data instanceof ArrayBuffer) return data;
            if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
            if (isObject(data)) {
                var type = headers['content-type'];
                if (method === 'POST' && !(type && String(type).indexOf('application/x-www-form-urlencoded') === 0)) {
                    // JSON unless the caller named another type.
                    if (type === undefined) headers['content-type'] = 'application/json';
                    return JSON.stringify(data);
                }
                return encodePairs(data);
            }
            return String(data);
        }
        // The url with the data as query pairs (an object) or text, before any fragment.
        function withQuery(url, data) {
            var query = isObject(data) && !(data instanceof ArrayBuffer) && !ArrayBuffer.isView(data) ? encodePairs(data)
                : typeof data === 'string' ? data : '';
            if (query === '') return url;
            var hash = url.indexOf('#');
            var fragment = hash >= 0 ? url.substring(hash) : '';
            var base = hash >= 0 ? url.substring(0, hash) : url;
            var joiner = base.indexOf('?') < 0 ? '?' : /[?&]$/.test(base) ? '' : '&';
            return base + joiner + query + fragment;
        }
        function headerOf(headers, name) {
            for (var key in headers)
                if (Object.prototype.hasOwnProperty.call(headers, key) && key.toLowerCase() === name) return headers[key];
            return undefined;
        }
        function Task() { this.events = new a.EventEmitter(); this.id = -1; this.aborted = false; this.done = false; }
        Task.prototype.onHeadersReceived = function (listener) { this.events.on('headers', listener); };
        Task.prototype.offHeadersReceived = function (listener) { this.events.off('headers', listener); };
        Task.prototype.onProgressUpdate = function (listener) { this.events.on('progress', listener); };
        Task.prototype.offProgressUpdate = function (listener) { this.events.off('progress', listener); };
        Task.prototype.abort = function () {
            if (this.done || this.aborted) return;
            this.aborted = true;
            if (this.id >= 0) call('abortNetworkTask', this.id);
            if (isFunction(this.failAbort)) this.failAbort();
        };
        function progress(task, loaded, total) {
            task.events.emit('progress', {
                progress: total > 0 ? Math.floor(loaded * 100 / total) : 0,
                totalBytesWritten: loaded, totalBytesExpectedToWrite: total,
                totalBytesSent: loaded, totalBytesExpectedToSend: total
            });
        }
        // Ends a task once: aborted tasks answer their abort only.
        function settle(task, api, options) {
            return function (ok, detail, fields) {
                if (task.done) return;
                task.done = true;
                if (ok) a.succeed(api, options, fields);
                else a.fail(api, options, detail, fields);
            };
        }
        function errorText(record) {
            var parsed = parse(record, null);
            if (parsed && parsed.code !== undefined) return 'error code ' + parsed.code;
            return record === undefined || record === null || record === '' ? '' : String(record);
        }

        wx.request = function (options) {
            options = opts(options);
            var task = new Task();
            var end = settle(task, 'request', options);
            task.failAbort = function () { end(false, 'abort'); };
            // The request's own failures end it through its task, on a later turn: one that
            // is aborted first hears only its abort. A method whose conversion throws fails it
            // as any other value that cannot be made text.
            var method;
            try {
                method = options.method === undefined ? 'GET' : String(options.method).toUpperCase();
            } catch (e) {
                a.later(function () { end(false, String(e)); });
                return task;
            }
            if (!isHttpMethod(method)) {
                a.later(function () { end(false, 'invalid method ' + method); });
                return task;
            }
            var dataType = options.dataType === undefined ? 'json' : options.dataType;
            var wantsBytes = options.responseType === 'arraybuffer';
            var headers, url, body = '';
            // A GET's data goes into the query string; other methods send it as their body.
            // What cannot be made text (data with no JSON text, a value whose conversion
            // throws) fails the request instead of throwing out of the call.
            try {
                headers = requestHeaders(options.header);
                url = String(options.url);
                if (method === 'GET') url = withQuery(url, options.data);
                else body = requestBody(method, options.data, headers);
            } catch (e) {
                a.later(function () { end(false, String(e)); });
                return task;
            }
            var status = 0, responseHeaders = {};
            var listener = {
                onHeader: function (text, code) {
                    status = code;
                    responseHeaders = parse(text, {}) || {};
                    task.events.emit('headers', { header: responseHeaders, cookies: [] });
                },
                onSuccess: function (url, data) {
                    if (!wantsBytes && dataType === 'json') {
                        var type = headerOf(responseHeaders, 'content-type');
                        if (type === undefined || String(type).indexOf('json') >= 0) {
                            try {
                                data = JSON.parse(data);
                            } catch (e) { /* kept as text */ }
                        }
                    }
                    end(true, '', { data: data, statusCode: status, header: responseHeaders });
                },
                onError: function (record) { end(false, errorText(record)); },
                onTimeout: function () { end(false, 'timeout'); },
                onAbort: function () { end(false, 'abort'); }
            };
            if (!isFunction(nimbo.httpRequest)) {
                a.later(function () { end(false, 'network not available'); });
                return task;
            }
            task.id = nimbo.httpRequest(url, method, JSON.stringify(headers), body, wantsBytes, listener,
                                        options.timeout | 0);
            if (!(task.id >= 0)) a.later(function () { end(false, 'network not available'); });
            return task;
        };

        wx.downloadFile = function (options) {
            options = opts(options);
            var task = new Task();
            var end = settle(task, 'downloadFile', options);
            task.failAbort = function () { end(false, 'abort'); };
            var status = 0, headers;
            try {
                headers = JSON.stringify(requestHeaders(options.header));
            } catch (e) {
                a.later(function () { end(false, String(e)); });
                return task;
            }
            task.id = fs ? fs.downloadFile(String(options.url), options.filePath === undefined ? '' : String(options.filePath),
                                           headers, {
                onHeader: function (text, code) {
                    status = code;
                    task.events.emit('headers', { header: parse(text, {}) || {}, cookies: [] });
                },
                onProgress: function (loaded, total) { progress(task, loaded, total); },
                onSuccess: function (diskPath, gamePath) {
                    var fields = { statusCode: status };
                    if (options.filePath) fields.filePath = gamePath;
                    else fields.tempFilePath = gamePath;
                    end(true, '', fields);
                },
                onError: function (record) { end(false, errorText(record)); },
                onAbort: function () { end(false, 'abort'); }
            }) : -1;
            if (!(task.id >= 0)) a.later(function () { end(false, 'download failed'); });
            return task;
        };

        wx.uploadFile = function (options) {
            options = opts(options);
            var task = new Task();
            var end = settle(task, 'uploadFile', options);
            task.failAbort = function () { end(false, 'abort'); };
            // The form's fields go to the native side as JSON.
            var formData = a.writeJson(isObject(options.formData) ? options.formData : {}, 1), headers;
            try {
                headers = JSON.stringify(requestHeaders(options.header));
            } catch (e) {
                formData = { failure: String(e) };
            }
            if (formData.failure !== undefined) {
                a.later(function () { end(false, formData.failure); });
                return task;
            }
            task.id = fs ? fs.uploadFile(String(options.url), String(options.filePath), String(options.name || 'file'),
                                         headers, formData.text, {
                onProgress: function (loaded, total) { progress(task, loaded, total); },
                onSuccess: function (data, status) {
                    end(true, '', { data: data, statusCode: typeof status === 'number' && status > 0 ? status : 200 });
                },
                onError: function (record) { end(false, errorText(record)); },
                onAbort: function () { end(false, 'abort'); }
            }) : -1;
            if (!(task.id >= 0)) a.later(function () { end(false, 'upload failed'); });
            return task;
        };

        /* ------------------------------------------------------------ sockets */

        var lastSocketId = 0;
        var currentSocket = null;
        // Listeners of the global socket functions hear the current task.
        var socketEvents = new a.EventEmitter();
        function socketEmit(task, name, value) {
            task.events.emit(name, value);
            if (task === currentSocket) socketEvents.emit(name, value);
        }
        function SocketTask(options) {
            var task = this;
            this.socketTaskId = ++lastSocketId;
            this.events = new a.EventEmitter();
            this.link = new SocketLink(options.url, Array.isArray(options.protocols) ? options.protocols : [], {
                open: function () { socketEmit(task, 'open', { header: {} }); },
                message: function (data) { socketEmit(task, 'message', { data: data }); },
                error: function (description) {
                    socketEmit(task, 'error', { errMsg: description === undefined ? '' : String(description) });
                },
                close: function (code, reason) { socketEmit(task, 'close', { code: code, reason: reason }); }
            });
        }
        Object.defineProperty(SocketTask.prototype, 'readyState', {
            get: function () { return this.link.readyState; },
            enumerable: true
        });
        SocketTask.prototype.send = function (options) {
            options = opts(options);
            if (!this.link.send(options.data)) {
                a.finish(options, false, { errMsg: 'SocketTask.send:fail SocketTask.readState is not OPEN' });
                return;
            }
            a.succeed('sendSocket', options);
        };
        SocketTask.prototype.close = function (options) {
            options = opts(options);
            this.link.close(options.code, options.reason);
            a.succeed('closeSocket', options);
        };
        ['Open', 'Message', 'Error', 'Close'].forEach(function (name) {
            var event = name.toLowerCase();
            SocketTask.prototype['on' + name] = function (listener) { this.events.on(event, listener); };
            SocketTask.prototype['off' + name] = function (listener) { this.events.off(event, listener); };
        });
        wx.connectSocket = function (options) {
            options = opts(options);
            var task = new SocketTask(options);
            currentSocket = task;
            a.succeed('connectSocket', options, { socketTaskId: task.socketTaskId });
            return task;
        };
        wx.closeSocket = function (options) {
            if (currentSocket) currentSocket.close(options);
            else a.fail('closeSocket', opts(options), 'no socket');
        };
        wx.sendSocketMessage = function (options) {
            if (currentSocket) currentSocket.send(options);
            else a.finish(opts(options), false, { errMsg: 'SocketTask.send:fail SocketTask.readState is not OPEN' });
        };
        ['Open', 'Message', 'Error', 'Close'].forEach(function (name) {
            wx['onSocket' + name] = function (listener) { socketEvents.on(name.toLowerCase(), listener); };
        });

        /* ------------------------------------------------------------ audio */

        // The media events as the audio context's on and off functions name them.
        var AUDIO_LISTENERS = {
            Canplay: 'canplay', Play: 'play', Pause: 'pause', Stop: 'stop', Ended: 'ended', TimeUpdate: 'timeupdate',
            Error: 'error', Waiting: 'waiting', Seeking: 'seeking', Seeked: 'seeked'
        };
        function InnerAudioContext() {
            var context = this;
            this.events = new a.EventEmitter();
            this.startTime = 0;
            this.obeyMuteSwitch = true;
            this.srcText = '';
            this.native = createNativeAudio(function (event) {
                context.events.emit(event, event === 'error' ? { errMsg: '未知错误', errCode: -1 } : undefined);
            });
        }
        Object.keys(AUDIO_LISTENERS).forEach(function (name) {
            var event = AUDIO_LISTENERS[name];
            InnerAudioContext.prototype['on' + name] = function (listener) { this.events.on(event, listener); };
            InnerAudioContext.prototype['off' + name] = function (listener) { this.events.off(event, listener); };
        });
        defineAudioProperties(InnerAudioContext.prototype, function (context) { return context.native; });
        Object.defineProperties(InnerAudioContext.prototype, {
            src: {
                get: function () { return this.srcText; },
                set: function (value) {
                    var context = this, player = this.native;
                    this.srcText = String(value);
                    if (!player || this.srcText === '') return;
                    if (!fs) {
                        player.onLoadError();
                        return;
                    }
                    fs.loadFileWithSrc(this.srcText, {
                        onSuccess: function (path) { if (context.native === player) player.load(String(path)); },
                        onError: function () { if (context.native === player) player.onLoadError(); }
                    }, true);
                },
                enumerable: true
            },
            buffered: { get: function () { return this.native ? this.native.duration : 0; }, enumerable: true }
        });
        InnerAudioContext.prototype.seek = function (position) { if (this.native) this.native.currentTime = Number(position); };
        InnerAudioContext.prototype.destroy = function () {
            if (!this.native) return;
            var player = this.native;
            this.native = null;
            player.destroy();
        };
        wx.createInnerAudioContext = function () { return new InnerAudioContext(); };

        /* ------------------------------------------------------------ sensors */

        var running = {};
        function intervalCode(kind, interval) {
            if (kind === 2) return 3;
            return interval === 'game' ? 1 : interval === 'ui' ? 2 : 3;
        }
        function sensor(kind, start, stop, on, off, event) {
            function begin(interval) {
                running[kind] = true;
                call('startSensor', kind, intervalCode(kind, interval));
            }
            wx[start] = function (options) {
                options = opts(options);
                begin(options.interval);
                a.succeed(start, options);
            };
            wx[stop] = function (options) {
                running[kind] = false;
                call('stopSensor', kind);
                a.succeed(stop, opts(options));
            };
            wx[on] = function (listener) {
                a.onGlobal(event, listener);
                if (!running[kind]) begin('normal');
            };
            wx[off] = function (listener) { a.offGlobal(event, listener); };
        }
        sensor(1, 'startAccelerometer', 'stopAccelerometer', 'onAccelerometerChange', 'offAccelerometerChange',
               'AccelerometerChange');
        sensor(2, 'startCompass', 'stopCompass', 'onCompassChange', 'offCompassChange', 'CompassChange');
        sensor(3, 'startDeviceMotionListening', 'stopDeviceMotionListening', 'onDeviceMotionChange',
               'offDeviceMotionChange', 'DeviceMotionChange');
        sensor(4, 'startGyroscope', 'stopGyroscope', 'onGyroscopeChange', 'offGyroscopeChange', 'GyroscopeChange');

        /* ------------------------------------------------------------ canvases and images */

        var mainCanvas = null;
        function innerWidth() { return call('getWindowInnerWidth') || 0; }
        function innerHeight() { return call('getWindowInnerHeight') || 0; }
        // The first canvas the game makes is the main one; the shared off-screen canvas of the
        // open-data context never is.
        function Canvas(offScreen) {
            this.contextKind = null;
            this.context = null;
            this.sizes = { width: 300, height: 150 };
            if (!mainCanvas && !offScreen) {
                mainCanvas = this;
                this.sizes.width = innerWidth();
                this.sizes.height = innerHeight();
                call('setCanvasWidth', this.sizes.width);
                call('setCanvasHeight', this.sizes.height);
                call('setCanvasStyleWidth', this.sizes.width);
                call('setCanvasStyleHeight', this.sizes.height);
            }
        }
        ['width', 'height'].forEach(function (name) {
            var setter = name === 'width' ? 'setCanvasWidth' : 'setCanvasHeight';
            Object.defineProperty(Canvas.prototype, name, {
                get: function () { return this.sizes[name]; },
                set: function (value) {
                    this.sizes[name] = canvasSide(value, name);
                    setCanvasContextSide(this.context, name, this.sizes[name]);
                    if (this === mainCanvas) call(setter, this.sizes[name]);
                },
                enumerable: true
            });
        });
        Canvas.prototype.getContext = function (type, attributes) {
            var kind = canvasContextKind(type);
            if (!kind) return null;
            if (this.context) return this.contextKind === kind ? this.context : null;
            var context = createCanvasContext(this, kind, this === mainCanvas, textureSource, null, attributes);
            if (!context) return null;
            this.context = context;
            this.contextKind = kind;
            return context;
        };
        Canvas.prototype.toDataURL = function (type, quality) { return canvasDataURL(this.context, type, quality, this); };
        // The region's picture written to a temporary file: its game path, or "" when it failed.
        Canvas.prototype.exportRegion = function (options) {
            options = opts(options);
            var context = this.context;
            if (!context || !isFunction(context.toTempFilePathSync)) return '';
            var x = options.x === undefined ? 0 : Number(options.x);
            var y = options.y === undefined ? 0 : Number(options.y);
            var width = options.width === undefined ? this.width - x : Number(options.width);
            var height = options.height === undefined ? this.height - y : Number(options.height);
            var destWidth = options.destWidth === undefined ? width : Number(options.destWidth);
            var destHeight = options.destHeight === undefined ? height : Number(options.destHeight);
            var quality = Number(options.quality);
            if (!(quality > 0 && quality <= 1)) quality = 1;
            return String(context.toTempFilePathSync(x, y, width, height, destWidth, destHeight,
                                                     options.fileType === 'jpg', quality) || '');
        };
        Canvas.prototype.toTempFilePathSync = function (options) { return this.exportRegion(options); };
        Canvas.prototype.toTempFilePath = function (options) {
            var canvas = this;
            options = opts(options);
            a.later(function () {
                var path = canvas.exportRegion(options);
                if (path) a.succeed('canvasToTempFilePath', options, { tempFilePath: path });
                else a.fail('canvasToTempFilePath', options, '');
            });
        };
        wx.createCanvas = function () { return new Canvas(); };

        // Texture sources: images, and canvases (2D or WebGL) that copy themselves.
        function textureSource(source) {
            return textureSourceOf(source, function (canvas) {
                return canvas instanceof Canvas && (canvas.contextKind === '2d' || canvas.contextKind === 'webgl')
                    ? canvas.context : null;
            }, function (canvas) { return canvas instanceof Canvas; });
        }
        // Without the page script the context classes are the game's to see.
        if (a.mode !== 2) {
            if (nimbo.WebGLRenderingContext) {
                global.WebGLRenderingContext = nimbo.WebGLRenderingContext;
                defineGlConstants(global.WebGLRenderingContext);
            }
            if (nimbo.CanvasRenderingContext2D) global.CanvasRenderingContext2D = nimbo.CanvasRenderingContext2D;
        }

        // Only the load of the latest source counts: each source set starts a new round, and
        // a file or a native load of an older round ends without an event.
        function GameImage() {
            var image = this;
            this.srcText = '';
            this.complete = false;
            this.onload = null;
            this.onerror = null;
            this.sourceRound = 0;
            this.loadRound = 0;
            this.native = createNativeImage(function () {
                if (image.loadRound !== image.sourceRound) return;
                image.complete = true;
                if (isFunction(image.onload)) image.onload({ type: 'load', target: image });
            }, function () { if (image.loadRound === image.sourceRound) image.failed(); });
        }
        GameImage.prototype.failed = function () {
            this.complete = false;
            this.loadFailed = true;
            if (isFunction(this.onerror)) this.onerror({ type: 'error', target: this });
        };
        Object.defineProperties(GameImage.prototype, {
            src: {
                get: function () { return this.srcText; },
                set: function (value) {
                    // The text first: a conversion that throws changes nothing.
                    var text = String(value === undefined || value === null ? '' : value);
                    var image = this, player = this.native, round = ++this.sourceRound;
                    this.srcText = text;
                    this.complete = false;
                    this.loadFailed = false;
                    if (this.srcText === '') return;
                    if (!player || !fs) {
                        a.later(function () { if (image.sourceRound === round) image.failed(); });
                        return;
                    }
                    if (isDataUrl(this.srcText)) {
                        this.loadRound = round;
                        player.loadByBase64(plainDataUrl(this.srcText));
                        return;
                    }
                    fs.loadFileWithSrc(this.srcText, {
                        onSuccess: function (path) {
                            if (image.sourceRound !== round) return;
                            image.loadRound = round;
                            player.loadByPath(String(path));
                        },
                        onError: function () { if (image.sourceRound === round) image.failed(); }
                    }, true);
                },
                enumerable: true
            },
            width: { get: function () { return this.native ? this.native.width : 0; }, enumerable: true },
            height: { get: function () { return this.native ? this.native.height : 0; }, enumerable: true },
            naturalWidth: { get: function () { return this.native ? this.native.width : 0; } },
            naturalHeight: { get: function () { return this.native ? this.native.height : 0; } },
            nativeImage: { get: function () { return this.native; } },
            // The last load failed: drawing the image is an error (CanvasFacade.js).
            $broken: { get: function () { return !!this.loadFailed; } }
        });
        GameImage.prototype.addEventListener = function (type, listener) {
            if (type === 'load') this.onload = listener;
            else if (type === 'error') this.onerror = listener;
        };
        GameImage.prototype.removeEventListener = function (type) {
            if (type === 'load') this.onload = null;
            else if (type === 'error') this.onerror = null;
        };
        wx.createImage = function () { return new GameImage(); };

        var Context2D = nimbo.CanvasRenderingContext2D;
        function fontCall(name) {
            var fn = Context2D && Context2D[name];
            return isFunction(fn) ? fn.apply(Context2D, Array.prototype.slice.call(arguments, 1)) : undefined;
        }
        // The font's family name, which a canvas font then names; null when the path is no
        // font of the game's package.
        wx.loadFont = function (path) {
            var loaded = parse(String(fontCall('gameLoadFont', String(path)) || ''), null);
            var family = isObject(loaded) && typeof loaded.name === 'string' ? loaded.name : '';
            if (!family) return null;
            if (isFunction(nimbo.registerFontMapping)) nimbo.registerFontMapping(family, String(loaded.path || path));
            return family;
        };
        wx.getTextLineHeight = function (options) {
            options = opts(options);
            var size = options.fontSize === undefined ? 19 : Number(options.fontSize);
            var font = (options.fontStyle === 'italic' ? 'italic ' : '') + (options.fontWeight === 'bold' ? 'bold ' : '') +
                       size + 'px ' + (options.fontFamily === undefined ? 'Arial' : String(options.fontFamily));
            return fontCall('getTextHeight', font, String(options.text || ''), size);
        };
        wx.setPreferredFramesPerSecond = function (fps) { call('setFrameRate', Number(fps)); };

        /* ------------------------------------------------------------ sub-packages */

        var loadedPackages = {};
        wx.loadSubpackage = function (options) {
            options = opts(options);
            var events = new a.EventEmitter();
            var task = {
                onProgressUpdate: function (listener) { events.on('progress', listener); },
                offProgressUpdate: function (listener) { events.off('progress', listener); }
            };
            var name = String(options.name);
            function failed(detail) { a.failLater('loadSubpackage', options, detail); }
            // game.json as the launch reads it: a byte-order mark before the text (as some
            // editors save it) is no part of the JSON.
            var config = parse(String(a.readText('game.json') || '').replace(/^\uFEFF/, ''), null);
            if (!isObject(config)) {
                failed('game.json not found');
                return task;
            }
            var entries = Array.isArray(config.subpackages) ? config.subpackages : Array.isArray(config.subPackages) ? config.subPackages : [];
            var entry = null;
            entries.forEach(function (each) { if (!entry && isObject(each) && each.name === name) entry = each; });
            if (!entry) {
                failed('subpackage(' + name + ') not found');
                return task;
            }
            var root = String(entry.root || '');
            var main = /\.js$/.test(root) ? root : root.replace(/\/?$/, '/') + 'game.js';
            if (loadedPackages[name]) {
                a.succeedLater('loadSubpackage', options);
                return task;
            }
            var host = option('wx.packHost') || '';
            var ext = option('wx.packExt');
            var url = host + root + (ext === undefined || ext === null || ext === '' ? '.zip' : ext);
            if (!fs) {
                failed('download subpackage failed');
                return task;
            }
            // The size and digest that game.json gives the sub-package are checked before its
            // code runs.
            var expected = JSON.stringify({ size: entry.size, sha256: entry.sha256 });
            fs.downloadSubpack(url, {
                onProgress: function (loaded, total) {
                    events.emit('progress', {
                        totalBytesWritten: loaded, totalBytesExpectedToWrite: total,
                        progress: total > 0 ? Math.floor(loaded * 100 / total) : 0
                    });
                },
                onSuccess: function (path) {
                    if (!call('loadArchive', String(path))) {
                        a.fail('loadSubpackage', options, 'download subpackage failed');
                        return;
                    }
                    loadedPackages[name] = true;
                    a.requireAs('s_' + name, '/' + main.replace(/^\//, ''));
                    a.succeed('loadSubpackage', options);
                },
                onError: function () { a.fail('loadSubpackage', options, 'download subpackage failed'); }
            }, expected);
            return task;
        };

        /* ------------------------------------------------------------ ads */

        // An ad whose options have no JSON text never reaches the host: it reports the reason
        // to its error listeners on a later turn, and its show and load promises reject.
        function makeAd(type, options) {
            var host = new a.HostObject(type, isObject(options) ? options : {});
            var ad = { style: isObject(options) && isObject(options.style) ? options.style : {} };
            var failure = host.failure === undefined ? null : { errMsg: 'create' + type + ':fail ' + host.failure };
            if (failure) a.later(function () { host.emit('error', failure); });
            ['show', 'hide', 'load'].forEach(function (cmd) {
                ad[cmd] = function () {
                    host.send(cmd, {});
                    if (typeof Promise !== 'function') return undefined;
                    return failure && cmd !== 'hide' ? Promise.reject(failure) : Promise.resolve();
                };
            });
            ad.destroy = function () { host.destroy(); };
            [['Load', 'load'], ['Error', 'error'], ['Resize', 'resize'], ['Close', 'close']].forEach(function (pair) {
                ad['on' + pair[0]] = function (listener) { host.on(pair[1], listener); };
                ad['off' + pair[0]] = function (listener) { host.off(pair[1], listener); };
            });
            return ad;
        }
        wx.createBannerAd = function (options) { return makeAd('BannerAd', options); };
        wx.createRewardedVideoAd = function (options) { return makeAd('RewardedVideoAd', options); };
        wx.createInterstitialAd = function (options) { return makeAd('InterstitialAd', options); };

        /* ------------------------------------------------------------ host requests */

        function request(type, api) {
            wx[api] = function (options) {
                options = opts(options);
                var data = {};
                Object.keys(options).forEach(function (key) { if (!isFunction(options[key])) data[key] = options[key]; });
                a.hostRequest(type, api, options, data);
            };
        }
        [['ShowToast@', 'showToast'], ['HideToast@', 'hideToast'], ['ShowModal@', 'showModal'],
         ['ShowLoading@', 'showLoading'], ['HideLoading@', 'hideLoading'], ['ShowActionSheet@', 'showActionSheet'],
         ['SetMenuStyle@', 'setMenuStyle'], ['GetShareInfo@', 'getShareInfo'], ['ShowShareMenu@', 'showShareMenu'],
         ['HideShareMenu@', 'hideShareMenu'], ['UpdateShareMenu@', 'updateShareMenu'],
         ['ShareAppMessage@', 'shareAppMessage'], ['RequestPayment@', 'requestMidasPayment'],
         ['GetLocation@', 'getLocation'], ['NavigateToMiniProgram@', 'navigateToMiniProgram'],
         ['GetUserInfo@', 'getUserInfo'], ['Login@', 'login'], ['CheckSession@', 'checkSession'],
         ['Authorize@', 'authorize'], ['CheckIsUserAdvisedToRest@', 'checkIsUserAdvisedToRest'],
         ['OpenSetting@', 'openSetting'], ['GetSetting@', 'getSetting'],
         ['OpenCustomerServiceConversation@', 'openCustomerServiceConversation'], ['GetRunData@', 'getWeRunData'],
         ['OpenCard@', 'openCard'], ['AddCard@', 'addCard']].forEach(function (pair) { request(pair[0], pair[1]); });

        // Buttons: host objects over a style rectangle whose taps are one-shot requests.
        function makeButton(kind, tapType, api, options) {
            options = opts(options);
            var host = new a.HostObject(kind, { type: options.type, text: options.text, image: options.image,
                                                style: isObject(options.style) ? options.style : {} });
            // A button whose options have no JSON text is never shown; the reason is logged.
            if (host.failure !== undefined) console.error('create' + kind + ':fail ' + host.failure);
            var button = { type: options.type, text: options.text, image: options.image,
                           style: isObject(options.style) ? options.style : {} };
            host.on('tap', function (data) {
                a.hostRequest(tapType, api, {
                    success: function (result) { host.emit('tapped', result); },
                    fail: function (result) { host.emit('tapped', result); }
                }, data);
            });
            button.show = function () { host.send('show', {}); };
            button.hide = function () { host.send('hide', {}); };
            button.destroy = function () { host.destroy(); };
            button.onTap = function (listener) { host.on('tapped', listener); };
            button.offTap = function (listener) { host.off('tapped', listener); };
            return button;
        }
        wx.createUserInfoButton = function (o) { return makeButton('UserInfoButton', 'UserInfoButtonTap@', 'getUserInfo', o); };
        wx.createFeedbackButton = function (o) { return makeButton('FeedbackButton', 'FeedbackButtonTap@', 'feedback', o); };
        wx.createOpenSettingButton = function (o) { return makeButton('OpenSettingButton', 'OpenSettingButtonTap@', 'openSetting', o); };
        wx.createGameClubButton = function (o) { return makeButton('GameClubButton', 'GameClubButtonTap@', 'gameClub', o); };

        var shareProvider = null;
        wx.onShareAppMessage = function (provider) { shareProvider = isFunction(provider) ? provider : null; };
        wx.offShareAppMessage = function () { shareProvider = null; };
        a.onGlobal('shareAppMessage', function () {
            var content = shareProvider ? shareProvider() : {};
            var request = a.hostRequest('ShareAppMessage@', 'shareAppMessage', {}, isObject(content) ? content : {});
            // Content with no JSON text shares nothing; the reason is logged.
            if (request.failure !== undefined) console.error('shareAppMessage:fail ' + request.failure);
        });

        wx.setUserCloudStorage = function (options) { a.succeedLater('setUserCloudStorage', opts(options)); };
        wx.removeUserCloudStorage = function (options) { a.succeedLater('removeUserCloudStorage', opts(options)); };
        var messageListeners = new a.Listeners();
        wx.onMessage = function (listener) { messageListeners.add(listener); };
        wx.postMessage = function () {};
        var openData = null;
        wx.getOpenDataContext = function () {
            if (!openData) openData = { canvas: new Canvas(true), postMessage: function () {} };
            return openData;
        };
        a.launchSteps.push(function () { global.sharedCanvas = wx.getOpenDataContext().canvas; });

        wx.getMenuButtonBoundingClientRect = function () {
            var screenWidth = innerWidth(), screenHeight = innerHeight();
            var width = screenWidth / 5, height = width / 2.5, margin = height / 2;
            return { width: width, height: height, top: margin, right: margin, left: screenWidth - margin - width,
                     bottom: screenHeight - margin - height };
        };

        /* ------------------------------------------------------------ system and device */

        function option(name) { return isFunction(nimbo.getOption) ? nimbo.getOption(name) : null; }
        wx.getSystemInfoSync = function () {
            var info = parse(call('getSystemInfo'), {}) || {};
            var ratio = call('getDevicePixelRatio') || 1;
            var width = innerWidth(), height = innerHeight();
            return {
                statusBarHeight: 0, language: info.language || 'zh', version: option('app.verName') || '',
                fontSizeSetting: '', SDKVersion: '2.6.2', benchmarkLevel: 100, battery: 100, wifiSignal: 0,
                brand: info.brand, model: info.model, system: info.system, platform: info.platform,
                pixelRatio: ratio, devicePixelRatio: ratio,
                screenWidth: width, screenHeight: height, windowWidth: width, windowHeight: height
            };
        };
        wx.getSystemInfo = function (options) { a.succeedLater('getSystemInfo', opts(options), wx.getSystemInfoSync()); };

        // Script errors and unhandled rejections, after the handlers installed before.
        var errorEvents = new a.EventEmitter();
        var previousError = nimbo.onError, previousRejection = nimbo.onUncaughtReject;
        nimbo.onError = function (error) {
            if (isFunction(previousError)) previousError.apply(nimbo, arguments);
            errorEvents.emit('error', {
                message: error && error.message !== undefined ? String(error.message) : String(error),
                stack: error && error.stack !== undefined ? String(error.stack) : ''
            });
        };
        nimbo.onUncaughtReject = function (promise, reason) {
            if (isFunction(previousRejection)) previousRejection.apply(nimbo, arguments);
            errorEvents.emit('unhandledRejection', { promise: promise, reason: reason });
        };
        wx.onError = function (listener) { errorEvents.on('error', listener); };
        wx.offError = function (listener) { errorEvents.off('error', listener); };
        wx.onUnhandledRejection = function (listener) { errorEvents.on('unhandledRejection', listener); };
        wx.offUnhandledRejection = function (listener) { errorEvents.off('unhandledRejection', listener); };
        wx.onAudioInterruptionBegin = function (listener) { a.onGlobal('AudioInterruptionBegin', listener); };
        wx.offAudioInterruptionBegin = function (listener) { a.offGlobal('AudioInterruptionBegin', listener); };
        wx.onAudioInterruptionEnd = function (listener) { a.onGlobal('AudioInterruptionEnd', listener); };
        wx.offAudioInterruptionEnd = function (listener) { a.offGlobal('AudioInterruptionEnd', listener); };

        // Touches of the types 0 to 3; a handler installed before gets them first and may
        // consume them by answering a true value. Taps are not reported.
        var touchEvents = new a.EventEmitter();
        var touchTracker = new TouchTracker(function (id, x, y) {
            return { identifier: id, clientX: x, clientY: y, pageX: x, pageY: y };
        });
        var previousTouch = nimbo.onTouch;
        nimbo.onTouch = function (type, ids, xs, ys) {
            if (isFunction(previousTouch) && previousTouch.apply(nimbo, arguments)) return 1;
            if (type === TOUCH_TAP || !TOUCH_TYPE_NAMES[type]) return 0;
            var name = 'touch' + TOUCH_TYPE_NAMES[type];
            var changed = touchTracker.update(type, ids, xs, ys);
            var now = isFunction(nimbo.performanceNow) ? nimbo.performanceNow() : 0;
            touchEvents.emit(name, {
                type: name, touches: touchTracker.touches(), changedTouches: changed, timeStamp: now - a.scriptStart
            });
            return 0;
        };
        TOUCH_TYPE_NAMES.forEach(function (name) {
            wx['onTouch' + name] = function (listener) { touchEvents.on('touch' + name, listener); };
            wx['offTouch' + name] = function (listener) { touchEvents.off('touch' + name, listener); };
        });

        wx.triggerGC = function () { call('gc'); };
        var performance = { now: function () { return 1000 * (call('performanceNow') || 0); } };
        wx.getPerformance = function () { return performance; };

        function two(n) { return (n < 10 ? '0' : '') + n; }
        function logLine(level, args) {
            var d = new Date();
            var parts = [d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' +
                         two(d.getHours()) + ':' + two(d.getMinutes()) + ':' + two(d.getSeconds()), '[' + level + ']'];
            Array.prototype.forEach.call(args, function (arg) {
                if (typeof arg === 'number' || typeof arg === 'string') parts.push(String(arg));
                else {
                    try {
                        parts.push(JSON.stringify(arg));
                    } catch (e) {
                        parts.push(String(arg));
                    }
                }
            });
            return parts.join(' ');
        }
        var logManager = {};
        ['info', 'debug', 'log', 'warn'].forEach(function (level) {
            logManager[level] = function () {
                var console = global.console;
                if (console && isFunction(console[level])) console[level](logLine(level, arguments));
            };
        });
        wx.getLogManager = function () { return logManager; };
        wx.setEnableDebug = function (options) {
            options = opts(options);
            call('enableConsole', !!options.enableDebug);
            a.succeedLater('setEnableDebug', options);
        };

        var resizeListeners = new a.Listeners();
        var previousResize = nimbo.onResize;
        nimbo.onResize = function (width, height) {
            if (isFunction(previousResize)) previousResize.apply(nimbo, arguments);
            resizeListeners.call({ windowWidth: width, windowHeight: height });
        };
        wx.onWindowResize = function (listener) { resizeListeners.add(listener); };
        wx.offWindowResize = function (listener) { resizeListeners.remove(listener); };

        function batteryInfo() {
            var info = parse(call('getBatteryInfo'), {}) || {};
            return { isCharging: !!info.isCharging, level: info.level === undefined ? 100 : info.level };
        }
        wx.getBatteryInfoSync = function () { return batteryInfo(); };
        wx.getBatteryInfo = function (options) { a.succeedLater('getBatteryInfo', opts(options), batteryInfo()); };
        wx.setClipboardData = function (options) {
            options = opts(options);
            call('setClipboardData', options.data === undefined ? '' : String(options.data));
            a.succeedLater('setClipboardData', options);
        };
        wx.getClipboardData = function (options) {
            var data = call('getClipboardData');
            a.succeedLater('getClipboardData', opts(options), { data: data === undefined || data === null ? '' : String(data) });
        };
        var networkListeners = new a.Listeners();
        wx.onNetworkStatusChange = function (listener) {
            networkListeners.add(listener);
            call('onNetworkStatusChange', function (type) {
                var networkType = type === undefined || type === null ? 'unknown' : String(type);
                networkListeners.call({ isConnected: networkType !== 'none', networkType: networkType });
            });
        };
        wx.offNetworkStatusChange = function (listener) { networkListeners.remove(listener); };
        wx.getNetworkType = function (options) {
            var type = call('getNetworkType');
            a.succeedLater('getNetworkType', opts(options), { networkType: type ? String(type) : 'unknown' });
        };
        wx.setKeepScreenOn = function (options) {
            options = opts(options);
            call('setKeepScreenOn', !!options.keepScreenOn);
            a.succeedLater('setKeepScreenOn', options);
        };
        wx.setScreenBrightness = function (options) {
            options = opts(options);
            call('setScreenBrightness', Number(options.value));
            a.succeedLater('setScreenBrightness', options);
        };
        wx.getScreenBrightness = function (options) {
            a.succeedLater('getScreenBrightness', opts(options), { value: call('getScreenBrightness') });
        };
        wx.vibrateShort = function (options) {
            call('vibrate', 15);
            a.succeedLater('vibrateShort', opts(options));
        };
        wx.vibrateLong = function (options) {
            call('vibrate', 400);
            a.succeedLater('vibrateLong', opts(options));
        };
        wx.onMemoryWarning = function () {};
        wx.offMemoryWarning = function () {};

        /* ------------------------------------------------------------ cloud */

        var noop = function () {};
        wx.cloud = {};
        ['init', 'callFunction', 'callContainer', 'uploadFile', 'downloadFile', 'deleteFile', 'getTempFileURL', 'Cloud',
         'getWXContext', 'logger', 'CDN', 'getCloudCallSign', 'openapi', 'CloudID', 'getOpenData', 'getVoIPSign',
         'database'].forEach(function (name) { wx.cloud[name] = noop; });
    })(adapter);
