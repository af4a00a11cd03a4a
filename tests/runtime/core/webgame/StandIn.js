// Stand-ins for the native side the page environment builds on: the functions of the
// native object that the tests record, and a small DOM with the native classes' shape.
(function (global) {
    var native = global.nimbo_native;
    var calls = global.calls = [];
    var stand = global.stand = { now: 0, onUpdate: null, shown: [], reloads: [], uncaught: [], sent: [] };
    native.getWindowInnerWidth = function () { return 320; };
    native.getWindowInnerHeight = function () { return 480; };
    native.getDevicePixelRatio = function () { return 2; };
    native.getUserAgent = function () { return 'Mozilla/5.0 (test) NimboNative'; };
    native.getPlatform = function () { return 'iPhone'; };
    native.getOption = function (key) { return key === 'Entry' ? stand.entry || null : null; };
    native.performanceNow = function () { return stand.now; };
    native.setOnUpdate = function (fn) { stand.onUpdate = fn; };
    native.reload = function (url) { stand.reloads.push(url); };
    native.uncaughtPromise = function (promise, reason) { stand.uncaught.push(reason); };
    native.sendInfoToPlugin = function (text) { stand.sent.push(text); };
    native.log = function (level, text) { calls.push('log ' + level + ' ' + text); };
    native.btoa_atob = function (text, encode) { return (encode ? 'b64:' : 'raw:') + text; };
    native.getSystemInfo = function () { return '{"brand":"Apple","platform":"ios"}'; };
    native.textInput = {
        show: function (kind, id, json) { stand.shown.push({ kind: kind, id: id, info: JSON.parse(json) }); },
        hide: function () { stand.hidden = (stand.hidden || 0) + 1; },
        setBound: function (json) { stand.bounds = (stand.bounds || []).concat(json); }
    };

    // The frame loop: the one-shot frame callback called with the time.
    global.frame = function (time) {
        var fn = stand.onUpdate;
        stand.onUpdate = null;
        return fn ? fn(time) : 'no callback';
    };

    function Node() { this.children = []; this.attributes = []; this.parent = undefined; }
    Node.prototype.appendChild = function (child) {
        if (child.parent) child.parent.removeChild(child);
        this.children.push(child);
        child.parent = this;
        if (typeof child.onAddToDocument === 'function') child.onAddToDocument();
        return child;
    };
    Node.prototype.removeChild = function (child) {
        var list = child.parent ? child.parent.children : [];
        var at = list.indexOf(child);
        if (at >= 0) list.splice(at, 1);
        child.parent = undefined;
        return child;
    };
    Object.defineProperty(Node.prototype, 'parentNode', { get: function () { return this.parent; } });
    Object.defineProperty(Node.prototype, 'innerText', { get: function () { return this.innerTextValue || null; } });
    function HTMLElement() { Node.call(this); }
    HTMLElement.prototype = Object.create(Node.prototype);
    HTMLElement.prototype.getAttribute = function (name) {
        name = String(name).toLowerCase();
        for (var i = 0; i < this.attributes.length; i++) if (this.attributes[i][0] === name) return this.attributes[i][1];
        return null;
    };
    HTMLElement.prototype.setAttribute = function (name, value) {
        name = String(name).toLowerCase();
        for (var i = 0; i < this.attributes.length; i++) if (this.attributes[i][0] === name) { this.attributes[i][1] = String(value); return; }
        this.attributes.push([name, String(value)]);
    };
    HTMLElement.prototype.removeAttribute = function (name) {
        name = String(name).toLowerCase();
        this.attributes = this.attributes.filter(function (pair) { return pair[0] !== name; });
    };
    native.Node = Node;
    native.HTMLElement = HTMLElement;
    var tags = { canvas: 'HTMLCanvasElement', input: 'HTMLInputElement', textarea: 'HTMLTextAreaElement',
                 script: 'HTMLScriptElement', a: 'HTMLAnchorElement', video: 'HTMLVideoElement' };
    Object.keys(tags).forEach(function (tag) {
        var cls = function () { HTMLElement.call(this); };
        cls.prototype = Object.create(HTMLElement.prototype);
        native[tags[tag]] = cls;
    });
    var root = new HTMLElement();
    root.tag = 'html';
    ['head', 'body'].forEach(function (tag) {
        var element = new HTMLElement();
        element.tag = tag;
        root.appendChild(element);
    });
    function walk(node, test, out) {
        node.children.forEach(function (child) {
            if (test(child)) out.push(child);
            walk(child, test, out);
        });
        return out;
    }
    native.DomParser = {
        root: root,
        createElement: function (tag) {
            var cls = tags[tag] ? native[tags[tag]] : HTMLElement;
            var element = new cls();
            element.tag = tag;
            return element;
        },
        getElementsByTagName: function (tag) {
            return walk(root, function (n) { return n.tag === String(tag).toLowerCase(); }, []);
        },
        getElementById: function (id) {
            return walk(root, function (n) { return n.getAttribute('id') === id; }, [])[0];
        },
        write: function (text) { calls.push('write ' + text); }
    };
})(this);
