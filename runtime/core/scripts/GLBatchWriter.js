    /* GLBatchWriter.js: the writer of the WebGL command batch (runtime option "nativeGLBatch").
     * The batched methods of the WebGL and 2D context prototypes write command words into one
     * shared buffer, which goes to native code in one nativeFlushCmd per flush: when the
     * buffer is full, after each frame's callbacks, and before every call that answers a
     * value or is not batched. Every buffer starts by selecting its context (4001 and the
     * context's nid). Included inside the page script's function.
     *
     * createGLBatchWriter patches the prototypes and answers {flush, targetId}, where
     * targetId(context, isWebGL) gives the context's nid; it answers null (and patches
     * nothing) while the batch is off. */
    function createGLBatchWriter(nimbo) {
        var GL = nimbo.WebGLRenderingContext, C2D = nimbo.CanvasRenderingContext2D;
        if (!nimbo.nativeGLBatch || !nimbo.GLBatch || !GL || !GL.prototype || !C2D || !C2D.prototype) return null;
        var glProto = GL.prototype, canvasProto2d = C2D.prototype;
        var batch = new nimbo.GLBatch();
        var WORDS = 80000, buffer = new ArrayBuffer(WORDS * 4);
        var u32 = new Uint32Array(buffer), f32 = new Float32Array(buffer), u8 = new Uint8Array(buffer);
        var used = 0, selected = -1, pool = [], createdOrDrawn = false, boundBuffers = new WeakMap();

        function flush() {
            if (used > 0) batch.nativeFlushCmd(buffer, used);
            used = 0;
            selected = -1;
            createdOrDrawn = false;
        }

        // A context's nid is set once, when it is made; reading it from the native object
        // costs a lookup through its class, so the last context's nid is kept at hand.
        var lastContext = null, lastNid;
        function nidOf(context) {
            if (context === lastContext) return lastNid;
            var nid = context.nid;
            if (typeof nid === 'number') {
                lastContext = context;
                lastNid = nid;
            }
            return nid;
        }
        // Selects the context and makes room for n more words; false for a command that does
        // not fit even in an empty buffer (a long string), which the caller sends directly.
        function room(context, n) {
            if (n + 2 > WORDS) return false;
            var nid = nidOf(context);
            if (nid !== selected) {
                if (WORDS - used < 2) flush();
                u32[used++] = 4001;
                u32[used++] = nid;
                selected = nid;
            }
            if (WORDS - used < n) {
                flush();
                return room(context, n);
            }
            return true;
        }
        // An object argument's id: 0 for null (where the call takes null), the record's id when
        // it is of the kind the call takes; anything else throws the TypeError the direct call
        // throws, before any word is written.
        function idOf(record, type, nullable) {
            if (record === null || record === undefined) {
                if (nullable) return 0;
                throw new TypeError('WebGL: an object argument may not be null');
            }
            if (record.__batchType !== type) throw new TypeError('WebGL: an object argument is of the wrong type');
            return record.__batchId;
        }
        function objectOf(record, type, nullable) { return idOf(record, type, nullable) ? record.__batchObj : null; }
        function float(value) { value = +value; return value === value ? value : 0; }
        function utf8(text) {
            text = String(text);
            var bytes = [];
            for (var i = 0; i < text.length; i++) {
                var c = text.charCodeAt(i);
                if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.length) {
                    var d = text.charCodeAt(i + 1);
                    if (d >= 0xdc00 && d < 0xe000) { c = 0x10000 + ((c - 0xd800) << 10) + (d - 0xdc00); i++; }
                }
                if (c >= 0xd800 && c < 0xe000) c = 0xfffd;
                if (c === 0) break;  // the string ends at its first NUL
                if (c < 0x80) bytes.push(c);
                else if (c < 0x800) bytes.push(0xc0 | (c >> 6), 0x80 | (c & 63));
                else if (c < 0x10000) bytes.push(0xe0 | (c >> 12), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
                else bytes.push(0xf0 | (c >> 18), 0x80 | ((c >> 12) & 63), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
            }
            return bytes;
        }
        // A command of fixed words: i integer, f float, b boolean, oT the batch object of type
        // T (oT? where null is taken); an s at the end is a string. A command too long for the
        // buffer goes to `direct` (the native method, called with the writer's arguments) after
        // a flush.
        function writer(id, format, directCall) {
            var tokens = format.match(/o\d\??|[ifb]/g) || [];
            var hasString = format.charAt(format.length - 1) === 's';
            var fixed = tokens.map(function (t) { return t.charAt(0); }).join('');
            var types = tokens.map(function (t) { return t.charAt(0) === 'o' ? Number(t.charAt(1)) : -1; });
            var nullable = tokens.map(function (t) { return t.charAt(2) === '?'; });
            return function () {
                for (var k = 0; k < fixed.length; k++) {
                    if (types[k] >= 0) idOf(arguments[k], types[k], nullable[k]);
                }
                var text = hasString ? utf8(arguments[fixed.length]) : null;
                var n = 1 + fixed.length + (text ? (text.length + 4) >> 2 : 0);
                if (!room(this, n)) {
                    flush();
                    return directCall ? directCall.apply(this, arguments) : undefined;
                }
                var p = used;
                u32[p] = id;
                for (var k = 0; k < fixed.length; k++) {
                    var a = arguments[k], c = fixed.charAt(k);
                    if (c === 'i') u32[p + 1 + k] = a;
                    else if (c === 'f') f32[p + 1 + k] = float(a);
                    else if (c === 'b') u32[p + 1 + k] = a ? 1 : 0;
                    else u32[p + 1 + k] = a ? a.__batchId : 0;
                }
                if (text) {
                    var at = (p + 1 + fixed.length) * 4;
                    for (var j = 0; j < text.length; j++) u8[at + j] = text[j];
                    u8[at + text.length] = 0;
                }
                used = p + n;
                if (id === 33 || id === 34) createdOrDrawn = true;
            };
        }
        // Not batched: flush, then the native method.
        function direct(native) {
            return function () {
                flush();
                return native.apply(this, arguments);
            };
        }
        function patch(proto, table) {
            Object.keys(table).forEach(function (name) { proto[name] = table[name]; });
        }

        var webgl = {}, native = {};
        Object.getOwnPropertyNames(glProto).forEach(function (name) {
            if (typeof glProto[name] === 'function' && name !== 'constructor') native[name] = glProto[name];
        });
        Object.keys(native).forEach(function (name) { webgl[name] = direct(native[name]); });
        ('activeTexture 1 i|attachShader 2 o2o4|bindFramebuffer 4 io1?|bindRenderbuffer 5 io3?|bindTexture 6 io5?|' +
         'blendColor 7 ffff|blendEquation 8 i|blendEquationSeparate 9 ii|blendFunc 10 ii|' +
         'blendFuncSeparate 11 iiii|clear 12 i|clearColor 13 ffff|clearDepth 14 f|clearStencil 15 i|' +
         'colorMask 16 bbbb|compileShader 17 o4|copyTexImage2D 18 iiiiiiii|copyTexSubImage2D 19 iiiiiiii|' +
         'cullFace 20 i|deleteBuffer 21 o0?|deleteFramebuffer 22 o1?|deleteProgram 23 o2?|deleteRenderbuffer 24 o3?|' +
         'deleteShader 25 o4?|deleteTexture 26 o5?|depthFunc 27 i|depthMask 28 b|depthRange 29 ff|detachShader 30 o2o4|' +
         'disable 31 i|disableVertexAttribArray 32 i|drawArrays 33 iii|drawElements 34 iiii|enable 35 i|' +
         'enableVertexAttribArray 36 i|framebufferRenderbuffer 39 iiio3?|framebufferTexture2D 40 iiio5?i|' +
         'frontFace 41 i|generateMipmap 42 i|hint 43 ii|lineWidth 44 f|linkProgram 45 o2|pixelStorei 46 ii|' +
         'polygonOffset 47 ff|renderbufferStorage 48 iiii|sampleCoverage 49 fb|stencilFunc 51 iii|' +
         'stencilFuncSeparate 52 iiii|stencilMask 53 i|stencilMaskSeparate 54 ii|stencilOp 55 iii|' +
         'stencilOpSeparate 56 iiii|texParameterf 57 iif|texParameteri 58 iii|uniform1f 59 o7?f|uniform1i 61 o7?i|' +
         'uniform2f 63 o7?ff|uniform2i 65 o7?ii|uniform3f 67 o7?fff|uniform3i 69 o7?iii|uniform4f 71 o7?ffff|' +
         'uniform4i 73 o7?iiii|useProgram 78 o2|validateProgram 79 o2|vertexAttrib1f 80 if|vertexAttrib2f 82 iff|' +
         'vertexAttrib3f 84 ifff|vertexAttrib4f 86 iffff|vertexAttribPointer 88 iiibii|viewport 89 iiii|' +
         'bindAttribLocation 98 o2is|drawToDrawingBuffer 4003 |setCanvasWidth 4004 i|setCanvasHeight 4005 i'
        ).split('|').forEach(function (entry) {
            var parts = entry.split(' ');
            webgl[parts[0]] = writer(Number(parts[1]), parts[2] || '');
        });
        // The one WebGL command with a string: a name longer than the buffer (far beyond
        // WebGL's 256) goes directly with the program's batch object, and is refused there.
        webgl.bindAttribLocation = writer(98, 'o2is', function (program, index, name) {
            return native.bindAttribLocation.call(this, objectOf(program, 2, false), index, name);
        });
        // useProgram(null) unbinds the program, as on the web: the batch's command cannot name
        // no program, so it goes directly.
        var useProgramWords = webgl.useProgram, useNoProgram = direct(native.useProgram);
        webgl.useProgram = function (record) {
            if (record === null || record === undefined) return useNoProgram.call(this, null);
            useProgramWords.apply(this, arguments);
        };
        // An offset the words cannot carry (negative, or 2^31 and more) goes directly: the
        // direct calls read offsets as 64-bit numbers, which tell the two refusals apart.
        var drawElementsWords = webgl.drawElements, drawElementsWhole = direct(native.drawElements);
        webgl.drawElements = function (mode, count, type, offset) {
            offset = +offset;
            return (offset >= 0 && offset < 2147483648 ? drawElementsWords : drawElementsWhole)
                .call(this, mode, count, type, offset);
        };
        var pointerWords = webgl.vertexAttribPointer, pointerWhole = direct(native.vertexAttribPointer);
        webgl.vertexAttribPointer = function (index, size, type, normalized, stride, offset) {
            offset = +offset;
            return (offset >= 0 && offset < 2147483648 ? pointerWords : pointerWhole)
                .call(this, index, size, type, normalized, stride, offset);
        };
        var bindBufferWords = writer(3, 'io0?');
        webgl.bindBuffer = function (target, record) {
            bindBufferWords.call(this, target, record);
            var bound = boundBuffers.get(this);
            if (!bound) boundBuffers.set(this, bound = {});
            bound[target >>> 0] = record || null;
        };
        webgl.scissor = function (x, y, width, height) {
            webgl.scissor.words.call(this, x, y, width === undefined ? 0 : width, height === undefined ? 0 : height);
        };
        webgl.scissor.words = writer(50, 'iiii');
        // Vectors: exactly one vector or matrix is batched; other lengths go directly (with the
        // location's batch object, which the direct calls take). A uniform's location is the
        // batch object getUniformLocation filled, or null, which sets nothing.
        function directWithLocation(call) {
            return function (location) {
                var args = Array.prototype.slice.call(arguments);
                args[0] = objectOf(location, 7, true);
                return call.apply(this, args);
            };
        }
        [['uniform1fv', 60, 1, 'f'], ['uniform2fv', 64, 2, 'f'], ['uniform3fv', 68, 3, 'f'], ['uniform4fv', 72, 4, 'f'],
         ['uniform1iv', 62, 1, 'i'], ['uniform2iv', 66, 2, 'i'], ['uniform3iv', 70, 3, 'i'], ['uniform4iv', 74, 4, 'i'],
         ['vertexAttrib1fv', 81, 1, 'f'], ['vertexAttrib2fv', 83, 2, 'f'], ['vertexAttrib3fv', 85, 3, 'f'],
         ['vertexAttrib4fv', 87, 4, 'f']].forEach(function (v) {
            var name = v[0], id = v[1], size = v[2], isFloat = v[3] === 'f', isUniform = name.charAt(0) === 'u';
            webgl[name] = function (location, values) {
                var at = isUniform ? idOf(location, 7, true) : location;
                if (!values || values.length !== size) return webgl[name].direct.apply(this, arguments);
                room(this, 2 + size);
                u32[used] = id;
                u32[used + 1] = at;
                for (var k = 0; k < size; k++) {
                    if (isFloat) f32[used + 2 + k] = float(values[k]);
                    else u32[used + 2 + k] = values[k];
                }
                used += 2 + size;
            };
            webgl[name].direct = isUniform ? directWithLocation(direct(native[name])) : direct(native[name]);
        });
        [['uniformMatrix2fv', 75, 4], ['uniformMatrix3fv', 76, 9], ['uniformMatrix4fv', 77, 16]].forEach(function (v) {
            var name = v[0], id = v[1], size = v[2];
            webgl[name] = function (location, transpose, values) {
                var at = idOf(location, 7, true);
                if (!values || values.length !== size) return webgl[name].direct.apply(this, arguments);
                room(this, 3 + size);
                u32[used] = id;
                u32[used + 1] = at;
                u32[used + 2] = transpose ? 1 : 0;
                for (var k = 0; k < size; k++) f32[used + 3 + k] = float(values[k]);
                used += 3 + size;
            };
            webgl[name].direct = directWithLocation(direct(native[name]));
        });
        // Creation: a batch object from the pool, its create command, and the script's record:
        // an object of the WebGL class the direct call answers (so `instanceof WebGLTexture`
        // holds, as on the web), with the batch object and its id out of sight of the page's
        // enumerations. The record of each batch object is kept beside it (weakly: a record
        // the script let go of leaves with its batch object).
        var records = new WeakMap();
        var typeOfClass = {
            WebGLBuffer: 0, WebGLFramebuffer: 1, WebGLProgram: 2, WebGLRenderbuffer: 3, WebGLShader: 4,
            WebGLTexture: 5, WebGLUniformLocation: 7
        };
        function takePair() {
            if (pool.length === 0) {
                var made = batch.nativeCreateBatchObj(50);
                for (var i = made.length - 2; i >= 0; i -= 2) pool.push([made[i], made[i + 1]]);
            }
            return pool.pop();
        }
        function recordFor(pair, className) {
            var cls = nimbo[className];
            var fields = {
                __batchObj: { value: pair[0] }, __batchId: { value: pair[1] },
                __batchType: { value: typeOfClass[className] }
            };
            fields[Symbol.toStringTag] = { value: className };
            var record = Object.create(cls && cls.prototype ? cls.prototype : Object.prototype, fields);
            records.set(pair[0], record);
            return record;
        }
        function take(className) { return recordFor(takePair(), className); }
        // The queries that answer the bound objects (getParameter's bindings, an attribute's
        // buffer, a framebuffer's attachment) answer the records the script holds, as the web
        // answers the objects the page made.
        function recordOf(value) {
            if (!value || typeof value !== 'object' || ArrayBuffer.isView(value)) return value;
            var held = batch.batchObjectOf(value);
            if (!held) return value;
            var record = records.get(held[0]);
            if (record) return record;
            for (var className in typeOfClass) {
                if (nimbo[className] && value instanceof nimbo[className]) return recordFor(held, className);
            }
            return value;
        }
        ['getParameter', 'getVertexAttrib', 'getFramebufferAttachmentParameter'].forEach(function (name) {
            if (!native[name]) return;
            webgl[name] = function () {
                flush();
                return recordOf(native[name].apply(this, arguments));
            };
        });
        [['createBuffer', 90, 'WebGLBuffer'], ['createFramebuffer', 91, 'WebGLFramebuffer'],
         ['createProgram', 92, 'WebGLProgram'], ['createRenderbuffer', 93, 'WebGLRenderbuffer'],
         ['createTexture', 95, 'WebGLTexture']].forEach(function (c) {
            webgl[c[0]] = function () {
                // A lost context makes nothing (it is lost when a newer one is made, never by a
                // command waiting in the buffer).
                if (native.isContextLost.call(this)) return null;
                var record = take(c[2]);
                room(this, 2);
                u32[used] = c[1];
                u32[used + 1] = record.__batchId;
                used += 2;
                createdOrDrawn = true;
                return record;
            };
        });
        // A type that is neither shader's makes none (INVALID_ENUM), as the direct call answers.
        webgl.createShader = function (type) {
            type = type >>> 0;
            if (native.isContextLost.call(this)) return null;
            if (type !== 0x8B30 && type !== 0x8B31) {
                flush();
                return native.createShader.call(this, type);
            }
            var record = take('WebGLShader');
            room(this, 3);
            u32[used] = 94;
            u32[used + 1] = record.__batchId;
            u32[used + 2] = type;
            used += 3;
            createdOrDrawn = true;
            return record;
        };
        // Uploads into the buffer last bound by the script to the target of the context (each
        // context binds its own).
        ['bufferData', 'bufferSubData'].forEach(function (name) {
            webgl[name] = function (target) {
                room(this, 0);
                if (createdOrDrawn) {
                    flush();
                } else {
                    var bound = (boundBuffers.get(this) || {})[target >>> 0];
                    batch.bindBuffer(this.nid, target, objectOf(bound, 0, true));
                }
                return native[name].apply(this, arguments);
            };
        });
        // Image forms by the image's id; the pixel forms go directly.
        var texImageWords = writer(96, 'iiiiii'), texSubImageWords = writer(97, 'iiiiiii');
        webgl.texImage2D = function (target, level, internalformat, format, type, image) {
            if (arguments.length === 6) {
                return texImageWords.call(this, target, level, internalformat, format, type, image && image.imageId);
            }
            if (arguments.length === 9) return webgl.texImage2D.direct.apply(this, arguments);
            console.log('texImage2D numargs = ' + arguments.length);
        };
        webgl.texImage2D.direct = direct(native.texImage2D);
        webgl.texSubImage2D = function (target, level, x, y, format, type, image) {
            if (arguments.length === 7) {
                return texSubImageWords.call(this, target, level, x, y, format, type, image && image.imageId);
            }
            if (arguments.length === 9) return webgl.texSubImage2D.direct.apply(this, arguments);
            console.log('texSubImage2D numargs = ' + arguments.length);
        };
        webgl.texSubImage2D.direct = direct(native.texSubImage2D);
        webgl.copyTexImage2DToCurrentTexture = writer(4002, 'iii');
        if (native.copyTexSubImage2DToCurrentTexture)
            webgl.copyTexSubImage2DToCurrentTexture = direct(native.copyTexSubImage2DToCurrentTexture);
        // Queries with objects: the batch's methods, after a flush on the selected context. Each
        // takes a program (2) or a shader (4), or the object its is-query asks about (null or
        // undefined: false); getUniform also a location (7).
        var queries = {
            getActiveAttrib: 2, getActiveUniform: 2, getAttachedShaders: 2, getAttribLocation: 2,
            getProgramInfoLog: 2, getProgramParameter: 2, getShaderInfoLog: 4, getShaderParameter: 4,
            getShaderSource: 4, getUniform: 2, shaderSource: 4, isBuffer: 0, isFramebuffer: 1, isProgram: 2,
            isRenderbuffer: 3, isShader: 4, isTexture: 5
        };
        Object.keys(queries).forEach(function (name) {
            var type = queries[name], isQuery = name.indexOf('is') === 0;
            webgl[name] = function (record) {
                if (isQuery && (record === null || record === undefined)) return false;
                var args = Array.prototype.slice.call(arguments);
                args[0] = objectOf(record, type, false);
                if (name === 'getUniform') args[1] = objectOf(args[1], 7, false);
                room(this, 0);
                flush();
                return batch[name].apply(batch, args);
            };
        });
        // The attached shaders as the records the script holds (new ones for shaders whose
        // records it let go of, which the program kept).
        var attachedShaders = webgl.getAttachedShaders;
        webgl.getAttachedShaders = function () {
            var held = attachedShaders.apply(this, arguments);
            if (!held) return held;
            var shaders = [];
            for (var i = 0; i < held.length; i += 2) {
                shaders.push(records.get(held[i]) || recordFor([held[i], held[i + 1]], 'WebGLShader'));
            }
            return shaders;
        };
        // A new location each time, as on the web: a batch object from the pool that the batch
        // fills, and its record; null for a name the program has no uniform of.
        webgl.getUniformLocation = function (program, name) {
            var object = objectOf(program, 2, false);
            room(this, 0);
            flush();
            var pair = takePair();
            if (!batch.getUniformLocation(object, name, pair[0])) {
                pool.push(pair);
                return null;
            }
            return recordFor(pair, 'WebGLUniformLocation');
        };
        patch(glProto, webgl);

        var canvas = {}, native2d = {};
        Object.getOwnPropertyNames(canvasProto2d).forEach(function (name) {
            var value = Object.getOwnPropertyDescriptor(canvasProto2d, name).value;
            if (typeof value === 'function' && name !== 'constructor') native2d[name] = value;
        });
        ['nativeGetTextWidth', 'nativeGetImageData', 'nativePutImageData', 'toDataURL', 'toTempFilePathSync',
         'nativeReset']
            .forEach(function (name) { if (native2d[name]) canvas[name] = direct(native2d[name]); });
        ('rotate 3001 f|scale 3002 ff|translate 3003 ff|transform 3004 ffffff|setTransform 3005 ffffff|' +
         'save 3006 |restore 3007 |copyTexImage2DToCurrentTexture 3009 iii|' +
         'copyTexSubImage2DToCurrentTexture 3010 iiii|beginPath 3011 |closePath 3012 |moveTo 3013 ff|' +
         'lineTo 3014 ff|fill 3015 |stroke 3017 |bezierCurveTo 3018 ffffff|quadraticCurveTo 3019 ffff|' +
         'nativeArc 3020 fffffb|nativeSetFontPath 3022 s|nativeSetTextBaseline 3024 s|nativeSetTextAlign 3025 s|' +
         'nativeSetGlobalAlpha 3028 f|nativeSetLineWidth 3030 f|nativeSetLineCap 3031 i|' +
         'nativeSetStrokeStyle 3032 i|nativeSetFontInfo 3033 fbb|clearRect 3034 iiii|clip 3035 |' +
         'fillRect 3036 ffff|rect 3037 ffff|drawToDrawingBuffer 3040 |setCanvasWidth 3041 i|setCanvasHeight 3042 i'
        ).split('|').forEach(function (entry) {
            var parts = entry.split(' ');
            canvas[parts[0]] = writer(Number(parts[1]), parts[2] || '', native2d[parts[0]]);
        });
        // A drawing, path or transform call with an argument that is not a finite number is
        // ignored, as on the web (its words would carry the NaN as 0).
        ['rotate', 'scale', 'translate', 'transform', 'setTransform', 'clearRect', 'fillRect', 'rect', 'moveTo',
         'lineTo', 'quadraticCurveTo', 'bezierCurveTo'].forEach(function (name) {
            var words = canvas[name];
            canvas[name] = function () {
                for (var k = 0; k < arguments.length; k++) if (!isFinite(arguments[k])) return;
                words.apply(this, arguments);
            };
        });
        // The copies into the WebGL context's texture answer that they were queued.
        ['copyTexImage2DToCurrentTexture', 'copyTexSubImage2DToCurrentTexture'].forEach(function (name) {
            var words = canvas[name];
            canvas[name] = function () { words.apply(this, arguments); return true; };
        });
        // fill('evenodd') has no command word: it goes directly.
        var fillWords = canvas.fill, fillDirect = direct(native2d.fill);
        canvas.fill = function (rule) {
            if (rule === 'evenodd') return fillDirect.apply(this, arguments);
            fillWords.apply(this, arguments);
        };
        var fillStyleWords = writer(3029, 'i');
        canvas.nativeSetFillStyle = function () {
            if (arguments.length === 2) return canvas.nativeSetFillStyle.direct.apply(this, arguments);
            fillStyleWords.apply(this, arguments);
        };
        canvas.nativeSetFillStyle.direct = direct(native2d.nativeSetFillStyle);
        // Text after its position in the words, converted once in the web's order. A position
        // or a maximum width that is no finite number draws nothing (the words would carry a
        // NaN as 0); a maximum width, which the words have no place for, and a text with a NUL
        // in it, which would end the words' string, go directly.
        [['fillText', 3039], ['strokeText', 3038]].forEach(function (t) {
            var words = writer(t[1], 'ffs', function (x, y, text) { return native2d[t[0]].call(this, text, x, y); });
            var fitted = direct(native2d[t[0]]);
            canvas[t[0]] = function (text, x, y, maxWidth) {
                text = String(text);
                x = +x;
                y = +y;
                var hasWidth = maxWidth !== undefined;
                if (hasWidth) maxWidth = +maxWidth;
                if (!isFinite(x) || !isFinite(y) || (hasWidth && !isFinite(maxWidth))) return;
                if (hasWidth || text.indexOf('\0') >= 0) return fitted.call(this, text, x, y, maxWidth);
                words.call(this, x, y, text);
            };
        });
        // A canvas as the image draws its picture now, after the commands before it.
        var drawCanvas = direct(native2d.nativeDrawImage);
        canvas.nativeDrawImage = function (image) {
            if (image && image.imageId === undefined) return drawCanvas.apply(this, arguments);
            var n = arguments.length;
            // Only 3, 5 or 9 arguments draw; a call with more than the buffer holds draws nothing.
            if (!room(this, n + 2)) return;
            u32[used] = 3027;
            u32[used + 1] = n;
            u32[used + 2] = image && image.imageId;
            for (var k = 1; k < n; k++) f32[used + 2 + k] = float(arguments[k]);
            used += n + 2;
        };
        patch(canvasProto2d, canvas);
        return {
            flush: flush,
            targetId: function (context, isWebGL) { return batch.getContextBatchId(context, isWebGL); }
        };
    }
