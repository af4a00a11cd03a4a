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
            fontsRead.clear();
            if ((global.nativeRender || native.nativeRender) && typeof native.nrSetCustomFont === 'function') native.nrSetCustomFont(family, file);
        };
        function mappedFont(family) {
            var mapping = native.fontMapping;
            return mapping && Object.prototype.hasOwnProperty.call(mapping, family) ? mapping[family] : undefined;
        }

        /* The CSS font shorthand as the web's canvas reads it:
         *   [style || variant || weight || stretch]{0,4} size [/ line-height] family [, family]*
         * keywords in any letter case. A size is a length (px, pt, pc, in, cm, mm, Q; em, rem
         * and % of the canvas's default 10px), a keyword (xx-small ... xxx-large, larger,
         * smaller), at most 10000px; the line height is read and dropped. A family is a quoted
         * name, a generic family, or words that make a name; a family the game registered
         * (registerFontMapping) is also taken as written. Anything else is no font: the canvas
         * keeps the one it had. The result carries the value as the getter gives it back
         * (style, weight, variant, size in px, families), the family list, the size and the
         * styles the text is drawn with (bold above weight 500, italic or oblique). */
        var FONT_STRETCHES = {
            'ultra-condensed': 1, 'extra-condensed': 1, condensed: 1, 'semi-condensed': 1,
            'semi-expanded': 1, expanded: 1, 'extra-expanded': 1, 'ultra-expanded': 1
        };
        var FONT_WEIGHTS = { bold: 700, bolder: 700, lighter: 100 };
        var DEFAULT_FONT_SIZE = 10, MAX_FONT_SIZE = 10000;
        var FONT_SIZES = {
            'xx-small': 9, 'x-small': 10, small: 13, medium: 16, large: 18, 'x-large': 24, 'xx-large': 32,
            'xxx-large': 48, larger: DEFAULT_FONT_SIZE * 1.2, smaller: DEFAULT_FONT_SIZE / 1.2
        };
        var FONT_UNITS = {
            px: 1, pt: 4 / 3, pc: 16, 'in': 96, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6,
            em: DEFAULT_FONT_SIZE, rem: DEFAULT_FONT_SIZE
        };
        var GENERIC_FAMILIES = {
            serif: 1, 'sans-serif': 1, monospace: 1, cursive: 1, fantasy: 1, 'system-ui': 1, emoji: 1, math: 1,
            fangsong: 1, 'ui-serif': 1, 'ui-sans-serif': 1, 'ui-monospace': 1, 'ui-rounded': 1
        };
        var CSS_WIDE_WORDS = { inherit: 1, initial: 1, unset: 1, revert: 1, 'revert-layer': 1, 'default': 1 };
        function has(table, key) { return Object.prototype.hasOwnProperty.call(table, key); }
        function isCssSpace(c) { return c === ' ' || c === '\t' || c === '\n' || c === '\r' || c === '\f'; }
        function isHexDigit(c) { return /^[0-9a-fA-F]$/.test(c); }
        function isNameStart(c) { return /^[a-zA-Z_]$/.test(c) || c > '\x7f'; }
        function isNameCharacter(c) { return /^[a-zA-Z0-9_-]$/.test(c) || c > '\x7f'; }

        // The tokens of the text: {type: 'ident' | 'string' | 'number' | 'dimension' |
        // 'percentage' | ',' | '/', value, unit, start}; `bad` ends them at a character that
        // starts no token the shorthand has.
        function fontTokens(text) {
            var tokens = [], at = 0, n = text.length;
            // An escape after its backslash: hex digits (and one blank) or the character.
            function escaped() {
                var hex = '';
                while (hex.length < 6 && at < n && isHexDigit(text.charAt(at))) hex += text.charAt(at++);
                if (!hex) return text.charAt(at++);
                if (at < n && isCssSpace(text.charAt(at))) at++;
                var code = parseInt(hex, 16);
                return code === 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? '\uFFFD'
                    : String.fromCodePoint(code);
            }
            function validEscape(i) { return text.charAt(i) === '\\' && i + 1 < n && text.charAt(i + 1) !== '\n'; }
            function startsName(i) {
                var c = text.charAt(i);
                if (c === '-') {
                    c = text.charAt(i + 1);
                    return c === '-' || isNameStart(c) || validEscape(i + 1);
                }
                return isNameStart(c) || validEscape(i);
            }
            function name() {
                var out = '';
                while (at < n) {
                    var c = text.charAt(at);
                    if (isNameCharacter(c)) { out += c; at++; }
                    else if (validEscape(at)) { at++; out += escaped(); }
                    else break;
                }
                return out;
            }
            var NUMBER = /[+-]?(?:\d+(?:\.\d+)?|\.\d+)(?:[eE][+-]?\d+)?/y;
            while (at < n) {
                var c = text.charAt(at), start = at;
                if (isCssSpace(c)) { at++; continue; }
                if (c === ',' || c === '/') { tokens.push({ type: c, start: start }); at++; continue; }
                if (c === '"' || c === "'") {
                    var value = '';
                    at++;
                    for (;;) {
                        if (at >= n) break;  // the text's end closes a string
                        var d = text.charAt(at);
                        if (d === c) { at++; break; }
                        if (d === '\n') { tokens.bad = true; return tokens; }
                        if (d === '\\') {
                            at++;
                            if (at >= n) break;
                            if (text.charAt(at) === '\n') at++;
                            else value += escaped();
                            continue;
                        }
                        value += d;
                        at++;
                    }
                    tokens.push({ type: 'string', value: value, start: start });
                    continue;
                }
                NUMBER.lastIndex = at;
                var number = NUMBER.exec(text);
                if (number) {
                    at += number[0].length;
                    var token = { type: 'number', value: Number(number[0]), start: start };
                    if (text.charAt(at) === '%') {
                        token.type = 'percentage';
                        at++;
                    } else if (startsName(at)) {
                        token.type = 'dimension';
                        token.unit = name().toLowerCase();
                    }
                    tokens.push(token);
                    continue;
                }
                if (startsName(at)) {
                    tokens.push({ type: 'ident', value: name(), start: start });
                    continue;
                }
                tokens.bad = true;
                return tokens;
            }
            return tokens;
        }

        // A family name as CSS writes it: bare when it reads back as the same name, else quoted.
        function serializeFamily(family) {
            if (family.generic) return family.name;
            var lower = family.name.toLowerCase();
            if (/^-?(?:[a-zA-Z_]|[^\x00-\x7f])(?:[a-zA-Z0-9_-]|[^\x00-\x7f])*$/.test(family.name) &&
                !has(GENERIC_FAMILIES, lower) && !has(CSS_WIDE_WORDS, lower))
                return family.name;
            return '"' + family.name.replace(/[\\"]/g, '\\$&').replace(/[\x00-\x1f\x7f]/g, function (c) {
                return '\\' + c.charCodeAt(0).toString(16) + ' ';
            }) + '"';
        }
        // A length as the web prints it: six significant digits at most.
        function cssNumber(value) { return String(+value.toPrecision(6)); }

        function readFont(text) {
            var tokens = fontTokens(text), i = 0, words = 0;
            var style = null, variant = null, weight = null, stretch = null;
            for (; i < tokens.length; i++, words++) {
                var t = tokens[i], word = t.type === 'ident' ? t.value.toLowerCase() : null;
                if (word === 'normal') continue;
                if ((word === 'italic' || word === 'oblique') && style === null) style = word;
                else if (word === 'small-caps' && variant === null) variant = word;
                else if (word !== null && has(FONT_WEIGHTS, word) && weight === null) weight = FONT_WEIGHTS[word];
                else if (word !== null && has(FONT_STRETCHES, word) && stretch === null) stretch = word;
                else if (t.type === 'number' && weight === null && t.value >= 1 && t.value <= 1000) weight = t.value;
                else break;
            }
            if (words > 4) return null;
            var sizeToken = tokens[i++], size;
            if (!sizeToken) return null;
            if (sizeToken.type === 'dimension' && has(FONT_UNITS, sizeToken.unit) && sizeToken.value >= 0) {
                size = sizeToken.value * FONT_UNITS[sizeToken.unit];
            } else if (sizeToken.type === 'percentage' && sizeToken.value >= 0) {
                size = sizeToken.value * DEFAULT_FONT_SIZE / 100;
            } else if (sizeToken.type === 'ident' && has(FONT_SIZES, sizeToken.value.toLowerCase())) {
                size = FONT_SIZES[sizeToken.value.toLowerCase()];
            } else {
                return null;
            }
            if (tokens[i] && tokens[i].type === '/') {
                var height = tokens[i + 1];
                var lengthOk = height && height.value >= 0 &&
                    (height.type === 'number' || height.type === 'percentage' ||
                     (height.type === 'dimension' && has(FONT_UNITS, height.unit)));
                if (!lengthOk && !(height && height.type === 'ident' && height.value.toLowerCase() === 'normal'))
                    return null;
                i += 2;
            }
            if (i >= tokens.length) return null;

            var families = [], file;
            // A family the game registered is taken as it is written.
            var written = text.substring(tokens[i].start).trim();
            if (mappedFont(written) !== undefined) {
                families.push({ name: written });
                file = mappedFont(written);
            } else {
                if (tokens.bad) return null;
                for (;;) {
                    var f = tokens[i];
                    if (!f) return null;
                    if (f.type === 'string') {
                        families.push({ name: f.value });
                        i++;
                    } else if (f.type === 'ident') {
                        var first = f.value.toLowerCase();
                        if (has(CSS_WIDE_WORDS, first)) return null;
                        if (has(GENERIC_FAMILIES, first)) {
                            families.push({ name: first, generic: true });
                            i++;
                        } else {
                            var parts = [];
                            while (tokens[i] && tokens[i].type === 'ident') parts.push(tokens[i++].value);
                            families.push({ name: parts.join(' ') });
                        }
                    } else {
                        return null;
                    }
                    if (i === tokens.length) break;
                    if (tokens[i].type !== ',') return null;
                    i++;
                }
                file = mappedFont(families[0].name);
            }

            size = Math.min(size, MAX_FONT_SIZE);
            var family = families.map(serializeFamily).join(', ');
            var shown = [];
            if (style !== null) shown.push('italic');
            if (weight !== null && weight !== 400) shown.push(weight === 700 ? 'bold' : String(weight));
            if (variant !== null) shown.push(variant);
            shown.push(cssNumber(size) + 'px', family);
            return {
                font: shown.join(' '), family: family, file: file, size: size,
                bold: weight !== null && weight > 500, italic: style !== null
            };
        }

        // Fonts read, by their text (null: no font); a game sets the same few again and again.
        // Only short texts are kept, and a few hundred of them.
        var fontsRead = new Map();
        function parseFont(text) {
            var font = fontsRead.get(text);
            if (font !== undefined) return font;
            font = readFont(text);
            if (text.length > 256) return font;
            if (fontsRead.size >= 256) fontsRead.clear();
            fontsRead.set(text, font);
            return font;
        }

        function CanvasGradient(kind, numbers) {
            this.kind = kind;
            this.numbers = numbers;
            this.stops = [];
        }
        // The web's refusals of a gradient's numbers and stops: a number that is not finite is a
        // TypeError, an offset outside 0..1 or a negative radius an IndexSizeError, a colour
        // that does not parse a SyntaxError; what is refused adds nothing.
        function gradientError(method, on, message, name) {
            message = "Failed to execute '" + method + "' on '" + on + "': " + message;
            if (name === 'TypeError') return new TypeError(message);
            if (typeof global.DOMException === 'function') return new global.DOMException(message, name);
            var error = new Error(message);
            error.name = name;
            return error;
        }
        function finiteNumbers(method, values) {
            for (var i = 0; i < values.length; i++) {
                values[i] = Number(values[i]);
                if (!isFinite(values[i])) {
                    throw gradientError(method, 'CanvasRenderingContext2D', 'The provided double value is non-finite.',
                                        'TypeError');
                }
            }
            return values;
        }
        CanvasGradient.prototype.addColorStop = function (offset, colour) {
            offset = Number(offset);
            if (!isFinite(offset))
                throw gradientError('addColorStop', 'CanvasGradient', 'The provided double value is non-finite.', 'TypeError');
            if (offset < 0 || offset > 1) {
                throw gradientError('addColorStop', 'CanvasGradient', 'The provided value (' + offset +
                                    ') is outside the range (0.0, 1.0).', 'IndexSizeError');
            }
            var parsed = parseColour(String(colour));
            if (parsed === undefined) {
                throw gradientError('addColorStop', 'CanvasGradient', "The value provided ('" + colour +
                                    "') could not be parsed as a color.", 'SyntaxError');
            }
            this.stops.push(offset, parsed);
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
            // Colours as 0xRRGGBBAA words (a gradient as its object).
            return {
                fillStyle: 0x000000FF, strokeStyle: 0x000000FF, shadowColor: 0, lineWidth: 1, lineCap: 'butt',
                lineJoin: 'miter', font: '10px sans-serif', fontFamily: undefined, textBaseline: 'alphabetic',
                textAlign: 'left', globalAlpha: 1, lineDash: []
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

        // A colour as the web gives it back: "#rrggbb" when opaque, else "rgba(r, g, b, a)" with
        // the alpha in the fewest decimals (two or three) that keep its byte.
        function serializeColour(colour) {
            if (typeof colour !== 'number') return colour;
            var r = colour >>> 24, g = (colour >>> 16) & 0xFF, b = (colour >>> 8) & 0xFF, a = colour & 0xFF;
            if (a === 0xFF) return '#' + (0x1000000 + (colour >>> 8)).toString(16).substring(1);
            var alpha = Math.round(a / 255 * 100) / 100;
            if (Math.round(alpha * 255) !== a) alpha = Math.round(a / 255 * 1000) / 1000;
            return 'rgba(' + r + ', ' + g + ', ' + b + ', ' + alpha + ')';
        }

        accessor('fillStyle', function () { return serializeColour(stateOf(this).fillStyle); }, function (value) {
            var kept;
            if (value instanceof CanvasGradient) {
                if (value.kind !== 0 && value.kind !== 1) {
                    console.log('unsupport gradient type');
                    return;
                }
                this.nativeSetFillStyle(value.kind, packGradient(value));
                kept = value;
            } else {
                // A text that is no colour changes nothing, as on the web.
                kept = parseColour(value);
                if (kept === undefined) return;
                this.nativeSetFillStyle(kept);
            }
            changedStateOf(this).fillStyle = kept;
        });

        accessor('strokeStyle', function () { return serializeColour(stateOf(this).strokeStyle); }, function (value) {
            var colour = parseColour(value);
            if (colour === undefined) return;
            this.nativeSetStrokeStyle(colour);
            changedStateOf(this).strokeStyle = colour;
        });

        // Shadows are not drawn; the colour is kept as the web keeps it.
        accessor('shadowColor', function () { return serializeColour(stateOf(this).shadowColor); }, function (value) {
            var colour = parseColour(value);
            if (colour === undefined) return;
            changedStateOf(this).shadowColor = colour;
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

        // The keyword members take only their keywords (compared as written): any other value
        // changes nothing, as on the web.
        var LINE_CAPS = { butt: 0, round: 1, square: 2 };
        var LINE_JOINS = { miter: 1, round: 1, bevel: 1 };
        var TEXT_BASELINES = { alphabetic: 1, top: 1, hanging: 1, middle: 1, ideographic: 1, bottom: 1 };
        var TEXT_ALIGNS = { left: 1, right: 1, center: 1, start: 1, end: 1 };
        function keyword(table, value) { return typeof value === 'string' && has(table, value); }

        accessor('lineCap', function () { return stateOf(this).lineCap; }, function (value) {
            if (!keyword(LINE_CAPS, value)) return;
            changedStateOf(this).lineCap = value;
            this.nativeSetLineCap(LINE_CAPS[value]);
        });

        // Lines are joined as the renderer joins them; the keyword is kept as the web keeps it.
        accessor('lineJoin', function () { return stateOf(this).lineJoin; }, function (value) {
            if (!keyword(LINE_JOINS, value)) return;
            changedStateOf(this).lineJoin = value;
        });

        accessor('font', function () { return stateOf(this).font; }, function (value) {
            var font = parseFont(String(value));
            if (!font) return;
            var state = changedStateOf(this);
            if (font.family !== state.fontFamily) {
                state.fontFamily = font.family;
                this.nativeSetFontPath(font.file || font.family);
            }
            state.font = font.font;
            this.nativeSetFontInfo(font.size, font.bold, font.italic);
        });

        accessor('textBaseline', function () { return stateOf(this).textBaseline; }, function (value) {
            var state = stateOf(this);
            if (value === state.textBaseline || !keyword(TEXT_BASELINES, value)) return;
            changedStateOf(this).textBaseline = value;
            this.nativeSetTextBaseline(value);
        });

        accessor('textAlign', function () { return stateOf(this).textAlign; }, function (value) {
            var state = stateOf(this);
            if (value === state.textAlign || !keyword(TEXT_ALIGNS, value)) return;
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
        // endless angle); a negative radius is an IndexSizeError.
        proto.arc = function (x, y, r, start, end, anticlockwise) {
            x = +x;
            y = +y;
            r = +r;
            start = +start;
            end = +end;
            if (!(isFinite(x) && isFinite(y) && isFinite(r) && isFinite(start) && isFinite(end))) return;
            if (r < 0) throw indexSizeError('arc', 'The radius provided (' + r + ') is negative.');
            this.nativeArc(x, y, r, start, end, anticlockwise === undefined ? false : anticlockwise);
        };

        proto.createLinearGradient = function (x0, y0, x1, y1) {
            return new CanvasGradient(0, finiteNumbers('createLinearGradient', [x0, y0, x1, y1]));
        };
        proto.createRadialGradient = function (x0, y0, r0, x1, y1, r1) {
            var numbers = finiteNumbers('createRadialGradient', [x0, y0, r0, x1, y1, r1]);
            if (numbers[2] < 0 || numbers[5] < 0) {
                throw gradientError('createRadialGradient', 'CanvasRenderingContext2D', 'The ' +
                                    (numbers[2] < 0 ? 'r0' : 'r1') + ' provided is less than 0.', 'IndexSizeError');
            }
            return new CanvasGradient(1, numbers);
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
        function indexSizeError(method, message) {
            message = "Failed to execute '" + method + "' on 'CanvasRenderingContext2D': " + message;
            if (typeof global.DOMException === 'function') return new global.DOMException(message, 'IndexSizeError');
            var error = new RangeError(message);
            error.name = 'IndexSizeError';
            return error;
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
