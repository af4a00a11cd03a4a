    /* WebTouch.js: the runtime's touch reports as the page's touch events, sent to the element
     * each touch went down on. Included inside the page script's function after the document
     * section. */
    /* A touch belongs to the element under the point where it went down: the canvas shown
     * on the screen when the point lies in its rectangle, else the last canvas of the page
     * whose rectangle holds it, else the page's body. Its events go to that element, then up
     * through its parents, then to the document and the window, as in a browser; the shown
     * canvas counts as a child of the body even while the game keeps it out of the page. */
    function rectContains(rect, x, y) {
        return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
    }
    function elementAt(x, y) {
        if (screenCanvas && rectContains(canvasRect(screenCanvas), x, y)) return screenCanvas;
        var canvases = parserCall('getElementsByTagName', 'canvas') || [];
        for (var i = canvases.length - 1; i >= 0; i--)
            if (rectContains(canvasRect(adopt(canvases[i], 'canvas')), x, y)) return canvases[i];
        return document.body || document.documentElement;
    }
    document.elementFromPoint = function (x, y) { return elementAt(+x, +y); };
    function eventPath(target) {
        var path = [];
        for (var node = target; node && typeof node === 'object' && node !== global && path.indexOf(node) < 0;
             node = node.parentNode) {
            path.push(node);
        }
        if (target === screenCanvas && path.length === 1) {
            var body = document.body;
            if (body && body !== target) path = path.concat(eventPath(body).slice(0, -2));
        }
        path.push(document, global);
        return path;
    }

    var touchTargets = {};  // identifier -> the element the touch went down on
    function touchRecord(id, x, y) {
        return {
            identifier: id, target: touchTargets[id] || null, screenX: x, screenY: y, clientX: x, clientY: y,
            pageX: x, pageY: y, radiusX: 2, radiusY: 2, rotationAngle: 0, force: 1
        };
    }
    var touchTracker = new TouchTracker(touchRecord);
    // identifier -> the events of its start and end, whose listeners may refuse their
    // default: a touch the page refused (as games do to keep the page still) makes no
    // click, as on the web.
    var touchEvents = {};
    function touchRefused(id) {
        return (touchEvents[id] || []).some(function (event) { return event.defaultPrevented; });
    }
    nimbo.onTouch = function (type, ids, xs, ys) {
        ids = ids || [];
        xs = xs || [];
        ys = ys || [];
        var x = xs.length ? xs[0] : 0, y = ys.length ? ys[0] : 0;
        if (type === TOUCH_TAP) {
            var refused = ids.some(touchRefused);
            ids.forEach(function (id) { delete touchEvents[id]; });
            if (refused) return 0;
            var clicked = makeEvent('click', { x: x, clientX: x, pageX: x, y: y, clientY: y, pageY: y });
            clicked.bubbles = clicked.cancelable = true;
            return deliverAlong(eventPath(elementAt(x, y)), clicked, false);
        }
        if (!TOUCH_TYPE_NAMES[type]) return 0;
        var name = 'touch' + TOUCH_TYPE_NAMES[type].toLowerCase();
        var i;
        if (type === TOUCH_START) {
            for (i = 0; i < ids.length; i++) {
                touchTargets[ids[i]] = elementAt(xs[i], ys[i]);
                touchEvents[ids[i]] = [];
            }
        }
        var changed = touchTracker.update(type, ids, xs, ys);
        var down = touchTracker.touches();
        // One event per element the changed touches belong to.
        var targets = [];
        changed.forEach(function (t) { if (t.target && targets.indexOf(t.target) < 0) targets.push(t.target); });
        var called = 0;
        targets.forEach(function (target) {
            function ofTarget(t) { return t.target === target; }
            var event = new TouchEvent(name, {
                bubbles: true, cancelable: type !== 3,
                changedTouches: changed.filter(ofTarget), touches: down, targetTouches: down.filter(ofTarget)
            });
            event.pageX = x;
            event.pageY = y;
            if (type !== TOUCH_MOVE) {
                changed.forEach(function (t) {
                    if (ofTarget(t)) (touchEvents[t.identifier] || (touchEvents[t.identifier] = [])).push(event);
                });
            }
            called += deliverAlong(eventPath(target), event, false);
        });
        if (type !== TOUCH_START && type !== TOUCH_MOVE) {
            for (i = 0; i < ids.length; i++) delete touchTargets[ids[i]];
        }
        return called;
    };
