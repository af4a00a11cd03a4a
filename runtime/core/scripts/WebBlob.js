    /* WebBlob.js: Blob and URL with its object URLs. Included inside the page script's
     * function; the request, socket and audio sections read a Blob's bytes through
     * `blobBytes`, and every section that loads an address finds a blob: address's Blob
     * through `objectUrlBlob`. */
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

    /* A file of bytes the page holds (a Blob's, a decoded sound's), for the native players,
     * which read files: a temporary file named after the content, so that the same bytes
     * again (or in a later run) take no new file. done(path), or done(null) when it cannot be
     * written. */
    function contentName(view) {
        var a = 0x811c9dc5, b = 0x01000193;
        for (var i = 0; i < view.length; i++) {
            a = Math.imul(a ^ view[i], 0x01000193) >>> 0;
            b = Math.imul(b ^ view[i], 0x811c9dc5) >>> 0;
        }
        return a.toString(16) + b.toString(16) + '-' + view.length;
    }
    function fileOfBytes(view, done) {
        var fs = nimbo.fs;
        if (!fs || !isFunction(fs.writeFileBin)) return done(null);
        var name = 'user://tmp/bytes-' + contentName(view);
        fs.writeFileBin(name, view, {
            onSuccess: function () { done(String(fs.toDiskPath(name))); },
            onError: function () { done(null); }
        }, true);
    }

    /* URL: a constructor for parsing and resolving URLs, with createObjectURL and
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
    // A blob: address has the origin of the address it holds (the page's that made it).
    function originOfObjectUrl(parts) {
        if (parts.protocol.toLowerCase() !== 'blob:') return 'null';
        var inner = parseUrl(parts.pathname);
        if (!/^https?:$/i.test(inner.protocol) || !inner.host) return 'null';
        return inner.protocol.toLowerCase() + '//' + inner.host;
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
        this.origin = parts.host ? parts.protocol + '//' + parts.host : originOfObjectUrl(parts);
        this.username = '';
        this.password = '';
    }
    URLObject.prototype.toString = function () { return this.href; };
    URLObject.prototype.toJSON = function () { return this.href; };

    /* Object URLs, as on the web: URL.createObjectURL(blob) answers the text "blob:", the
     * page's origin, "/" and a fresh random id, which names the Blob while it stays in this
     * registry; URL.revokeObjectURL takes it out. A section that loads an address looks a
     * blob: address up when its load starts (`objectUrlBlob`): a load started before the
     * revoke has its Blob and finishes, one started after fails as a missing file does. */
    var objectUrls = new Map();  // "blob:<origin>/<id>" -> its Blob
    function isObjectUrl(url) { return /^blob:/i.test(String(url).trim()); }
    // The registry's key of a blob: address: the scheme in lower case, no fragment.
    function objectUrlKey(url) {
        var text = String(url).trim().slice(5), hash = text.indexOf('#');
        return 'blob:' + (hash >= 0 ? text.slice(0, hash) : text);
    }
    // The Blob a blob: address names now; null when it names none (never made, or revoked).
    function objectUrlBlob(url) {
        return isObjectUrl(url) ? objectUrls.get(objectUrlKey(url)) || null : null;
    }
    function randomObjectId() {
        var hex = '';
        for (var i = 0; i < 32; i++) {
            var digit = Math.floor(Math.random() * 16);
            if (i === 12) digit = 4;  // the id is a version 4 (random) UUID
            if (i === 16) digit = 8 | (digit & 3);
            hex += digit.toString(16);
        }
        return hex.slice(0, 8) + '-' + hex.slice(8, 12) + '-' + hex.slice(12, 16) + '-' + hex.slice(16, 20) + '-' +
            hex.slice(20);
    }
    function needsArgument(method, count) {
        if (count === 0) {
            throw new TypeError("Failed to execute '" + method + "' on 'URL': 1 argument required, but only 0 " +
                                "present.");
        }
    }
    URLObject.createObjectURL = function (blob) {
        needsArgument('createObjectURL', arguments.length);
        if (!(blob instanceof Blob))
            throw new TypeError("Failed to execute 'createObjectURL' on 'URL': Overload resolution failed.");
        var origin = currentLocation.host ? currentLocation.origin : 'null', url;
        do {
            url = 'blob:' + origin + '/' + randomObjectId();
        } while (objectUrls.has(url));
        objectUrls.set(url, blob);
        return url;
    };
    URLObject.revokeObjectURL = function (url) {
        needsArgument('revokeObjectURL', arguments.length);
        if (isObjectUrl(url)) objectUrls.delete(objectUrlKey(url));
    };
    global.URL = URLObject;
    Object.defineProperty(document, 'baseURI', { get: function () { return currentLocation.href; }, enumerable: true });
