    /* WebSocket.js: the page's WebSocket over the native socket (`SocketLink` of
     * NativeWrappers.js). Included inside the page script's function. */
    /* WebSocket over the native socket, with the web's rules: the address and subprotocols
     * are checked when it is made (SyntaxError), send() before the connection opens throws
     * InvalidStateError, close() takes 1000 or 3000 to 4999 (InvalidAccessError) and a
     * reason of at most 123 bytes (SyntaxError). `protocol` is the subprotocol the server
     * chose; a close event carries the server's code and reason, or 1006 and wasClean false
     * for a connection that failed or was cut; a failed connection fires "error" first. */
    function webSocketError(message, name) {
        return new DOMException("Failed to execute '" + message, name);
    }
    // The address as the web serializes it: resolved against the page, http(s) taken as
    // ws(s), the scheme and host in lower case and the scheme's own port left out. Throws
    // SyntaxError for what is no ws or wss address, and for one with a fragment.
    function webSocketUrl(text) {
        var href = null;
        try { href = resolveUrl(String(text), currentLocation.href); } catch (e) { href = null; }
        var match = href && href.indexOf('#') < 0 && /^([a-zA-Z][a-zA-Z0-9+.-]*):\/\/([^\/?#]*)([^#]*)/.exec(href);
        var scheme = match ? match[1].toLowerCase() : '';
        if (scheme === 'http') scheme = 'ws';
        else if (scheme === 'https') scheme = 'wss';
        var host = match ? match[2].replace(/^[^@]*@/, '').toLowerCase() : '';
        var port = /:(\d*)$/.exec(host.replace(/^\[[^\]]*\]/, ''));
        var hostname = port ? host.slice(0, host.length - port[0].length) : host;
        if ((scheme !== 'ws' && scheme !== 'wss') || !hostname || /[\s<>\\^`{|}%]/.test(hostname) ||
            (port && (port[1] === '' || Number(port[1]) > 65535))) {
            throw new DOMException("Failed to construct 'WebSocket': The URL '" + text + "' is invalid.", 'SyntaxError');
        }
        var ownPort = scheme === 'ws' ? 80 : 443;
        var portText = port && Number(port[1]) !== ownPort ? ':' + Number(port[1]) : '';
        var rest = match[3] || '/';
        if (rest.charAt(0) !== '/') rest = '/' + rest;
        return scheme + '://' + hostname + portText + rest;
    }
    var protocolToken = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;
    function WebSocket(url, protocols) {
        if (!(this instanceof WebSocket)) throw new TypeError("Failed to construct 'WebSocket': Please use the 'new' operator.");
        var address = webSocketUrl(url);
        var list = protocols === undefined ? [] : typeof protocols === 'string' ? [protocols] : Array.from(protocols, String);
        list.forEach(function (name, i) {
            if (!protocolToken.test(name) || list.indexOf(name) !== i) {
                throw new DOMException("Failed to construct 'WebSocket': The subprotocol '" + name + "' is invalid.",
                                       'SyntaxError');
            }
        });
        makeEventTarget(this);
        var socket = this;
        this.url = address;
        this.protocol = '';
        this.extensions = '';
        this.binaryType = 'arraybuffer';
        privateOf(this).unsent = 0;
        privateOf(this).link = new SocketLink(address, list, {
            open: function (protocol) {
                socket.protocol = protocol;
                deliver(socket, 'open');
            },
            message: function (data) { deliver(socket, 'message', { data: data, origin: 'local', ports: -1, source: null }); },
            error: function (description) { deliver(socket, 'error', { message: description }); },
            close: function (code, reason, wasClean) {
                deliver(socket, 'close', { code: code, reason: reason, wasClean: wasClean });
            }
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
    /* bufferedAmount: the bytes of the messages sent and not yet written to the connection
     * (text as UTF-8). It falls as they go out; what is sent once the socket is closing or
     * closed never goes out, and stays counted, as on the web. */
    Object.defineProperty(WebSocket.prototype, 'bufferedAmount', {
        get: function () { return privateOf(this).link.bufferedAmount() + privateOf(this).unsent; },
        enumerable: true
    });
    function messageSize(data) {
        if (data instanceof ArrayBuffer || ArrayBuffer.isView(data)) return data.byteLength;
        var text = String(data), size = 0;
        for (var i = 0; i < text.length; i++) {
            var c = text.charCodeAt(i);
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.length && (text.charCodeAt(i + 1) & 0xFC00) === 0xDC00) {
                size += 4;
                i++;
            } else {
                size += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            }
        }
        return size;
    }
    WebSocket.prototype.send = function (data) {
        var link = privateOf(this).link;
        if (link.readyState === 0) throw webSocketError("send' on 'WebSocket': Still in CONNECTING state.", 'InvalidStateError');
        if (data instanceof Blob) data = blobBytes(data);
        if (!link.send(data)) privateOf(this).unsent += messageSize(data === undefined ? '' : data);
    };
    WebSocket.prototype.close = function (code, reason) {
        if (code !== undefined) {
            // An unsigned short, clamped: NaN is 0, the rest rounded half to even into 0..65535.
            var n = Number(code);
            n = isNaN(n) ? 0 : Math.min(Math.max(n, 0), 65535);
            var whole = Math.floor(n), half = n - whole;
            code = half > 0.5 || (half === 0.5 && whole % 2 === 1) ? whole + 1 : whole;
            if (code !== 1000 && (code < 3000 || code > 4999)) {
                throw webSocketError("close' on 'WebSocket': The close code must be either 1000, or between 3000 and 4999. " +
                                     code + ' is neither.', 'InvalidAccessError');
            }
        }
        reason = reason === undefined ? '' : String(reason);
        if (utf8Bytes(reason).length > 123) {
            throw webSocketError("close' on 'WebSocket': The close reason must not be greater than 123 UTF-8 bytes.",
                                 'SyntaxError');
        }
        var link = privateOf(this).link;
        if (link.readyState >= 2) return;
        link.close(code, code === undefined ? undefined : reason);
    };
    global.WebSocket = WebSocket;
