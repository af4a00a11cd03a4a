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
        // As the web's parser reads an address: the tabs and line breaks in it are no part of it.
        text = String(text).replace(/[\t\n\r]/g, '').trim();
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
    /* A whole address as the web's URL parser leaves it: the scheme in lower case; for the
     * schemes with hosts (http, https, ws, wss, ftp, file) backslashes before the query as
     * slashes, the host in lower case (an ASCII one) without its scheme's default port, the
     * path's dot segments (also as %2e) resolved, and in path, query and fragment the
     * characters that each may not hold as they are (controls, space, non-ASCII as UTF-8,
     * and a few of ASCII for each part) percent-encoded; escapes already there stay. */
    var defaultPorts = { http: '80', https: '443', ws: '80', wss: '443', ftp: '21', file: '' };
    function percentEncoded(text, reserved) {
        return text.replace(/[\uD800-\uDBFF][\uDC00-\uDFFF]|[^\x21-\x7e]|["<>`{}']/g, function (c) {
            if (c.length === 1 && c.charCodeAt(0) > 0x20 && c.charCodeAt(0) < 0x7f && reserved.indexOf(c) < 0) return c;
            if (c.length === 1 && c.charCodeAt(0) >= 0xD800 && c.charCodeAt(0) <= 0xDFFF) return '%EF%BF%BD';
            return encodeURIComponent(c).replace(/[!'()*]/g, function (ascii) {
                return '%' + ascii.charCodeAt(0).toString(16).toUpperCase();
            });
        });
    }
    function dotSegment(segment) {
        var s = segment.toLowerCase();
        return s === '.' || s === '%2e' ? 1 : s === '..' || s === '.%2e' || s === '%2e.' || s === '%2e%2e' ? 2 : 0;
    }
    function normalizedHref(href) {
        var m = /^([a-zA-Z][a-zA-Z0-9+.-]*):([\s\S]*)$/.exec(String(href).replace(/[\t\n\r]/g, ''));
        if (!m) return href;
        var scheme = m[1].toLowerCase(), rest = m[2];
        if (!Object.prototype.hasOwnProperty.call(defaultPorts, scheme)) return scheme + ':' + rest;
        var hashAt = rest.indexOf('#'), fragment = hashAt >= 0 ? rest.slice(hashAt) : '';
        if (hashAt >= 0) rest = rest.slice(0, hashAt);
        var queryAt = rest.indexOf('?'), query = queryAt >= 0 ? rest.slice(queryAt) : '';
        if (queryAt >= 0) rest = rest.slice(0, queryAt);
        rest = rest.replace(/\\/g, '/');
        var host = '';
        if (rest.indexOf('//') === 0) {
            var end = rest.indexOf('/', 2);
            host = end < 0 ? rest.slice(2) : rest.slice(2, end);
            rest = end < 0 ? '' : rest.slice(end);
            if (!/[^\x00-\x7f]/.test(host)) host = host.toLowerCase();
            var port = /:(\d*)$/.exec(host);
            if (port && (port[1] === '' || String(+port[1]) === defaultPorts[scheme]))
                host = host.slice(0, host.length - port[0].length);
        } else if (rest !== '' && rest.charAt(0) !== '/') {
            return scheme + ':' + m[2];  // no host and no path from the root: left as written
        }
        var segments = rest.split('/').slice(1), out = [];
        segments.forEach(function (segment, i) {
            var dots = dotSegment(segment), last = i === segments.length - 1;
            if (dots === 2 && out.length) out.pop();
            if (dots === 0) out.push(segment);
            else if (last) out.push('');
        });
        var path = '/' + out.join('/');
        return scheme + ':' + (host || m[2].replace(/\\/g, '/').indexOf('//') === 0 ? '//' + host : '') +
               percentEncoded(path, '"<>`{}') + percentEncoded(query, '"<>\'') + percentEncoded(fragment, '"<>`');
    }
    // A blob: address has the origin of the address it holds (the page's that made it).
    function originOfObjectUrl(parts) {
        if (parts.protocol.toLowerCase() !== 'blob:') return 'null';
        var inner = parseUrl(parts.pathname);
        if (!/^https?:$/i.test(inner.protocol) || !inner.host) return 'null';
        return inner.protocol.toLowerCase() + '//' + inner.host;
    }
    function URLObject(text, base) {
        var href = normalizedHref(resolveUrl(text, base));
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
