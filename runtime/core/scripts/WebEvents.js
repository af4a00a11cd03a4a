    /* WebEvents.js: the page's events (Event, CustomEvent, TouchEvent), its event targets
     * (listener lists, the "on" handlers and the attributes that hold them) and the ways an
     * event travels: sent now along a path, or delivered by the runtime with each call a task
     * of its own. Included inside the page script's function after its first helpers; it uses
     * the script's `global`, `console`, `privateOf`, `isFunction` and `queueTask`
     * (ScriptGlobals.js). */
    /* Events */

    function Event(type, init) {
        this.type = String(type);
        this.bubbles = !!(init && init.bubbles);
        this.cancelable = !!(init && init.cancelable);
        this.cancelBubble = false;
        this.target = null;
        this.timeStamp = Date.now();
    }
    Event.prototype.initEvent = function (type, bubbles, cancelable) {
        this.type = String(type);
        this.bubbles = !!bubbles;
        this.cancelable = !!cancelable;
    };
    // A cancelable event remembers that its default was refused; stopping it ends its way
    // through the page after the current target (immediately: before the next listener).
    // A passive listener's refusal does nothing, as on the web.
    Event.prototype.preventDefault = function () {
        if (this.cancelable && !privateOf(this).passive) this.defaultPrevented = true;
    };
    Event.prototype.stopPropagation = function () { this.cancelBubble = true; };
    Event.prototype.stopImmediatePropagation = function () {
        this.cancelBubble = true;
        privateOf(this).stopNow = true;
    };
    Event.prototype.defaultPrevented = false;
    // (type, canBubble, cancelable, view, detail, screenX, screenY, clientX, clientY, ctrlKey,
    // altKey, shiftKey, metaKey, button, relatedTarget)
    Event.prototype.initMouseEvent = function (type, bubbles, cancelable, view, detail, screenX, screenY,
                                               clientX, clientY, ctrlKey, altKey, shiftKey, metaKey, button,
                                               relatedTarget) {
        this.initEvent(type, bubbles, cancelable);
        this.view = view === undefined ? null : view;
        this.detail = detail | 0;
        this.screenX = +screenX || 0;
        this.screenY = +screenY || 0;
        this.clientX = this.pageX = +clientX || 0;
        this.clientY = this.pageY = +clientY || 0;
        this.ctrlKey = !!ctrlKey;
        this.altKey = !!altKey;
        this.shiftKey = !!shiftKey;
        this.metaKey = !!metaKey;
        this.button = button | 0;
        this.relatedTarget = relatedTarget === undefined ? null : relatedTarget;
    };

    function CustomEvent(type, init) {
        Event.call(this, type, init);
        this.detail = init && init.detail !== undefined ? init.detail : null;
    }
    CustomEvent.prototype = Object.create(Event.prototype);
    CustomEvent.prototype.constructor = CustomEvent;
    CustomEvent.prototype.initCustomEvent = function (type, bubbles, cancelable, detail) {
        this.initEvent(type, bubbles, cancelable);
        this.detail = detail;
    };

    // The class of the touch events the page gets: lists of touch records.
    function TouchEvent(type, init) {
        Event.call(this, type, init);
        this.touches = init && init.touches || [];
        this.targetTouches = init && init.targetTouches || [];
        this.changedTouches = init && init.changedTouches || [];
        this.altKey = this.ctrlKey = this.metaKey = this.shiftKey = false;
    }
    TouchEvent.prototype = Object.create(Event.prototype);
    TouchEvent.prototype.constructor = TouchEvent;

    function makeEvent(type, fields) {
        var event = new Event(type);
        for (var key in fields) event[key] = fields[key];
        return event;
    }

    /* Event targets: per type a list of registrations, each a listener (a function or an
     * object with handleEvent) with its options as the web reads them: capture (with the
     * listener, what tells two registrations apart), once (it leaves the list before its
     * first call) and passive (its preventDefault does nothing). The "on" handler (the
     * property, or the element's attribute) has its place among them: where it stood when it
     * was first set, as on the web, found when the list is next looked at (a listener added
     * or an event sent): a handler seen then takes the place at the end of the list, one gone
     * (set to null) leaves it. A dispatch calls a copy of the list, the handler in its place,
     * and skips a registration removed meanwhile. */

    var handlerPlace = { handlerPlace: true };
    function hasHandler(target, type) {
        if (isFunction(target['on' + type])) return true;
        if (!isFunction(target.getAttribute)) return false;
        try {
            var text = target.getAttribute('on' + type);
            return typeof text === 'string' && text !== '';
        } catch (e) {
            return false;
        }
    }
    function listenerMap(target) {
        var state = privateOf(target);
        return state.listeners || (state.listeners = {});
    }
    function dropEntry(map, type, entry) {
        var list = map[type], at = list ? list.indexOf(entry) : -1;
        if (at < 0) return;
        list.splice(at, 1);
        if (entry !== handlerPlace) entry.removed = true;
        if (list.length === 0) delete map[type];
    }
    function syncHandlerPlace(target, type) {
        var map = listenerMap(target);
        var placed = !!map[type] && map[type].indexOf(handlerPlace) >= 0;
        var present = hasHandler(target, type);
        if (present && !placed) (map[type] || (map[type] = [])).push(handlerPlace);
        else if (!present && placed) dropEntry(map, type, handlerPlace);
    }
    // The capture flag of addEventListener's and removeEventListener's third argument: the
    // value itself, or an options object's capture.
    function captureOf(options) {
        return typeof options === 'object' && options !== null ? !!options.capture : !!options;
    }
    function entryOf(list, listener, capture) {
        for (var i = 0; list && i < list.length; i++) {
            if (list[i] !== handlerPlace && list[i].listener === listener && list[i].capture === capture) return list[i];
        }
        return null;
    }
    function addListener(target, type, listener, options) {
        if (!isFunction(listener) && !(listener && isFunction(listener.handleEvent))) return;
        type = String(type);
        var capture = captureOf(options), given = typeof options === 'object' && options !== null;
        var once = given && !!options.once, passive = given && !!options.passive;
        syncHandlerPlace(target, type);
        var map = listenerMap(target);
        if (entryOf(map[type], listener, capture)) return;
        (map[type] || (map[type] = [])).push({
            listener: listener, capture: capture, once: once, passive: passive, removed: false
        });
    }
    function removeListener(target, type, listener, options) {
        type = String(type);
        var map = listenerMap(target), entry = entryOf(map[type], listener, captureOf(options));
        if (entry) dropEntry(map, type, entry);
    }
    // A registration's call at `node`: none once it was removed (by a listener before it, or
    // by a call it led to); a once registration leaves the list first, so the call it makes
    // cannot reach it again. Answers whether a call was made.
    function callEntry(node, type, entry, event) {
        if (entry.removed) return false;
        if (entry.once) dropEntry(listenerMap(node), type, entry);
        var state = privateOf(event), passive = state.passive;
        state.passive = entry.passive;
        try {
            var listener = entry.listener;
            if (isFunction(listener)) listener.call(node, event);
            else if (listener && isFunction(listener.handleEvent)) listener.handleEvent(event);
        } finally {
            state.passive = passive;
        }
        return true;
    }
    // The handler of an element's "on..." attribute, compiled as a function of `event`.
    function attributeHandler(target, name) {
        if (!isFunction(target.getAttribute)) return null;
        var text;
        try { text = target.getAttribute(name); } catch (e) { return null; }
        if (typeof text !== 'string' || text === '') return null;
        try {
            /* jshint evil: true */
            return new Function('event', text);
        } catch (e) {
            console.error(e);
            return null;
        }
    }
    // The calls an event makes at one object it reaches: the listeners registered when it
    // arrives there, with the "on" handler in its place (unless skipped).
    function callsAt(node, event, skipHandler) {
        var type = event.type, calls = [];
        syncHandlerPlace(node, type);
        (listenerMap(node)[type] || []).slice().forEach(function (entry) {
            if (entry !== handlerPlace) {
                calls.push(function () { return callEntry(node, type, entry, event); });
                return;
            }
            if (skipHandler) return;
            var handler = node['on' + type];
            if (!isFunction(handler)) handler = attributeHandler(node, 'on' + type);
            if (isFunction(handler)) calls.push(function () { handler.call(node, event); });
        });
        return calls;
    }
    // An "error" event that went its whole way without a handler or listener to hear it (and
    // so was not prevented) is told on the console, once however far it bubbled; one marked
    // quiet (the errors that follow from another the page was told of) is not.
    function reportUnheard(event) {
        if (event.type !== 'error' || event.defaultPrevented || privateOf(event).quiet) return;
        console.log('unhandled error event');
    }
    // The calls of an event sent along `path` (its target first), one at a time: each call
    // of next() answers the next one to make, or null once a listener stopped the event or
    // the path has ended.
    function eventCalls(path, event, skipHandler) {
        var node = 0, calls = [], at = 0, heard = false, ended = false;
        event.target = path[0];
        return function next() {
            if (ended || privateOf(event).stopNow) return null;
            while (at >= calls.length) {
                if (node >= path.length || event.cancelBubble) {
                    ended = true;
                    if (!heard) reportUnheard(event);
                    return null;
                }
                var skip = skipHandler && node === 0;
                event.currentTarget = path[node];
                calls = callsAt(path[node], event, skip);
                // A handler the caller ran itself heard it too.
                if (skip && isFunction(path[node]['on' + event.type])) heard = true;
                at = 0;
                node++;
            }
            heard = true;
            return calls[at++];
        };
    }
    // Makes one call of an event; answers whether a call was made. A listener that throws
    // does not end the event's way, as on the web: its exception is reported as the page's
    // uncaught error (the console and the log, window.onerror and the window's "error"
    // event) and the event goes on to the next listener.
    function makeCall(call) {
        try {
            return call() !== false;
        } catch (e) {
            if (isFunction(nimbo.reportError)) nimbo.reportError(e);
            else console.error(e);
            return true;
        }
    }
    // Makes the calls of an event now; answers how many were made (a registration removed
    // before its turn makes none).
    function sendAlong(path, event, skipHandler) {
        var next = eventCalls(path, event, skipHandler), call, called = 0;
        while ((call = next())) {
            if (makeCall(call)) called++;
        }
        return called;
    }
    // An event that the runtime delivers (a touch, a load, a request's progress): when the
    // runtime called the running script directly, each handler and listener runs as a task
    // of its own, so the page's microtasks run after each one, as in a browser; elsewhere
    // they all run now. Answers how many calls were made now. `after`, when given, runs once
    // the last call has run (as a task of its own after the last listener's task).
    function deliverAlong(path, event, skipHandler, after) {
        var next = eventCalls(path, event, skipHandler);
        var first = next();
        var finish = function () { if (after && !queueTask(after)) after(); };
        if (!first) {
            finish();
            return 0;
        }
        var task = function (call) {
            return function () {
                makeCall(call);
                var following = next();
                if (following) queueTask(task(following));
                else finish();
            };
        };
        if (queueTask(task(first))) return 0;
        var called = makeCall(first) ? 1 : 0;
        for (var call = next(); call; call = next()) {
            if (makeCall(call)) called++;
        }
        if (after) after();
        return called;
    }
    // Sends the event now; answers false when a listener refused its default, as
    // dispatchEvent does on the web.
    function dispatch(target, event, skipHandler) {
        if (!event) return true;
        sendAlong([target], event, skipHandler);
        return !event.defaultPrevented;
    }
    function fire(target, type, fields) { return dispatch(target, makeEvent(type, fields)); }
    function deliver(target, type, fields, after) {
        return deliverAlong([target], makeEvent(type, fields), false, after);
    }
    // Steps that the runtime's call makes in order (a state change with its event, then the
    // next): each a task of its own when the runtime called the running script directly, so
    // that a step's listeners, and their microtasks, run before the next step.
    function runSteps(steps) {
        steps.forEach(function (step) { if (!queueTask(step)) step(); });
    }
    function later(fn) { global.setTimeout(fn, 0); }
    function fireLater(target, type, fields) { later(function () { deliver(target, type, fields); }); }

    // Called without a receiver (a bare addEventListener in page code), they act on window.
    function targetOf(self) { return self === undefined || self === null ? global : self; }
    var eventTargetMethods = {
        addEventListener: function (type, listener, options) { addListener(targetOf(this), type, listener, options); },
        removeEventListener: function (type, listener, options) {
            removeListener(targetOf(this), type, listener, options);
        },
        dispatchEvent: function (event) { return dispatch(targetOf(this), event); },
        // The same dispatch on a later turn.
        dispatchEventLater: function (event) {
            var self = targetOf(this);
            if (event) later(function () { deliverAlong([self], event, false); });
            return true;
        }
    };
    /* EventTarget: the interface of every event target, constructible as on the web (pages
     * derive their own classes from it). The page's nodes and its document are EventTargets. */
    function EventTarget() {
        if (!(this instanceof EventTarget))
            throw new TypeError("Failed to construct 'EventTarget': Please use the 'new' operator");
    }
    for (var targetMethod in eventTargetMethods) {
        Object.defineProperty(EventTarget.prototype, targetMethod, {
            value: eventTargetMethods[targetMethod], writable: true, configurable: true, enumerable: false
        });
    }
    function makeEventTarget(object) {
        for (var name in eventTargetMethods) {
            Object.defineProperty(object, name, {
                value: eventTargetMethods[name], writable: true, configurable: true, enumerable: false
            });
        }
        return object;
    }
