/* WebGame.js: the page environment of a web game. It makes the global object the page's
 * `window`, gives it event listeners, and fills in the methods of `nimbo_native` that the
 * runtime calls: the page-loaded call, size changes, pause and resume, and the host bridge. */
(function (global) {
    'use strict';
    var nimbo = global.nimbo_native;
    global.window = global;

    var listeners = {};
    global.addEventListener = function (type, listener) {
        if (typeof listener !== 'function') return;
        var list = listeners[type] || (listeners[type] = []);
        if (list.indexOf(listener) < 0) list.push(listener);
    };
    global.removeEventListener = function (type, listener) {
        var list = listeners[type];
        if (!list) return;
        var at = list.indexOf(listener);
        if (at >= 0) list.splice(at, 1);
    };
    global.dispatchEvent = function (event) {
        var list = (listeners[event.type] || []).slice();
        event.target = event.currentTarget = global;
        var handler = global['on' + event.type];
        if (typeof handler === 'function') handler.call(global, event);
        for (var i = 0; i < list.length; i++) list[i].call(global, event);
        return true;
    };
    function fire(type, fields) {
        var event = { type: type };
        for (var key in fields) event[key] = fields[key];
        global.dispatchEvent(event);
    }

    if (!nimbo) return;
    if (typeof nimbo.getWindowInnerWidth === 'function') global.innerWidth = nimbo.getWindowInnerWidth();
    if (typeof nimbo.getWindowInnerHeight === 'function') global.innerHeight = nimbo.getWindowInnerHeight();
    if (typeof nimbo.getDevicePixelRatio === 'function') global.devicePixelRatio = nimbo.getDevicePixelRatio();

    nimbo.onHtmlLoaded = function () {
        console.log('onHtmlLoaded');
        fire('DOMContentLoaded');
        fire('load');
    };
    nimbo.onResize = function (width, height) {
        global.innerWidth = width;
        global.innerHeight = height;
        fire('resize');
    };
    nimbo.onPause = function () { fire('blur'); };
    nimbo.onResume = function () { fire('focus'); };

    global.ExternalInterface = {
        call: function (name, value) {
            if (typeof nimbo.sendInfoToPlugin === 'function')
                nimbo.sendInfoToPlugin(JSON.stringify({ functionName: name, value: value }));
        }
    };
})(this);
