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
        var used = 0, selected = -1, pool = [], createdOrDrawn = false, boundBuffers = {};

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
        function idOf(record) { return record && record.__batchId ? record.__batchId : 0; }
        function objectOf(record) { return record && record.__batchObj ? record.__batchObj : null; }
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
        // A command of fixed words: i integer, f float, b boolean, o batch object; an s at the
        // end is a string. A command too long for the buffer goes to `direct` (the native
        // method, called with the writer's arguments) after a flush.
        function writer(id, format, directCall) {
            var fixed = format.replace('s', '');
            var hasString = fixed.length !== format.length;
            return function () {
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
                    else u32[p + 1 + k] = idOf(a);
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
        ('activeTexture 1 i|attachShader 2 oo|bindFramebuffer 4 io|bindRenderbuffer 5 io|bindTexture 6 io|' +
         'blendColor 7 ffff|blendEquation 8 i|blendEquationSeparate 9 ii|blendFunc 10 ii|' +
         'blendFuncSeparate 11 iiii|clear 12 i|clearColor 13 ffff|clearDepth 14 f|clearStencil 15 i|' +
         'colorMask 16 bbbb|compileShader 17 o|copyTexImage2D 18 iiiiiiii|copyTexSubImage2D 19 iiiiiiii|' +
         'cullFace 20 i|deleteBuffer 21 o|deleteFramebuffer 22 o|deleteProgram 23 o|deleteRenderbuffer 24 o|' +
         'deleteShader 25 o|deleteTexture 26 o|depthFunc 27 i|depthMask 28 b|depthRange 29 ff|detachShader 30 oo|' +
         'disable 31 i|disableVertexAttribArray 32 i|drawArrays 33 iii|drawElements 34 iiii|enable 35 i|' +
         'enableVertexAttribArray 36 i|framebufferRenderbuffer 39 iiio|framebufferTexture2D 40 iiioi|' +
         'frontFace 41 i|generateMipmap 42 i|hint 43 ii|lineWidth 44 f|linkProgram 45 o|pixelStorei 46 ii|' +
         'polygonOffset 47 ff|renderbufferStorage 48 iiii|sampleCoverage 49 fb|stencilFunc 51 iii|' +
         'stencilFuncSeparate 52 iiii|stencilMask 53 i|stencilMaskSeparate 54 ii|stencilOp 55 iii|' +
         'stencilOpSeparate 56 iiii|texParameterf 57 iif|texParameteri 58 iii|uniform1f 59 if|uniform1i 61 ii|' +
         'uniform2f 63 iff|uniform2i 65 iii|uniform3f 67 ifff|uniform3i 69 iiii|uniform4f 71 iffff|' +
         'uniform4i 73 iiiii|useProgram 78 o|validateProgram 79 o|vertexAttrib1f 80 if|vertexAttrib2f 82 iff|' +
         'vertexAttrib3f 84 ifff|vertexAttrib4f 86 iffff|vertexAttribPointer 88 iiibii|viewport 89 iiii|' +
         'bindAttribLocation 98 ois|drawToDrawingBuffer 4003 |setCanvasWidth 4004 i|setCanvasHeight 4005 i'
        ).split('|').forEach(function (entry) {
            var parts = entry.split(' ');
            // The one WebGL command with a string names a batch object, which a direct call
            // cannot: a name longer than the buffer (far beyond WebGL's 256) is dropped.
            webgl[parts[0]] = writer(Number(parts[1]), parts[2] || '');
        });
        // useProgram(null) unbinds the program, as on the web: the batch's command cannot name
        // no program, so it goes directly.
        var useProgramWords = webgl.useProgram, useNoProgram = direct(native.useProgram);
        webgl.useProgram = function (record) {
            if (record === null || record === undefined) return useNoProgram.call(this, null);
            useProgramWords.apply(this, arguments);
        };
        var bindBufferWords = writer(3, 'io');
        webgl.bindBuffer = function (target, record) {
            boundBuffers[target >>> 0] = record || null;
            bindBufferWords.call(this, target, record);
        };
        webgl.scissor = function (x, y, width, height) {
            webgl.scissor.words.call(this, x, y, width === undefined ? 0 : width, height === undefined ? 0 : height);
        };
        webgl.scissor.words = writer(50, 'iiii');
        // Vectors: exactly one vector or matrix is batched; other lengths go directly.
        [['uniform1fv', 60, 1, 'f'], ['uniform2fv', 64, 2, 'f'], ['uniform3fv', 68, 3, 'f'], ['uniform4fv', 72, 4, 'f'],
         ['uniform1iv', 62, 1, 'i'], ['uniform2iv', 66, 2, 'i'], ['uniform3iv', 70, 3, 'i'], ['uniform4iv', 74, 4, 'i'],
         ['vertexAttrib1fv', 81, 1, 'f'], ['vertexAttrib2fv', 83, 2, 'f'], ['vertexAttrib3fv', 85, 3, 'f'],
         ['vertexAttrib4fv', 87, 4, 'f']].forEach(function (v) {
            var name = v[0], id = v[1], size = v[2], isFloat = v[3] === 'f';
            webgl[name] = function (location, values) {
                if (!values || values.length !== size) return webgl[name].direct.apply(this, arguments);
                room(this, 2 + size);
                u32[used] = id;
                u32[used + 1] = location;
                for (var k = 0; k < size; k++) {
                    if (isFloat) f32[used + 2 + k] = float(values[k]);
                    else u32[used + 2 + k] = values[k];
                }
                used += 2 + size;
            };
            webgl[name].direct = direct(native[name]);
        });
        [['uniformMatrix2fv', 75, 4], ['uniformMatrix3fv', 76, 9], ['uniformMatrix4fv', 77, 16]].forEach(function (v) {
            var name = v[0], id = v[1], size = v[2];
            webgl[name] = function (location, transpose, values) {
                if (!values || values.length !== size) return webgl[name].direct.apply(this, arguments);
                room(this, 3 + size);
                u32[used] = id;
                u32[used + 1] = location;
                u32[used + 2] = transpose ? 1 : 0;
                for (var k = 0; k < size; k++) f32[used + 3 + k] = float(values[k]);
                used += 3 + size;
            };
            webgl[name].direct = direct(native[name]);
        });
        // A uniform call with no location (null, as getUniformLocation answers for a name the
        // program lacks) sets nothing: its words name location -1, which the GL passes over
        // (the values are still converted, as on the web).
        Object.keys(webgl).forEach(function (name) {
            if (name.indexOf('uniform') !== 0) return;
            var words = webgl[name];
            webgl[name] = function (location) {
                if (location === null || location === undefined) arguments[0] = -1;
                return words.apply(this, arguments);
            };
            if (words.direct) webgl[name].direct = words.direct;
        });
        // Creation: a batch object from the pool, its create command, and the script's record:
        // an object of the WebGL class the direct call answers (so `instanceof WebGLTexture`
        // holds, as on the web), with the batch object and its id out of sight of the page's
        // enumerations. The record of each batch object is kept beside it (weakly: a record
        // the script let go of leaves with its batch object).
        var records = new WeakMap();
        function take(className) {
            if (pool.length === 0) {
                var made = batch.nativeCreateBatchObj(50);
                for (var i = made.length - 2; i >= 0; i -= 2) pool.push([made[i], made[i + 1]]);
            }
            var pair = pool.pop(), cls = nimbo[className];
            var fields = { __batchObj: { value: pair[0] }, __batchId: { value: pair[1] } };
            fields[Symbol.toStringTag] = { value: className };
            var record = Object.create(cls && cls.prototype ? cls.prototype : Object.prototype, fields);
            records.set(pair[0], record);
            return record;
        }
        // The queries that answer the bound objects (getParameter's bindings, an attribute's
        // buffer, a framebuffer's attachment) answer the records the script holds, as the web
        // answers the objects the page made.
        function recordOf(value) {
            if (!value || typeof value !== 'object' || ArrayBuffer.isView(value)) return value;
            var holder = batch.batchObjectOf(value);
            return (holder && records.get(holder)) || value;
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
                var record = take(c[2]);
                room(this, 2);
                u32[used] = c[1];
                u32[used + 1] = record.__batchId;
                used += 2;
                createdOrDrawn = true;
                return record;
            };
        });
        webgl.createShader = function (type) {
            var record = take('WebGLShader');
            room(this, 3);
            u32[used] = 94;
            u32[used + 1] = record.__batchId;
            u32[used + 2] = type;
            used += 3;
            createdOrDrawn = true;
            return record;
        };
        // Uploads into the buffer last bound by the script to the target.
        ['bufferData', 'bufferSubData'].forEach(function (name) {
            webgl[name] = function (target) {
                room(this, 0);
                if (createdOrDrawn) flush();
                else batch.bindBuffer(this.nid, target, objectOf(boundBuffers[target >>> 0]));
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
        // Queries with objects: the batch's methods, after a flush on the selected context.
        ['getActiveAttrib', 'getActiveUniform', 'getAttachedShaders', 'getAttribLocation', 'getProgramInfoLog',
         'getProgramParameter', 'getShaderInfoLog', 'getShaderParameter', 'getShaderSource', 'getUniform',
         'getUniformLocation', 'shaderSource', 'isBuffer', 'isFramebuffer', 'isProgram', 'isRenderbuffer',
         'isShader', 'isTexture'].forEach(function (name) {
            var isQuery = name.indexOf('is') === 0;
            webgl[name] = function (record) {
                if (isQuery && !record) return false;
                room(this, 0);
                flush();
                var args = Array.prototype.slice.call(arguments);
                args[0] = objectOf(record);
                return batch[name].apply(batch, args);
            };
        });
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
