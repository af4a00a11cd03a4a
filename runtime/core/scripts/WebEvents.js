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
    Event.prototype.preventDefault = function () { if (this.cancelable) this.defaultPrevented = true; };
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

    /* Event targets: per type either one listener or an array of them (functions or objects
     * with handleEvent). The "on" handler (the property, or the element's attribute) has its
     * place among them: where it stood when it was first set, as on the web, found when the
     * list is next looked at (a listener added or an event sent): a handler seen then takes
     * the place at the end of the list, one gone (set to null) leaves it. A dispatch calls a
     * copy of the list, the handler in its place. */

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
    function syncHandlerPlace(target, type) {
        var state = privateOf(target);
        var map = state.listeners || (state.listeners = {});
        var list = map[type];
        var placed = list === handlerPlace || (Array.isArray(list) && list.indexOf(handlerPlace) >= 0);
        var present = hasHandler(target, type);
        if (present && !placed) {
            if (!list) map[type] = handlerPlace;
            else if (Array.isArray(list)) list.push(handlerPlace);
            else map[type] = [list, handlerPlace];
        } else if (!present && placed) {
            removeListener(target, type, handlerPlace);
        }
    }
    function addListener(target, type, listener) {
        if (!isFunction(listener) && !(listener && isFunction(listener.handleEvent))) return;
        type = String(type);
        syncHandlerPlace(target, type);
        var state = privateOf(target);
        var map = state.listeners || (state.listeners = {});
        var list = map[type];
        if (!list) {
            map[type] = listener;
        } else if (Array.isArray(list)) {
            if (list.indexOf(listener) < 0) list.push(listener);
        } else if (list !== listener) {
            map[type] = [list, listener];
        }
    }
    function removeListener(target, type, listener) {
        type = String(type);
        var map = privateOf(target).listeners;
        if (!map || !map[type]) return;
        var list = map[type];
        if (list === listener) {
            delete map[type];
        } else if (Array.isArray(list)) {
            var at = list.indexOf(listener);
            if (at < 0) return;
            list.splice(at, 1);
            if (list.length === 0) delete map[type];
        }
    }
    // The listeners and, with withHandler, the handler's place among them.
    function listenersOf(target, type, withHandler) {
        var map = privateOf(target).listeners;
        var list = map && map[type];
        if (!list) return [];
        list = Array.isArray(list) ? list.slice() : [list];
        return withHandler ? list : list.filter(function (listener) { return listener !== handlerPlace; });
    }
    function callListener(target, listener, event) {
        if (isFunction(listener)) listener.call(target, event);
        else if (listener && isFunction(listener.handleEvent)) listener.handleEvent(event);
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
        listenersOf(node, type, true).forEach(function (listener) {
            if (listener !== handlerPlace) {
                calls.push(function () { callListener(node, listener, event); });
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
    // Makes the calls of an event now; answers how many were made.
    function sendAlong(path, event, skipHandler) {
        var next = eventCalls(path, event, skipHandler), call, called = 0;
        while ((call = next())) {
            call();
            called++;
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
                try {
                    call();
                } finally {
                    var following = next();
                    if (following) queueTask(task(following));
                    else finish();
                }
            };
        };
        if (queueTask(task(first))) return 0;
        first();
        var called = 1;
        for (var call = next(); call; call = next()) {
            call();
            called++;
        }
        if (after) after();
        return called;
    }
    function dispatch(target, event, skipHandler) {
        if (!event) return true;
        sendAlong([target], event, skipHandler);
        return true;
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
        addEventListener: function (type, listener) { addListener(targetOf(this), type, listener); },
        removeEventListener: function (type, listener) { removeListener(targetOf(this), type, listener); },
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
