    /* WebSocket.js: the page's WebSocket over the native socket (`SocketLink` of
     * NativeWrappers.js). Included inside the page script's function. */
    /* WebSocket over the native socket. */
    function WebSocket(url, protocols) {
        makeEventTarget(this);
        var socket = this;
        this.url = String(url);
        this.protocol = '';
        this.extensions = '';
        this.binaryType = 'arraybuffer';
        this.bufferedAmount = 0;
        privateOf(this).link = new SocketLink(this.url, protocols, {
            open: function () { deliver(socket, 'open'); },
            message: function (data) { deliver(socket, 'message', { data: data, origin: 'local', ports: -1, source: null }); },
            error: function (description) { deliver(socket, 'error', { message: description }); },
            close: function (code, reason) { deliver(socket, 'close', { code: code, reason: reason, wasClean: true }); }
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
    WebSocket.prototype.send = function (data) {
        if (data instanceof Blob) data = blobBytes(data);
        privateOf(this).link.send(data);
    };
    WebSocket.prototype.close = function (code, reason) { privateOf(this).link.close(code, reason); };
    global.WebSocket = WebSocket;
