    /* WebRequest.js: XMLHttpRequest over the runtime's requests, and `audioFileOf`, the local
     * file an ArrayBuffer answer was read from (for WebAudio.js). Included inside the page
     * script's function. */
    /* XMLHttpRequest over the runtime's requests. Every method goes out as itself, with its
     * body (GET and HEAD without one), except the ones browsers refuse to send. Asynchronous
     * GET and HEAD requests running at the same time share one native request when they ask
     * for the same thing: the same method, URL, request headers, response type and time-out,
     * until its answer's headers arrive (a later request hears a whole answer of its own); a
     * method that changes the resource (POST, PUT, DELETE, PATCH, ...) always makes its own.
     * GETs may be answered by a local copy as HTTP caching allows; a GET with request headers
     * of its own (a range, a condition, credentials, ...), asynchronous or synchronous, may be
     * answered for those alone, so its answer stays its own: it is read in memory and never
     * comes from or becomes the URL's local copy (a range's 206 is its answer, and so is the
     * 304 of the page's own revalidation). A HEAD's answer has no body.
     *
     * A send makes a link: the native request's id and the requests that wait for it. An
     * aborted (or reopened) request leaves its link and hears nothing of it any more; the
     * native request is aborted when no request waits for it.
     *
     * What a request hears runs in the order a browser gives: headers (state 2), the body
     * arriving (state 3 and "progress"), then "progress", state 4, "load" and "loadend" (an
     * empty body goes from state 2 to state 4); a network error ends in state 4 with status
     * 0, then "error" and "loadend"; each event is a task of its own. Every open, send and
     * abort starts a new round of the request: an event of an older round is never fired, so
     * an abort from any listener ends the request there. */
    var sharedRequests = {};  // what a request asks for (shareKey) -> the link the requests that ask it join
    var audioFiles = new WeakMap();  // an ArrayBuffer answer -> the local file it was read from
    function audioFileOf(bytes) { return bytes && typeof bytes === 'object' ? audioFiles.get(bytes) : undefined; }
    var forbiddenMethods = ['CONNECT', 'TRACE', 'TRACK'];
    function XMLHttpRequest() {
        makeEventTarget(this);
        this.readyState = 0;
        this.status = 0;
        this.statusText = '';
        this.response = null;
        this.responseText = '';
        this.responseURL = '';
        this.timeout = 0;
        this.withCredentials = false;
        this.upload = makeEventTarget({});
        var state = privateOf(this);
        state.requestHeaders = noHeaders();
        state.round = 0;
        state.responseType = '';
    }
    ['UNSENT', 'OPENED', 'HEADERS_RECEIVED', 'LOADING', 'DONE'].forEach(function (name, value) {
        XMLHttpRequest[name] = value;
        XMLHttpRequest.prototype[name] = value;
    });
    // The response types the web knows; a page that sets another keeps the type it had. The
    // type may change until the body starts to arrive (state 3): the body is read as the
    // type it has then.
    var responseTypes = ['', 'arraybuffer', 'blob', 'document', 'json', 'text'];
    Object.defineProperty(XMLHttpRequest.prototype, 'responseType', {
        get: function () { return privateOf(this).responseType || ''; },
        set: function (value) {
            if (this.readyState === 3 || this.readyState === 4) {
                throw new DOMException("Failed to set the 'responseType' property on 'XMLHttpRequest': The response " +
                                       "type cannot be set if the object's state is LOADING or DONE.", 'InvalidStateError');
            }
            value = String(value);
            if (responseTypes.indexOf(value) >= 0) privateOf(this).responseType = value;
        },
        enumerable: true,
        configurable: true
    });
    function xhrState(xhr, state) {
        xhr.readyState = state;
        fire(xhr, 'readystatechange');
    }
    // Runs the steps of what a request hears (see runSteps), each only while the request is
    // still in the round it was in when they were given.
    function xhrSteps(xhr, steps) {
        var state = privateOf(xhr), round = state.round;
        runSteps(steps.map(function (step) {
            return function () { if (state.round === round) step(); };
        }));
    }
    function progressFields(loaded, total) {
        return { lengthComputable: total > 0, loaded: total > 0 ? Math.min(loaded, total) : loaded, total: total > 0 ? total : 0 };
    }
    // No response: a request that ended without one, or was aborted.
    function clearResponse(xhr) {
        xhr.status = 0;
        xhr.statusText = '';
        xhr.response = asksForBytes(xhr) ? null : '';
        xhr.responseText = '';
        privateOf(xhr).responseHeaders = {};
    }
    XMLHttpRequest.prototype.open = function (method, url, async) {
        var state = privateOf(this);
        method = String(method);
        if (!isHttpMethod(method)) throw new DOMException("'" + method + "' is not a valid HTTP method.", 'SyntaxError');
        if (forbiddenMethods.indexOf(method.toUpperCase()) >= 0)
            throw new DOMException("'" + method + "' HTTP method is unsupported.", 'SecurityError');
        leaveLink(this);
        state.round++;
        state.sending = false;
        state.method = method.toUpperCase();
        state.url = String(url);
        // A blob: address names its Blob as registered when the request is opened.
        state.objectBlob = isObjectUrl(state.url) ? objectUrlBlob(state.url) : undefined;
        state.async = async === undefined ? true : !!async;
        state.requestHeaders = noHeaders();
        state.responseHeaders = {};
        this.responseURL = state.url;
        this.status = 0;
        this.statusText = '';
        this.response = null;
        this.responseText = '';
        xhrState(this, 1);
    };
    // The request headers by name: a map of no prototype, where "constructor" or "__proto__"
    // is a name like any other.
    function noHeaders() { return Object.create(null); }
    var headerNamePattern = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;
    /* The request headers a page may not set (the web's forbidden request headers): the
     * runtime's transport sets the connection's own (Host, Content-Length, cookies...)
     * itself, and a page's would cut or hang the request or speak for the user. A page's
     * attempt is dropped without a word, as browsers drop it. So are the method-override
     * headers that name a method the web refuses to send. */
    var forbiddenHeaders = ['accept-charset', 'accept-encoding', 'access-control-request-headers',
                            'access-control-request-method', 'connection', 'content-length', 'cookie', 'cookie2',
                            'date', 'dnt', 'expect', 'host', 'keep-alive', 'origin', 'referer', 'set-cookie', 'te',
                            'trailer', 'transfer-encoding', 'upgrade', 'via'];
    var methodOverrideHeaders = ['x-http-method', 'x-http-method-override', 'x-method-override'];
    function isForbiddenHeader(name, value) {
        name = name.toLowerCase();
        if (forbiddenHeaders.indexOf(name) >= 0 || /^(proxy|sec)-/.test(name)) return true;
        return methodOverrideHeaders.indexOf(name) >= 0 && value.split(',').some(function (method) {
            return forbiddenMethods.indexOf(method.trim().toUpperCase()) >= 0;
        });
    }
    // The name under which a header is kept: the one it was first set with, in any case.
    function headerNameOf(headers, name) {
        var lower = name.toLowerCase();
        for (var key in headers) if (key.toLowerCase() === lower) return key;
        return name;
    }
    XMLHttpRequest.prototype.setRequestHeader = function (name, value) {
        var state = privateOf(this);
        if (this.readyState !== 1 || state.sending) {
            throw new DOMException("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': The object's state must be OPENED.",
                                   'InvalidStateError');
        }
        name = String(name);
        // Leading and trailing white space is no part of a value; a line break or NUL within
        // one would end the header line.
        value = String(value).replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, '');
        if (!headerNamePattern.test(name)) {
            throw new DOMException("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': '" + name +
                                   "' is not a valid HTTP header field name.", 'SyntaxError');
        }
        // A header value is bytes: a character past U+00FF has no byte to be.
        if (/[^\u0000-\u00FF]/.test(value)) {
            throw new TypeError("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': Value is not a valid ByteString.");
        }
        if (/[\0\r\n]/.test(value)) {
            throw new DOMException("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': '" + value +
                                   "' is not a valid HTTP header field value.", 'SyntaxError');
        }
        if (isForbiddenHeader(name, value)) return;
        // A name set again (in any case) adds its value to the first one's.
        var headers = state.requestHeaders, kept = headerNameOf(headers, name);
        headers[kept] = headers[kept] !== undefined ? headers[kept] + ', ' + value : value;
    };
    XMLHttpRequest.prototype.overrideMimeType = function () {};
    // Leaves the request's link; the last request to leave aborts the native request.
    function leaveLink(xhr) {
        var state = privateOf(xhr), link = state.link;
        state.link = null;
        if (!link) return false;
        var at = link.requests.indexOf(xhr);
        if (at >= 0) link.requests.splice(at, 1);
        if (link.requests.length === 0 && !link.done) {
            link.done = true;
            if (sharedRequests[link.key] === link) delete sharedRequests[link.key];
            if (link.id > 0) nativeCall('abortNetworkTask', link.id);
        }
        return true;
    }
    // A request under way (at any state, from any listener) ends at once: state 4 with no
    // response, "abort" and "loadend", then back to state 0; a finished one goes back to
    // state 0 with no response and no event. Nothing of the native request reaches it
    // afterwards.
    XMLHttpRequest.prototype.abort = function () {
        var state = privateOf(this);
        leaveLink(this);
        state.round++;
        if (state.sending && this.readyState >= 1 && this.readyState <= 3) {
            state.sending = false;
            clearResponse(this);
            xhrState(this, 4);
            fire(this, 'abort');
            fire(this, 'loadend');
        }
        if (this.readyState === 4) {
            this.readyState = 0;
            clearResponse(this);
        }
    };
    function headerValue(headers, name) {
        name = String(name).toLowerCase();
        for (var key in headers) if (key.toLowerCase() === name) return String(headers[key]);
        return null;
    }
    // The cookies a response sets are the runtime's to keep, never the page's to read.
    function isHiddenResponseHeader(name) {
        name = String(name).toLowerCase();
        return name === 'set-cookie' || name === 'set-cookie2';
    }
    XMLHttpRequest.prototype.getResponseHeader = function (name) {
        if (isHiddenResponseHeader(name)) return null;
        return headerValue(privateOf(this).responseHeaders || {}, name);
    };
    // The headers as the web lists them: names in lower case, in order of their upper-case
    // bytes, the values of one name joined by ", ".
    XMLHttpRequest.prototype.getAllResponseHeaders = function () {
        var headers = privateOf(this).responseHeaders || {}, joined = {}, names = [];
        for (var key in headers) {
            var name = key.toLowerCase();
            if (isHiddenResponseHeader(name)) continue;
            if (joined[name] === undefined) {
                names.push(name);
                joined[name] = String(headers[key]);
            } else {
                joined[name] += ', ' + headers[key];
            }
        }
        names.sort(function (a, b) {
            a = a.toUpperCase();
            b = b.toUpperCase();
            return a < b ? -1 : a > b ? 1 : 0;
        });
        return names.map(function (name) { return name + ': ' + joined[name] + '\r\n'; }).join('');
    };
    function wantsBytes(xhr) { return xhr.responseType === 'arraybuffer' || xhr.responseType === 'blob'; }
    // What a request asks the runtime for: bytes for a binary response, and for JSON, which
    // is read as UTF-8 whatever charset its reply names; text (in that charset) otherwise.
    function asksForBytes(xhr) { return wantsBytes(xhr) || xhr.responseType === 'json'; }
    // A JSON body's text: its bytes as UTF-8, a byte-order mark before them dropped.
    function jsonText(bytes) {
        return utf8Text(byteString(new Uint8Array(bytes))).replace(/^\uFEFF/, '');
    }
    function requestBody(state, body) {
        if (body === undefined || body === null) return '';
        if (body instanceof ArrayBuffer || ArrayBuffer.isView(body)) return body;
        if (body instanceof Blob) {
            if (body.type && headerValue(state.requestHeaders, 'content-type') === null)
                state.requestHeaders['Content-type'] = body.type;
            return blobBytes(body);
        }
        return String(body);
    }
    function bodySize(data) {
        if (typeof data === 'string') return data.length;
        return data && typeof data.byteLength === 'number' ? data.byteLength : 0;
    }
    // The type of a response Blob as the web gives it: the essence of the Content-Type (type
    // and subtype in lower case, without parameters), or `fallback` when there is none or it
    // is no MIME type.
    function mimeEssence(contentType, fallback) {
        var essence = contentType === null || contentType === undefined ? '' :
            String(contentType).split(';')[0].replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, '').toLowerCase();
        return /^[!#$%&'*+\-.^_`|~0-9a-z]+\/[!#$%&'*+\-.^_`|~0-9a-z]+$/.test(essence) ? essence : fallback;
    }
    // The body has arrived: state 3 (unless the body was heard arriving), the last
    // "progress", state 4, "load" and "loadend". An empty body never arrives: state 2 goes
    // straight to state 4, without state 3 or "progress".
    function deliverResponse(xhr, data) {
        var text = typeof data === 'string' ? data : '';
        if (xhr.responseType === 'json') {
            if (data instanceof ArrayBuffer) text = jsonText(data);
            try { xhr.response = JSON.parse(text); } catch (e) { xhr.response = null; }
            xhr.responseText = text;
        } else if (xhr.responseType === 'blob') {
            var type = mimeEssence(headerValue(privateOf(xhr).responseHeaders || {}, 'content-type'), 'text/xml');
            xhr.response = new Blob(data instanceof ArrayBuffer ? [data] : [text], { type: type });
        } else {
            xhr.response = data === undefined || data === null ? '' : data;
        }
        if (typeof data === 'string') xhr.responseText = data;
        // The body's size as the transfer counted it (bytes), else as the page sees it.
        var state = privateOf(xhr), size = state.bodyBytes > 0 ? state.bodyBytes : bodySize(data);
        var arrived = size > 0 || xhr.readyState >= 3;
        xhrSteps(xhr, [
            function () { if (arrived && xhr.readyState < 3) xhrLoading(xhr); },
            function () { if (arrived && state.async) deliver(xhr, 'progress', progressFields(size, size)); },
            function () {
                state.sending = false;
                xhr.readyState = 4;
                deliver(xhr, 'readystatechange');
            },
            // Once "load" is under way, "loadend" follows it whatever its listeners do.
            function () {
                deliver(xhr, 'load', progressFields(size, size));
                deliver(xhr, 'loadend', progressFields(size, size));
            }
        ]);
    }
    function xhrLoading(xhr) {
        xhr.readyState = 3;
        deliver(xhr, 'readystatechange');
    }
    // A request that got no whole answer (a network error: no connection, a body cut short,
    // too many redirects) or timed out. It has no response, whatever status and headers came
    // before: status 0, as on the web. A synchronous one fires nothing: its send() throws
    // instead.
    function requestFailed(xhr, type) {
        var state = privateOf(xhr);
        if (!state.async) {
            state.sending = false;
            clearResponse(xhr);
            xhr.readyState = 4;
            state.failure = type === 'timeout' ? 'TimeoutError' : 'NetworkError';
            return;
        }
        xhrSteps(xhr, [
            function () {
                state.sending = false;
                clearResponse(xhr);
                xhr.readyState = 4;
                deliver(xhr, 'readystatechange');
            },
            function () {
                deliver(xhr, type, progressFields(0, 0));
                deliver(xhr, 'loadend', progressFields(0, 0));
            }
        ]);
    }
    // What every request of a link hears; the link's requests grow while it runs and lose
    // those that abort. A request finished by the link leaves it.
    function requestListener(link, method, url, sync, ownAnswer) {
        function each(fn) { link.requests.slice().forEach(fn); }
        function finished() {
            link.done = true;
            if (sharedRequests[link.key] === link) delete sharedRequests[link.key];
        }
        function leave(xhr) {
            if (privateOf(xhr).link === link) privateOf(xhr).link = null;
        }
        return {
            // Whether an answer in memory comes as bytes: asked when it arrives, so a type
            // set after send() counts.
            wantsBytes: function () { return link.requests.length > 0 && asksForBytes(link.requests[0]); },
            onHeader: function (headers, status) {
                // A request sent from now on missed these headers: it asks for its own answer.
                if (sharedRequests[link.key] === link) delete sharedRequests[link.key];
                var parsed = {};
                try { parsed = typeof headers === 'string' ? JSON.parse(headers) : (headers || {}); } catch (e) {}
                if (status >= 400) downloadFailed(url, status);
                each(function (xhr) {
                    xhr.status = status;
                    xhr.statusText = String(status);
                    privateOf(xhr).responseHeaders = parsed;
                    xhrSteps(xhr, [function () {
                        xhr.readyState = 2;
                        deliver(xhr, 'readystatechange');
                    }]);
                });
            },
            // The body arriving (asynchronous requests): state 3 at its first bytes, then
            // "progress" as it grows.
            onProgress: function (loaded, total) {
                each(function (xhr) {
                    privateOf(xhr).bodyBytes = total;
                    xhrSteps(xhr, [
                        function () { if (xhr.readyState === 2) xhrLoading(xhr); },
                        function () { deliver(xhr, 'progress', progressFields(loaded, total)); }
                    ]);
                });
            },
            onSuccess: function (requestUrl, data) {
                finished();
                // After redirects the answer is the last address's: its body is kept under it.
                var finalUrl = requestUrl ? String(requestUrl) : url;
                each(function (xhr) { xhr.responseURL = finalUrl; });
                if ((method !== 'GET' && method !== 'HEAD') || ownAnswer) {
                    each(function (xhr) {
                        leave(xhr);
                        deliverResponse(xhr, data);
                    });
                    return;
                }
                // A HEAD's answer is its headers: there is no body to read.
                if (method === 'HEAD') {
                    each(function (xhr) {
                        if (xhr.status === 0) xhr.status = 200;
                        leave(xhr);
                        deliverResponse(xhr, wantsBytes(xhr) ? new ArrayBuffer(0) : '');
                    });
                    return;
                }
                each(function (xhr) {
                    if (xhr.status === 0) xhr.status = 200;
                    // An error page (or a part) is kept apart from the resource's copy; it is
                    // the body of this answer all the same.
                    var errorPage = xhr.status >= 400 || xhr.status === 206;
                    nimbo.readResource(finalUrl, {
                        onSuccess: function (content) {
                            if (privateOf(xhr).link !== link) return;
                            leave(xhr);
                            // Bytes read from a file of their own can be decoded from it.
                            if (content instanceof ArrayBuffer && wantsBytes(xhr) && !errorPage && /^\//.test(String(data)))
                                audioFiles.set(content, String(data));
                            deliverResponse(xhr, content);
                        },
                        onError: function () {
                            if (privateOf(xhr).link !== link) return;
                            leave(xhr);
                            deliverResponse(xhr, wantsBytes(xhr) ? new ArrayBuffer(0) : '');
                        }
                    }, asksForBytes(xhr) ? 1 : 0, !sync, errorPage);
                });
            },
            onError: function () {
                finished();
                each(function (xhr) {
                    leave(xhr);
                    requestFailed(xhr, 'error');
                });
            },
            onTimeout: function () {
                finished();
                each(function (xhr) {
                    leave(xhr);
                    requestFailed(xhr, 'timeout');
                });
            },
            onAbort: function () {
                finished();
                each(function (xhr) {
                    leave(xhr);
                    xhrSteps(xhr, [function () { deliver(xhr, 'abort'); }]);
                });
            }
        };
    }
    // What a request asks for: its method, URL, response type, time-out and request headers
    // (names in lower case, in order); requests share an answer only when all of these agree.
    function shareKey(method, url, headers, responseType, timeout) {
        var names = Object.keys(headers).sort(function (a, b) {
            a = a.toLowerCase();
            b = b.toLowerCase();
            return a < b ? -1 : a > b ? 1 : 0;
        });
        return JSON.stringify([method, url, String(responseType), timeout].concat(names.map(function (name) {
            return [name.toLowerCase(), headers[name]];
        })));
    }
    XMLHttpRequest.prototype.send = function (body) {
        var xhr = this, state = privateOf(this);
        if (this.readyState !== 1 || state.sending) {
            throw new DOMException("Failed to execute 'send' on 'XMLHttpRequest': The object's state must be OPENED.",
                                   'InvalidStateError');
        }
        if (state.objectBlob !== undefined) return sendToObjectUrl(this, state);
        var method = state.method, url = state.url;
        // GET and HEAD carry no body; every other method sends its own.
        var data = method === 'GET' || method === 'HEAD' ? '' : requestBody(state, body);
        var headers = JSON.stringify(state.requestHeaders);
        var shareable = state.async && (method === 'GET' || method === 'HEAD');
        var key = shareKey(method, url, state.requestHeaders, this.responseType, this.timeout | 0);
        state.sending = true;
        state.round++;
        state.bodyBytes = 0;
        if (shareable && sharedRequests[key]) {
            state.link = sharedRequests[key];
            state.link.requests.push(this);
            fire(xhr, 'loadstart');
            return;
        }
        var link = { key: key, requests: [this], id: -1, done: false };
        state.link = link;
        // A GET with headers of its own is answered for those alone, in memory.
        var ownAnswer = method === 'GET' && Object.keys(state.requestHeaders).length > 0 &&
            (!state.async || isFunction(nimbo.httpRequest));
        var listener = requestListener(link, method, url, !state.async, ownAnswer);
        if (!state.async) {
            state.failure = null;
            nimbo.loadResourceSync(url, method, headers, data, asksForBytes(this), listener, this.timeout | 0,
                                   ownAnswer);
            if (state.failure) {
                throw new DOMException("Failed to execute 'send' on 'XMLHttpRequest': Failed to load '" + url + "'.",
                                       state.failure);
            }
            return;
        }
        if (shareable) sharedRequests[key] = link;
        fire(xhr, 'loadstart');
        // A loadstart listener may have aborted or reopened the request.
        if (state.link !== link) return;
        var start = ownAnswer ? nimbo.httpRequest : nimbo.loadResource;
        var id = start.call(nimbo, url, method, headers, data, asksForBytes(this), listener, this.timeout | 0);
        if (typeof id === 'number') link.id = id;
    };
    /* A request to a blob: address is answered here, on a later turn, from the Blob the
     * address named when the request was opened: a GET gets its bytes, status 200 and the
     * Blob's type and size as headers; any other method, or an address that named no Blob, is
     * a network error (status 0), as on the web. */
    function sendToObjectUrl(xhr, state) {
        var blob = state.method === 'GET' ? state.objectBlob : null, url = state.url;
        var link = { key: null, requests: [xhr], id: -1, done: false };
        var listener = requestListener(link, state.method, url, !state.async, true);
        state.sending = true;
        state.round++;
        state.bodyBytes = 0;
        state.link = link;
        var answer = function () {
            if (state.link !== link) return;
            if (!blob) {
                listener.onError(0);
                return;
            }
            var headers = { 'Content-Length': String(blob.size) };
            if (blob.type) headers['Content-Type'] = blob.type;
            listener.onHeader(headers, 200);
            state.bodyBytes = blob.size;
            var bytes = blobBytes(blob);
            listener.onSuccess(url, wantsBytes(xhr) ? bytes.slice().buffer : utf8Text(byteString(bytes)));
            // A Blob's answer has its type (no type for an untyped Blob).
            if (xhr.responseType === 'blob') xhr.response = new Blob([bytes], { type: mimeEssence(blob.type, '') });
        };
        if (!state.async) {
            state.failure = null;
            answer();
            if (state.failure) {
                throw new DOMException("Failed to execute 'send' on 'XMLHttpRequest': Failed to load '" + url + "'.",
                                       state.failure);
            }
            return;
        }
        // Only a GET starts loading: another method fails at once.
        if (state.method === 'GET') fire(xhr, 'loadstart');
        later(answer);
    }
    global.XMLHttpRequest = XMLHttpRequest;
