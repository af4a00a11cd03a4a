    /* WebDocument.js: the document and its elements over the native DOM classes: node lists,
     * DOM exceptions, the document object, script elements (which load or run as they join the
     * document) and anchors. Included inside the page script's function after the window and
     * location sections. */
    var parser = nimbo.DomParser;
    var domClassNames = ['Node', 'Text', 'HTMLElement', 'HTMLAnchorElement', 'HTMLCanvasElement', 'HTMLVideoElement',
                         'HTMLInputElement', 'HTMLTextAreaElement', 'HTMLScriptElement'];
    domClassNames.forEach(function (name) {
        if (nimbo[name]) global[name] = nimbo[name];
    });
    // Every element of the page is an HTMLElement: that class stands for Element too.
    if (nimbo.HTMLElement) global.Element = nimbo.HTMLElement;

    /* The page's DOM classes that have no native side: node lists, DOM exceptions, the
     * document type and the DOM implementation. */
    function illegalConstructor() { throw new TypeError('Illegal constructor'); }
    // Node lists are arrays whose prototype adds item(); array methods still give arrays.
    function NodeList() { illegalConstructor(); }
    NodeList.prototype = Object.create(Array.prototype);
    Object.defineProperty(NodeList.prototype, 'item', {
        value: function (i) { return this[i] === undefined ? null : this[i]; }, writable: true, configurable: true
    });
    Object.defineProperty(NodeList.prototype, Symbol.toStringTag, { value: 'NodeList' });
    var domExceptionCodes = {
        IndexSizeError: 1, HierarchyRequestError: 3, WrongDocumentError: 4, InvalidCharacterError: 5,
        NoModificationAllowedError: 7, NotFoundError: 8, NotSupportedError: 9, InvalidStateError: 11,
        SyntaxError: 12, InvalidModificationError: 13, NamespaceError: 14, InvalidAccessError: 15,
        TypeMismatchError: 17, SecurityError: 18, NetworkError: 19, AbortError: 20, URLMismatchError: 21,
        QuotaExceededError: 22, TimeoutError: 23, InvalidNodeTypeError: 24, DataCloneError: 25
    };
    function DOMException(message, name) {
        if (!(this instanceof DOMException)) throw new TypeError("Constructor DOMException requires 'new'");
        this.message = message === undefined ? '' : String(message);
        this.name = name === undefined ? 'Error' : String(name);
        this.code = domExceptionCodes[this.name] || 0;
        this.stack = new Error(this.message).stack;
    }
    DOMException.prototype = Object.create(Error.prototype);
    DOMException.prototype.constructor = DOMException;
    function DocumentType() { illegalConstructor(); }
    function DOMImplementation() { illegalConstructor(); }
    DOMImplementation.prototype.hasFeature = function () { return true; };
    global.NodeList = NodeList;
    global.DOMException = DOMException;
    global.DocumentType = DocumentType;
    global.DOMImplementation = DOMImplementation;
    function protoOf(name) {
        var cls = nimbo[name];
        return cls && cls.prototype ? cls.prototype : null;
    }
    function isElementOf(element, name) {
        var cls = nimbo[name];
        return !!(cls && element instanceof cls);
    }

    var nodeProto = protoOf('Node');
    if (nodeProto) {
        Object.setPrototypeOf(nodeProto, EventTarget.prototype);
        for (var method in eventTargetMethods) nodeProto[method] = eventTargetMethods[method];
        nodeProto.hasAttribute = function (name) {
            return isFunction(this.getAttribute) && this.getAttribute(name) !== null;
        };
        Object.defineProperty(nodeProto, 'style', {
            get: function () { return styleOf(this); },
            set: function () {},
            configurable: true
        });
        Object.defineProperty(nodeProto, 'ownerDocument', { get: function () { return global.document; }, configurable: true });
    }
    var elementProto = protoOf('HTMLElement');
    if (elementProto) {
        elementProto.scrollIntoView = function () {};
        elementProto.scrollIntoViewIfNeeded = function () {};
        // Elements take touch handlers, as on a touch screen (engines test for them).
        ['ontouchstart', 'ontouchend', 'ontouchmove', 'ontouchcancel'].forEach(function (name) {
            elementProto[name] = null;
        });
        ['id', 'className', 'name'].forEach(function (property) {
            var attribute = property === 'className' ? 'class' : property;
            if (Object.getOwnPropertyDescriptor(elementProto, property)) return;
            Object.defineProperty(elementProto, property, {
                get: function () {
                    var value = this.getAttribute(attribute);
                    return value === null ? '' : value;
                },
                set: function (value) { this.setAttribute(attribute, String(value)); },
                configurable: true
            });
        });
        // The tag of an element made or found by tag here, else the one the document's tree
        // gives it, else the one its class stands for.
        var classTags = [['HTMLCanvasElement', 'CANVAS'], ['HTMLScriptElement', 'SCRIPT'], ['HTMLInputElement', 'INPUT'],
                         ['HTMLTextAreaElement', 'TEXTAREA'], ['HTMLAnchorElement', 'A'], ['HTMLVideoElement', 'VIDEO']];
        var tagOf = function (element) {
            var tag = privateOf(element).tagName;
            if (tag) return tag;
            tag = parserCall('tagNameOf', element);
            if (tag) return tag;
            for (var i = 0; i < classTags.length; i++)
                if (isElementOf(element, classTags[i][0])) return classTags[i][1];
            return '';
        };
        Object.defineProperty(elementProto, 'tagName', { get: function () { return tagOf(this); }, configurable: true });
        Object.defineProperty(elementProto, 'nodeName', { get: function () { return tagOf(this); }, configurable: true });
        // URL attributes read back as whole addresses, resolved against the page's address
        // (where the page's own files come from, after redirects), as on the web; bundlers
        // and engines find their folder from a script's or an image's src. Elements of
        // other tags have no such property: what a page sets there stays as it is.
        var urlAttributeTags = {
            src: ['IMG', 'SCRIPT', 'AUDIO', 'VIDEO', 'IFRAME', 'EMBED', 'SOURCE', 'TRACK', 'INPUT', 'FRAME'],
            href: ['A', 'LINK', 'AREA', 'BASE']
        };
        Object.keys(urlAttributeTags).forEach(function (name) {
            Object.defineProperty(elementProto, name, {
                get: function () {
                    var state = privateOf(this);
                    if (urlAttributeTags[name].indexOf(tagOf(this)) < 0) return (state.expandos || {})[name];
                    return urlProperty(this, name);
                },
                set: function (value) {
                    var state = privateOf(this);
                    if (urlAttributeTags[name].indexOf(tagOf(this)) < 0)
                        (state.expandos || (state.expandos = {}))[name] = value;
                    else
                        setUrlProperty(this, name, value);
                },
                configurable: true
            });
        });
    }
    // A URL text as a whole address against the page's; the text itself when it has none
    // (a page with no address of its own, or a text that is no URL).
    function absoluteUrl(text) {
        try {
            return normalizedHref(resolveUrl(String(text), currentLocation.href));
        } catch (e) {
            return String(text);
        }
    }
    // The URL property `name` of an element: its attribute, resolved; the empty text without
    // the attribute.
    function urlProperty(element, name) {
        var text = element.getAttribute(name);
        return text === null || text === undefined ? '' : absoluteUrl(text);
    }
    function setUrlProperty(element, name, value) { element.setAttribute(name, String(value)); }

    // Every element handed out gets its style object (and its tag when the query knows it).
    function adopt(element, tagName) {
        if (element && typeof element === 'object') {
            styleOf(element);
            if (tagName && !privateOf(element).tagName) privateOf(element).tagName = String(tagName).toUpperCase();
        }
        return element;
    }
    /* Elements whose behaviour this script gives them (img by Image, audio by Audio): the
     * behaviour's prototype `proto` lies below HTMLElement's, so what its constructor makes
     * is an element too, of no tree, keeping its attributes itself. The function answered
     * takes an element of the tree (made by createElement) into the behaviour, readied by
     * `prepare(element)` as the constructor readies its own. Either way `changed(element,
     * name, value)` hears each attribute that setAttribute sets. */
    function elementBehaviour(proto, prepare, changed) {
        if (elementProto) Object.setPrototypeOf(proto, elementProto);
        proto.getAttribute = function (name) {
            var attributes = ownAttributes(this), key = String(name).toLowerCase();
            return Object.prototype.hasOwnProperty.call(attributes, key) ? attributes[key] : null;
        };
        proto.setAttribute = function (name, value) {
            var key = String(name).toLowerCase(), text = String(value);
            ownAttributes(this)[key] = text;
            changed(this, key, text);
        };
        proto.removeAttribute = function (name) { delete ownAttributes(this)[String(name).toLowerCase()]; };
        return function (element) {
            // The element's own attribute functions stay its own (the tree's), ahead of the
            // behaviour's.
            var getAttribute = element.getAttribute, setAttribute = element.setAttribute;
            var removeAttribute = element.removeAttribute;
            Object.setPrototypeOf(element, proto);
            privateOf(element).writeAttribute = function (name, value) { setAttribute.call(element, name, value); };
            element.getAttribute = getAttribute;
            element.removeAttribute = removeAttribute;
            element.setAttribute = function (name, value) {
                setAttribute.call(this, name, value);
                changed(this, String(name).toLowerCase(), String(value));
            };
            prepare(element);
            return element;
        };
    }
    function ownAttributes(element) {
        var state = privateOf(element);
        return state.attributes || (state.attributes = {});
    }
    // Sets an attribute of such an element without its behaviour hearing it.
    function writeAttribute(element, name, value) {
        var write = privateOf(element).writeAttribute;
        if (write) write(name, String(value));
        else ownAttributes(element)[name] = String(value);
    }
    function elementList(array, tagName) {
        var list = Array.isArray(array) ? array.slice() : [];
        list.forEach(function (element) { adopt(element, tagName); });
        return Object.setPrototypeOf(list, NodeList.prototype);
    }
    function parserCall(name, argument) {
        return parser && isFunction(parser[name]) ? parser[name](argument) : undefined;
    }

    var document = makeEventTarget(Object.create(EventTarget.prototype));
    var remembered = {};
    // The root element measures the viewport, as in a browser: its client size is the
    // window's inner size, it has no border and it does not scroll. Engines place touches
    // and size their stage from these (a missing one gives them NaN).
    function viewportMetrics(root) {
        var zero = { get: function () { return 0; }, set: function () {}, configurable: true };
        Object.defineProperties(root, {
            clientWidth: { get: function () { return global.innerWidth; }, configurable: true },
            clientHeight: { get: function () { return global.innerHeight; }, configurable: true },
            clientTop: zero, clientLeft: zero, scrollTop: zero, scrollLeft: zero
        });
        return root;
    }
    function firstOf(tag) {
        if (!remembered[tag]) {
            var list = parserCall('getElementsByTagName', tag);
            if (list && list.length) remembered[tag] = adopt(list[0], tag);
        }
        return remembered[tag] || null;
    }
    document.readyState = 'loading';
    document.visibilityState = 'visible';
    document.hidden = false;
    document.cookie = '';
    document.style = new Style(document);
    document.implementation = Object.create(DOMImplementation.prototype);
    Object.defineProperties(document, {
        head: { get: function () { return firstOf('head'); }, enumerable: true },
        body: { get: function () { return firstOf('body'); }, enumerable: true },
        // The root element is no result of the queries: it is the parent of head and body.
        documentElement: {
            get: function () {
                if (!remembered.html) {
                    var child = firstOf('head') || firstOf('body');
                    var root = child && child.parentNode;
                    if (root && typeof root === 'object') remembered.html = viewportMetrics(adopt(root, 'html'));
                }
                return remembered.html || null;
            },
            enumerable: true
        },
        URL: { get: function () { return currentLocation.href; }, enumerable: true },
        location: locationAccessor(),
        scripts: { get: function () { return elementList(parserCall('getElementsByTagName', 'script'), 'script'); } }
    });
    document.querySelector = function (selector) {
        var found = parserCall('querySelector', String(selector));
        return found ? adopt(found) : null;
    };
    document.querySelectorAll = function (selector) { return elementList(parserCall('querySelectorAll', String(selector))); };
    document.getElementById = function (id) {
        var found = parserCall('getElementById', String(id));
        return found ? adopt(found) : null;
    };
    document.getElementsByTagName = function (tag) {
        return elementList(parserCall('getElementsByTagName', String(tag)), String(tag));
    };
    document.getElementsByName = function (name) { return elementList(parserCall('getElementsByName', String(name))); };
    document.getElementsByClassName = function (name) { return elementList(parserCall('getElementsByClassName', String(name))); };
    document.write = function (text) {
        if (text === undefined || text === null || String(text) === '') return;
        parserCall('write', String(text));
    };
    document.createElement = function (tagName) {
        var tag = String(tagName).toLowerCase();
        var element = parserCall('createElement', tag);
        if (!element) return null;
        adopt(element, tag);
        // A script made here runs when it joins the document, async unless the page says.
        if (tag === 'script') privateOf(element).created = privateOf(element).forceAsync = true;
        if (isFunction(element.nativeDomInit)) element.nativeDomInit();
        return element;
    };
    document.createElementNS = function (namespace, tagName) { return document.createElement(tagName); };
    document.createEvent = function (kind) {
        return String(kind).toLowerCase() === 'customevent' ? new CustomEvent('') : new Event('');
    };
    global.document = document;

    /* Script elements: one that a script makes and adds to the document loads its "src", or
     * runs its text at once. The page's own script elements are the loader's: they have run
     * (or been passed over) where the page holds them, and adding one elsewhere runs nothing.
     * Only JavaScript runs: a script element of another type (shader sources, templates,
     * data) keeps its text for the page to read. */
    var javaScriptTypes = ['', 'module', 'application/ecmascript', 'application/javascript', 'application/x-ecmascript',
                           'application/x-javascript', 'text/ecmascript', 'text/javascript', 'text/javascript1.0',
                           'text/javascript1.1', 'text/javascript1.2', 'text/javascript1.3', 'text/javascript1.4',
                           'text/javascript1.5', 'text/jscript', 'text/livescript', 'text/x-ecmascript',
                           'text/x-javascript'];
    function runsAsJavaScript(element) {
        var type = element.getAttribute('type');
        if (type === null || type === undefined) return true;
        return javaScriptTypes.indexOf(String(type).split(';')[0].trim().toLowerCase()) >= 0;
    }
    /* The window's load event waits for the files of script elements added while the page
     * loads, as a browser's does: engines' boot loaders add their files one by one, each
     * from the load event of the one before, and start the game from window's "load". A file
     * counts until its element's load or error event has run, so that a file added by that
     * event keeps the wait going. */
    var scriptsDelayingLoad = 0;
    var afterScriptsLoaded = [];
    function delayLoadForScript() {
        if (document.readyState === 'complete') return function () {};
        scriptsDelayingLoad++;
        var ended = false;
        return function () {
            if (ended) return;
            ended = true;
            if (--scriptsDelayingLoad > 0) return;
            var waiting = afterScriptsLoaded;
            afterScriptsLoaded = [];
            waiting.forEach(function (fn) { fn(); });
        };
    }
    function whenScriptsLoaded(fn) {
        if (scriptsDelayingLoad === 0) fn();
        else afterScriptsLoaded.push(fn);
    }

    /* Decoding the text of a data: URL or a Blob: UTF-8 bytes, a bad sequence giving U+FFFD.
     * The bytes travel as byte strings (a character a byte), which the engine's own string
     * functions decode in one go; only text that is no valid UTF-8 is decoded here byte by
     * byte. */
    function utf8Text(binary) {
        if (!/[^\x00-\x7f]/.test(binary)) return binary;
        try {
            return decodeURIComponent(escape(binary));
        } catch (e) {
            return utf8TextReplacing(binary);
        }
    }
    function utf8TextReplacing(binary) {
        var out = '', chunk = [];
        for (var i = 0; i < binary.length;) {
            var b = binary.charCodeAt(i), c = 0xFFFD;
            var need = b < 0x80 ? 0 : b >= 0xC2 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF5 ? 3 : -1;
            if (need === 0) {
                c = b;
                i++;
            } else if (need < 0) {
                i++;
            } else {
                var value = b & (0x3F >> need), j = 1;
                for (; j <= need && i + j < binary.length && (binary.charCodeAt(i + j) & 0xC0) === 0x80; j++)
                    value = (value << 6) | (binary.charCodeAt(i + j) & 0x3F);
                var min = need === 1 ? 0x80 : need === 2 ? 0x800 : 0x10000;
                if (j > need && value >= min && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) c = value;
                i += j;
            }
            if (c > 0xFFFF) {
                c -= 0x10000;
                chunk.push(0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF));
            } else {
                chunk.push(c);
            }
            if (chunk.length >= 8192) {
                out += String.fromCharCode.apply(null, chunk);
                chunk = [];
            }
        }
        return out + String.fromCharCode.apply(null, chunk);
    }
    function byteString(bytes) {
        var out = '';
        for (var i = 0; i < bytes.length; i += 8192) out += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        return out;
    }
    // The text of a data: URL, read as UTF-8 whatever charset it names: its bytes as the
    // runtime's one reader of data: URLs gives them (Base64 by the web's forgiving rules, or
    // %XX escapes); null for a text that is no data: URL or whose Base64 is none.
    function dataUrlText(url) {
        var bytes = nimbo.readDataUrl(url);
        return bytes ? utf8Text(byteString(new Uint8Array(bytes))) : null;
    }

    /* Fetching a script's source: answers, on a later turn, with a function that runs it (and
     * says whether it ran), or with none when it failed. A data: URL carries its text, a
     * blob: address its Blob's (as registered now: one revoked is missing); any other address
     * is downloaded and run from its local copy. */
    function fetchScript(src, arrived) {
        if (isObjectUrl(src) || /^data:/i.test(src)) {
            var blob = objectUrlBlob(src);
            var text = blob ? utf8Text(byteString(blobBytes(blob))) : isObjectUrl(src) ? null : dataUrlText(src);
            // The name its errors are reported under (a long data: URL cut short).
            var name = src.length > 256 ? src.slice(0, 256) + '...' : src;
            later(function () {
                if (text === null) {
                    downloadFailed(name, 0);
                    arrived(null);
                    return;
                }
                arrived(function () {
                    nativeCall('requireSource', text, name);
                    return true;
                });
            });
            return;
        }
        var status = 200, url = String(src);
        var fail = function (code) {
            downloadFailed(url, code);
            arrived(null);
        };
        nimbo.loadResource(url, {
            onHeader: function (headers, code) { status = code; },
            onSuccess: function (answered) {
                // An error page is no script: nothing runs.
                if (status !== 200) {
                    fail(status);
                    return;
                }
                // The file runs from its local copy, found again by the address it was
                // answered from; a copy that is gone counts as not run.
                arrived(function () { return nativeCall('require', String(answered)) !== false; });
            },
            onError: function (record) { fail(errorCode(record)); },
            onTimeout: function (record) { fail(errorCode(record)); }
        });
    }
    // Runs a fetched script (`run` null: its fetch failed) with its event: load after it ran,
    // its microtasks before that, as after any script; error when it failed or its copy has
    // gone (a script that throws has run, and fires load). `done` follows the event's
    // listeners.
    function executeScript(element, run, done) {
        var finished = false;
        var finish = function () {
            if (finished) return;
            finished = true;
            done();
        };
        var fireOutcome = function (type) {
            try {
                deliver(element, type, undefined, finish);
            } catch (e) {
                finish();
                throw e;
            }
        };
        if (!run) {
            fireOutcome('error');
            return;
        }
        var ran = true;
        runSteps([function () { ran = run(); }, function () { fireOutcome(ran ? 'load' : 'error'); }]);
    }
    /* Scripts added with async false (and so no async attribute) run in the order they were
     * added, each once it and every one before it have arrived: a failed one fires error in
     * its turn and the list goes on. The others (async is true for an added script unless set
     * false) run as they arrive. The next of the list runs after the events of the one
     * before. */
    var orderedScripts = [];
    var orderedRunning = false;
    function runOrderedScripts() {
        if (orderedRunning || !orderedScripts.length || !orderedScripts[0].arrived) return;
        var next = orderedScripts.shift();
        orderedRunning = true;
        next.execute(function () {
            orderedRunning = false;
            runOrderedScripts();
        });
    }
    function scriptRunsInOrder(element) {
        return privateOf(element).forceAsync === false && element.getAttribute('async') === null;
    }
    function scriptSource(element) {
        var src = element.getAttribute('src');
        return src === null || src === undefined ? '' : String(src);
    }
    function loadScriptElement(element) {
        var state = privateOf(element);
        if (state.started || !state.created || !runsAsJavaScript(element)) return;
        var src = scriptSource(element);
        if (src) {
            state.started = true;
            var endDelay = delayLoadForScript();
            var entry = scriptRunsInOrder(element) ? { arrived: false } : null;
            if (entry) orderedScripts.push(entry);
            fetchScript(src, function (run) {
                var execute = function (next) {
                    executeScript(element, run, function () {
                        endDelay();
                        if (next) next();
                    });
                };
                if (!entry) {
                    execute(null);
                    return;
                }
                entry.arrived = true;
                entry.execute = execute;
                runOrderedScripts();
            });
            return;
        }
        // A script's text runs at once, with no event.
        var text = state.text !== undefined ? state.text : element.innerText;
        if (text) {
            state.started = true;
            nativeCall('requireSource', String(text), 'index');
        }
    }
    var scriptProto = protoOf('HTMLScriptElement');
    if (scriptProto) {
        // The page loader's word that one of the page's own scripts did not run: its fetch
        // failed, or it is a module that only a module loader could run.
        scriptProto.onScriptError = function () { deliver(this, 'error'); };
        scriptProto.onAddToDocument = function () {
            privateOf(this).inDocument = true;
            loadScriptElement(this);
        };
        ['innerHTML', 'text', 'textContent'].forEach(function (name) {
            Object.defineProperty(scriptProto, name, {
                get: function () {
                    var state = privateOf(this);
                    return state.text !== undefined ? state.text : this.innerText || '';
                },
                set: function (value) {
                    var state = privateOf(this);
                    state.text = String(value);
                    if (state.inDocument) loadScriptElement(this);
                },
                configurable: true
            });
        });
        Object.defineProperties(scriptProto, {
            src: {
                get: function () { return urlProperty(this, 'src'); },
                set: function (value) {
                    setUrlProperty(this, 'src', value);
                    if (privateOf(this).inDocument) loadScriptElement(this);
                },
                configurable: true
            },
            type: {
                get: function () { return this.getAttribute('type') || ''; },
                set: function (value) { this.setAttribute('type', String(value)); },
                configurable: true
            },
            // An added script is async until the page sets async false; the page's own follow
            // their attribute.
            async: {
                get: function () { return privateOf(this).forceAsync === true || this.getAttribute('async') !== null; },
                set: function (value) {
                    privateOf(this).forceAsync = false;
                    if (value) this.setAttribute('async', '');
                    else this.removeAttribute('async');
                },
                configurable: true
            },
            defer: {
                get: function () { return this.getAttribute('defer') !== null; },
                set: function (value) {
                    if (value) this.setAttribute('defer', '');
                    else this.removeAttribute('defer');
                },
                configurable: true
            }
        });
    }

    /* Anchors: a dispatched click (the event a page makes with createEvent("MouseEvents") and
     * initMouseEvent("click", ...), or one of type "MouseEvents") saves the href under the
     * download name (a blob: address's Blob as a data URL); the anchor's listeners hear it as
     * well. */
    var anchorProto = protoOf('HTMLAnchorElement');
    if (anchorProto) {
        anchorProto.dispatchEvent = function (event) {
            if (event && (event.type === 'click' || event.type === 'MouseEvents')) {
                var href = String(this.href || this.getAttribute('href') || ''), blob = objectUrlBlob(href);
                nativeCall('saveToFile', String(this.download || this.getAttribute('download') || ''),
                           blob ? blobDataUrl(blob) : href);
            }
            return dispatch(this, event);
        };
    }
