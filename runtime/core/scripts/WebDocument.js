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
    }

    // Every element handed out gets its style object (and its tag when the query knows it).
    function adopt(element, tagName) {
        if (element && typeof element === 'object') {
            styleOf(element);
            if (tagName && !privateOf(element).tagName) privateOf(element).tagName = String(tagName).toUpperCase();
        }
        return element;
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
        if (isFunction(element.nativeDomInit)) element.nativeDomInit();
        return element;
    };
    document.createElementNS = function (namespace, tagName) { return document.createElement(tagName); };
    document.createEvent = function (kind) {
        return String(kind).toLowerCase() === 'customevent' ? new CustomEvent('') : new Event('');
    };
    global.document = document;

    /* Script elements: joining the document loads "src", or runs the element's text. Only
     * JavaScript runs: a script element of another type (shader sources, templates, data)
     * keeps its text for the page to read. */
    var javaScriptTypes = ['', 'module', 'application/ecmascript', 'application/javascript', 'application/x-ecmascript',
                           'application/x-javascript', 'text/ecmascript', 'text/javascript', 'text/javascript1.0',
                           'text/javascript1.1', 'text/javascript1.2', 'text/javascript1.3', 'text/javascript1.4',
                           'text/javascript1.5', 'text/jscript', 'text/livescript', 'text/x-ecmascript',
                           'text/x-javascript'];
    function runsAsJavaScript(element) {
        var state = privateOf(element);
        var type = state.type !== undefined ? state.type : element.getAttribute('type');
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
    function loadScriptElement(element) {
        var state = privateOf(element);
        if (state.started || !runsAsJavaScript(element)) return;
        var src = state.src !== undefined ? state.src : element.getAttribute('src');
        var text = state.text !== undefined ? state.text : element.innerText;
        if (src) {
            state.started = true;
            var status = 200;
            var endDelay = delayLoadForScript();
            var fail = function (code) {
                downloadFailed(src, code);
                deliver(element, 'error', undefined, endDelay);
            };
            nimbo.loadResource(String(src), {
                onHeader: function (headers, code) { status = code; },
                onSuccess: function (url) {
                    // An error page is no script: nothing runs.
                    if (status !== 200) {
                        fail(status);
                        return;
                    }
                    // The file runs from its local copy, found again by the address it was
                    // answered from; its microtasks run before its load event, as after any
                    // script. A copy that is gone fires error instead; a script that throws
                    // has run, and fires load.
                    var ran = true;
                    runSteps([function () { ran = nativeCall('require', String(url)) !== false; },
                              function () { deliver(element, ran ? 'load' : 'error', undefined, endDelay); }]);
                },
                onError: function (record) { fail(errorCode(record)); },
                onTimeout: function (record) { fail(errorCode(record)); }
            });
        } else if (text) {
            state.started = true;
            nativeCall('requireSource', String(text), 'index');
            fireLater(element, 'load');
        }
    }
    var scriptProto = protoOf('HTMLScriptElement');
    if (scriptProto) {
        scriptProto.onAddToDocument = function () {
            privateOf(this).inDocument = true;
            loadScriptElement(this);
        };
        var scriptProperties = [['src', 'src'], ['innerHTML', 'text'], ['text', 'text'], ['textContent', 'text'],
                                ['type', 'type']];
        scriptProperties.forEach(function (pair) {
            Object.defineProperty(scriptProto, pair[0], {
                get: function () {
                    var state = privateOf(this);
                    if (state[pair[1]] !== undefined) return state[pair[1]];
                    if (pair[1] === 'text') return this.innerText || '';
                    return this.getAttribute(pair[1]) || '';
                },
                set: function (value) {
                    var state = privateOf(this);
                    state[pair[1]] = String(value);
                    if (state.inDocument && pair[1] !== 'type') loadScriptElement(this);
                },
                configurable: true
            });
        });
    }

    /* Anchors: a dispatched click (the event a page makes with createEvent("MouseEvents") and
     * initMouseEvent("click", ...), or one of type "MouseEvents") saves the href under the
     * download name; the anchor's listeners hear it as well. */
    var anchorProto = protoOf('HTMLAnchorElement');
    if (anchorProto) {
        anchorProto.dispatchEvent = function (event) {
            if (event && (event.type === 'click' || event.type === 'MouseEvents')) {
                nativeCall('saveToFile', String(this.download || this.getAttribute('download') || ''),
                           String(this.href || this.getAttribute('href') || ''));
            }
            return dispatch(this, event);
        };
    }
