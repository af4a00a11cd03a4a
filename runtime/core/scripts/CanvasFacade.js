    /* CanvasFacade.js: the standard canvas 2D members on the prototype of the native class
     * `nimbo_native.CanvasRenderingContext2D`: colour strings, fonts, gradients, line styles,
     * image data and drawImage, each parsed here and handed to the native functions. The page
     * script and the mini-game script both include it inside their own function, after
     * ColorParser.js; it installs itself once. */
    (function () {
        var native = global.nimbo_native;
        var Canvas = native && native.CanvasRenderingContext2D;
        if (!Canvas || !Canvas.prototype || Canvas.prototype.__canvasFacade) return;
        var proto = Canvas.prototype;
        Object.defineProperty(proto, '__canvasFacade', { value: true });

        // Font families mapped to font files (or other families), registered by the game.
        if (!native.fontMapping) native.fontMapping = {};
        native.registerFontMapping = function (family, file) {
            if (!native.fontMapping) return;
            native.fontMapping[family] = file;
            if ((global.nativeRender || native.nativeRender) && typeof native.nrSetCustomFont === 'function') native.nrSetCustomFont(family, file);
        };
        function mappedFont(family) {
            var mapping = native.fontMapping;
            return mapping && Object.prototype.hasOwnProperty.call(mapping, family) ? mapping[family] : undefined;
        }

        function CanvasGradient(kind, numbers) {
            this.kind = kind;
            this.numbers = numbers;
            this.stops = [];
        }
        CanvasGradient.prototype.addColorStop = function (offset, colour) {
            this.stops.push(offset, parseColorString(colour));
        };

        // Header words, then one offset (float) and one colour (Uint32) per stop.
        function packGradient(gradient) {
            var header = gradient.numbers.length;
            var stops = gradient.stops.length / 2;
            var buffer = new ArrayBuffer(4 * (2 * stops + header));
            var floats = new Float32Array(buffer), words = new Uint32Array(buffer);
            for (var i = 0; i < header; i++) floats[i] = gradient.numbers[i];
            for (var k = 0; k < stops; k++) {
                floats[header + 2 * k] = gradient.stops[2 * k];
                words[header + 2 * k + 1] = gradient.stops[2 * k + 1];
            }
            return buffer;
        }

        // The members' remembered values, one record per canvas. A property of a native
        // object costs a lookup through its class on every read: the last canvas's record is
        // kept at hand, as games set many members of one canvas in a row.
        var lastCanvas = null, lastState = null;
        function defaultState() {
            return {
                fillStyle: '#000000', strokeStyle: '#000000', lineWidth: 1, lineCap: 'butt',
                font: '10px sans-serif', fontFamily: undefined, textBaseline: 'alphabetic', textAlign: 'left',
                globalAlpha: 1, lineDash: []
            };
        }
        function stateOf(canvas) {
            if (canvas === lastCanvas) return lastState;
            var state = canvas.__canvasState;
            if (!state) {
                state = defaultState();
                Object.defineProperty(canvas, '__canvasState', { value: state });
            }
            lastCanvas = canvas;
            lastState = state;
            return state;
        }

        function accessor(name, get, set) {
            Object.defineProperty(proto, name, { get: get, set: set, configurable: true });
        }

        // save and restore keep the remembered members with the native state, so that a value
        // set again after a restore reaches the native side when it differs from the restored one.
        // Saves taken since the members last changed are only counted (pending): the members
        // are copied when one of them first changes (changedStateOf), each copy with the count
        // of saves it stands for, so that pairs of save and restore copy nothing.
        // The native context keeps at most MAX_SAVES saves in force and ignores a save past
        // them; the members' saves follow it.
        var nativeSave = proto.save, nativeRestore = proto.restore, MAX_SAVES = 4096;
        function savesOf(canvas) {
            if (!canvas.__canvasStates) {
                Object.defineProperty(canvas, '__canvasStates', { value: { stack: [], pending: 0, depth: 0 } });
            }
            return canvas.__canvasStates;
        }
        function changedStateOf(canvas) {
            var state = stateOf(canvas), saves = canvas.__canvasStates;
            if (saves && saves.pending > 0) {
                var copy = {};
                for (var name in state) copy[name] = state[name];
                copy.lineDash = state.lineDash.slice();
                saves.stack.push({ state: copy, saves: saves.pending });
                saves.pending = 0;
            }
            return state;
        }
        proto.save = function () {
            var saves = savesOf(this);
            if (saves.depth >= MAX_SAVES) return;
            saves.depth++;
            saves.pending++;
            return nativeSave.apply(this, arguments);
        };
        proto.restore = function () {
            var saves = savesOf(this);
            if (saves.depth > 0) saves.depth--;
            if (saves.pending > 0) {
                saves.pending--;
            } else if (saves.stack.length > 0) {
                // The other saves of the same members are as if nothing changed since them.
                var saved = saves.stack.pop(), state = stateOf(this);
                for (var name in saved.state) state[name] = saved.state[name];
                saves.pending = saved.saves - 1;
            }
            return nativeRestore.apply(this, arguments);
        };

        // The canvas starts over (its element's size was set): the members go back to their
        // defaults with the native state, and the saves are forgotten.
        var nativeReset = proto.nativeReset;
        if (typeof nativeReset === 'function') {
            proto.nativeReset = function () {
                var state = stateOf(this), defaults = defaultState();
                for (var name in defaults) state[name] = defaults[name];
                var saves = this.__canvasStates;
                if (saves) {
                    saves.stack.length = 0;
                    saves.pending = 0;
                    saves.depth = 0;
                }
                return nativeReset.apply(this, arguments);
            };
        }

        accessor('fillStyle', function () { return stateOf(this).fillStyle; }, function (value) {
            if (value instanceof CanvasGradient) {
                if (value.kind !== 0 && value.kind !== 1) {
                    console.log('unsupport gradient type');
                    return;
                }
                this.nativeSetFillStyle(value.kind, packGradient(value));
            } else {
                // A text that is no colour changes nothing, as on the web.
                var colour = parseColour(value);
                if (colour === undefined) return;
                this.nativeSetFillStyle(colour);
            }
            changedStateOf(this).fillStyle = value;
        });

        accessor('strokeStyle', function () { return stateOf(this).strokeStyle; }, function (value) {
            var colour = parseColour(value);
            if (colour === undefined) return;
            this.nativeSetStrokeStyle(colour);
            changedStateOf(this).strokeStyle = value;
        });

        // A width of any size above 0 (fractions too: 0.5 draws a faint hairline); 0, a
        // negative width and one that is not a finite number change nothing.
        accessor('lineWidth', function () { return stateOf(this).lineWidth; }, function (value) {
            if (typeof value === 'string') value = Number(value);
            else if (Array.isArray(value)) value = value[0];
            else if (value !== null && typeof value === 'object') value = Number(value);
            if (typeof value !== 'number' || !(value > 0) || !isFinite(value)) return;
            changedStateOf(this).lineWidth = value;
            this.nativeSetLineWidth(value);
        });

        accessor('lineCap', function () { return stateOf(this).lineCap; }, function (value) {
            changedStateOf(this).lineCap = value;
            this.nativeSetLineCap(value === 'round' ? 1 : (value === 'square' ? 2 : 0));
        });

        accessor('font', function () { return stateOf(this).font; }, function (value) {
            value = String(value);
            var tokens = value.split(',')[0].split(' ');
            var at = 0, sizeToken;
            for (var i = 0; i < tokens.length; i++) {
                if (tokens[i].indexOf('px') >= 0) { sizeToken = tokens[i]; break; }
                at += tokens[i].length + 1;
            }
            if (sizeToken === undefined) return;
            var family = value.substring(at + sizeToken.length + 1);
            if (!family) return;
            var state = changedStateOf(this);
            var size = Number(sizeToken.replace('px', ''));
            if (family !== state.fontFamily) {
                state.fontFamily = family;
                var mapped = mappedFont(family);
                this.nativeSetFontPath(mapped || family);
            }
            state.font = value;
            this.nativeSetFontInfo(size, value.indexOf('bold') >= 0, value.indexOf('italic') >= 0);
        });

        accessor('textBaseline', function () { return stateOf(this).textBaseline; }, function (value) {
            var state = stateOf(this);
            if (value === state.textBaseline) return;
            changedStateOf(this).textBaseline = value;
            this.nativeSetTextBaseline(value);
        });

        accessor('textAlign', function () { return stateOf(this).textAlign; }, function (value) {
            var state = stateOf(this);
            if (value === state.textAlign) return;
            changedStateOf(this).textAlign = value;
            this.nativeSetTextAlign(value);
        });

        // A value outside 0..1 (or not a number) changes nothing, as on the web.
        accessor('globalAlpha', function () { return stateOf(this).globalAlpha; }, function (value) {
            value = +value;
            if (!(value >= 0 && value <= 1)) return;
            var state = stateOf(this);
            if (value === state.globalAlpha) return;
            changedStateOf(this).globalAlpha = value;
            this.nativeSetGlobalAlpha(value);
        });

        // A dash list of finite, non-negative lengths (an odd list is taken twice); any other
        // list changes nothing. A list longer than any dash pattern needs (65536 entries) is
        // not read entry by entry: it changes nothing either.
        var kMaxDashes = 65536;
        proto.setLineDash = function (list) {
            if (list === null || typeof list !== 'object')
                throw new TypeError('setLineDash: the dash list is not a sequence');
            var length = Number(list.length);
            if (!(length >= 0 && length <= kMaxDashes)) return;
            var dashes = [];
            for (var i = 0; i < length; i++) {
                var dash = +list[i];
                if (!isFinite(dash) || dash < 0) return;
                dashes.push(dash);
            }
            if (dashes.length % 2) dashes = dashes.concat(dashes);
            changedStateOf(this).lineDash = dashes;
        };
        proto.getLineDash = function () { return stateOf(this).lineDash.slice(); };

        // An arc with an argument that is not a finite number adds nothing to the path, as on
        // the web (the batch would have drawn NaN as 0, and the renderer a whole turn to an
        // endless angle).
        proto.arc = function (x, y, r, start, end, anticlockwise) {
            if (!(isFinite(x) && isFinite(y) && isFinite(r) && isFinite(start) && isFinite(end))) return;
            this.nativeArc(x, y, r, start, end, anticlockwise === undefined ? false : anticlockwise);
        };

        proto.createLinearGradient = function (x0, y0, x1, y1) {
            return new CanvasGradient(0, [x0, y0, x1, y1]);
        };
        proto.createRadialGradient = function (x0, y0, r0, x1, y1, r1) {
            return new CanvasGradient(1, [x0, y0, r0, x1, y1, r1]);
        };

        proto.measureText = function (text) { return { width: this.nativeGetTextWidth(text) }; };

        // Image data of the page's ImageData class where the page has one. Sizes are longs as
        // the web converts them: 0 is an IndexSizeError, a negative one counts from the other
        // edge.
        function makeImageData(width, height, data) {
            var ImageDataClass = global.ImageData;
            if (typeof ImageDataClass === 'function') return new ImageDataClass(data, width, height);
            return { width: width, height: height, data: data };
        }
        function sizeError(what) {
            var message = 'The source ' + what + ' is 0.';
            return typeof global.DOMException === 'function' ? new global.DOMException(message, 'IndexSizeError')
                : new RangeError(message);
        }
        proto.createImageData = function (w, h) {
            // createImageData(imagedata): a blank one of the same size.
            if (arguments.length === 1 && w !== null && typeof w === 'object') {
                h = w.height;
                w = w.width;
            }
            w = w | 0;
            h = h | 0;
            if (w === 0) throw sizeError('width');
            if (h === 0) throw sizeError('height');
            w = Math.abs(w);
            h = Math.abs(h);
            return makeImageData(w, h, new Uint8ClampedArray(4 * w * h));
        };
        proto.getImageData = function (x, y, w, h) {
            x = x | 0;
            y = y | 0;
            w = w | 0;
            h = h | 0;
            if (w === 0) throw sizeError('width');
            if (h === 0) throw sizeError('height');
            if (w < 0) { x += w; w = -w; }
            if (h < 0) { y += h; h = -h; }
            var data = new Uint8ClampedArray(4 * w * h);
            this.nativeGetImageData(x, y, w, h, data);
            return makeImageData(w, h, data);
        };
        proto.putImageData = function (image, dx, dy, dirtyX, dirtyY, dirtyWidth, dirtyHeight) {
            if (!image || !image.data) return;
            // The size is read and converted once, also where it stands for the dirty size.
            var width = +image.width, height = +image.height;
            this.nativePutImageData(image.data, width, height, dx | 0, dy | 0, dirtyX | 0, dirtyY | 0,
                dirtyWidth === undefined ? width : dirtyWidth, dirtyHeight === undefined ? height : dirtyHeight);
        };

        // The 2D or WebGL context of a canvas element (the page script says which one an element
        // has; the mini-game's canvases carry theirs).
        function canvasContextOf(element) {
            var context = typeof native.__canvasContextOf === 'function' ? native.__canvasContextOf(element)
                : element.context;
            var WebGL = native.WebGLRenderingContext;
            // A lost WebGL context has no picture to draw.
            if (WebGL && context instanceof WebGL && context.isContextLost()) return null;
            return context && (context instanceof Canvas || (WebGL && context instanceof WebGL)) ? context : null;
        }

        // The web's DOMException, or an Error of its name where the script has none.
        function invalidStateError(message) {
            message = "Failed to execute 'drawImage' on 'CanvasRenderingContext2D': " + message;
            if (typeof global.DOMException === 'function') return new global.DOMException(message, 'InvalidStateError');
            var error = new Error(message);
            error.name = 'InvalidStateError';
            return error;
        }
        // drawImage as the web checks it: a number that is not finite draws nothing; then a
        // picture that failed to load, or a canvas with a side of 0, is an InvalidStateError,
        // and a picture still loading draws nothing. The rectangles are cut to the picture
        // natively.
        proto.drawImage = function (image) {
            if (!image) throw new Error('INVALID_STATE_ERR');
            // An element carries its native image; the native Image class is its own; a canvas
            // draws its current picture.
            var picture = image.nativeImage || (native.Image && image instanceof native.Image ? image : null);
            var source = picture || canvasContextOf(image);
            var canvas = !picture && (source !== null || image.tagName === 'CANVAS');
            if (!source && !canvas) return;
            var a = arguments;
            if (a.length !== 3 && a.length !== 5 && a.length !== 9) throw new Error('ARGUMENTS_NUMBER_ERR');
            for (var i = 1; i < a.length; i++) {
                if (!isFinite(a[i])) return;
            }
            if (picture && image.$broken === true)
                throw invalidStateError("The HTMLImageElement provided is in the 'broken' state.");
            if (canvas && (Number(image.width) === 0 || Number(image.height) === 0))
                throw invalidStateError('The image argument is a canvas element with a width or height of 0.');
            if (!source) return;
            switch (a.length) {
                case 3: this.nativeDrawImage(source, a[1], a[2]); break;
                case 5: this.nativeDrawImage(source, a[1], a[2], a[3], a[4]); break;
                default: this.nativeDrawImage(source, a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); break;
            }
        };

        // The canvas element's export to a temporary file, through its context.
        var Element = native.HTMLCanvasElement;
        var elementProto = Element && Element.prototype;
        if (elementProto && typeof elementProto.toTempFilePathSync !== 'function') {
            elementProto.toTempFilePathSync = function (options) {
                options = options || {};
                function given(name, fallback) { return options[name] !== undefined ? options[name] : fallback; }
                var context = this.getContext('2d') || this.getContext('webgl');
                if (!context || typeof context.toTempFilePathSync !== 'function') return '';
                var width = given('width', this.width), height = given('height', this.height);
                var quality = given('quality', 1);
                if (!(quality > 0 && quality <= 1)) quality = 1;
                return context.toTempFilePathSync(given('x', 0), given('y', 0), width, height,
                    given('destWidth', width), given('destHeight', height), options.fileType === 'jpg', quality);
            };
            elementProto.toTempFilePath = function (options) {
                options = options || {};
                var path = this.toTempFilePathSync(options);
                var result = path ? { errMsg: 'canvasToTempFilePath:ok', tempFilePath: path }
                    : { errMsg: 'canvasToTempFilePath:fail' };
                var callback = path ? options.success : options.fail;
                if (typeof callback === 'function') callback(result);
                if (typeof options.complete === 'function') options.complete(result);
            };
        }
    })();
