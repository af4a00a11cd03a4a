    /* WebBlob.js: Blob and URL. Included inside the page script's function; the request,
     * socket and audio sections read a Blob's bytes through `blobBytes`. */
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
