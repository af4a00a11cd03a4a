    /* ScriptGlobals.js: the timers, animation frames and the report of unhandled promise
     * rejections of the global object, and the way the runtime's callbacks run as tasks. The
     * page script installs them; the mini-game script installs them itself when it runs
     * without the page script. Included inside each script's function; it uses the script's
     * `global`, `nimbo` and `isFunction`.
     *
     * installScriptGlobals(afterFrame) installs them once (a later call does nothing);
     * afterFrame runs after each frame's animation-frame callbacks. */

    /* Queues fn as a task of its own when the runtime called the running script directly, so
     * that the microtasks it queues (promise reactions, await continuations) run right after
     * it, before the next callback; answers false elsewhere (script is on the stack), where
     * the caller runs fn at once, as a browser does there. */
    function queueTask(fn) { return isFunction(nimbo.runAsTask) && nimbo.runAsTask(fn) === true; }

    function installScriptGlobals(afterFrame) {
        if (isFunction(nimbo.tickPendingReject)) return;

        /* Timers. A text handler runs through an indirect eval, in the global scope. */
        var globalEval = eval;
        var timerCallback = function (handler, args) {
            if (typeof handler === 'string') return function () { globalEval(handler); };
            if (!isFunction(handler)) return function () {};
            if (args.length === 0) return handler;
            return function () { handler.apply(global, args); };
        };
        global.setTimeout = function (handler, delay) {
            var args = Array.prototype.slice.call(arguments, 2);
            return nimbo.addTimer(timerCallback(handler, args), Math.max(0, delay | 0), false);
        };
        global.setInterval = function (handler, delay) {
            var args = Array.prototype.slice.call(arguments, 2);
            return nimbo.addTimer(timerCallback(handler, args), Math.max(0, delay | 0), true);
        };
        global.clearTimeout = global.clearInterval = function (id) {
            if (id) nimbo.removeTimer(id >>> 0);
        };

        /* Animation frames: the callbacks of one frame run from the runtime's one-shot frame
         * callback, which gets the frame time, each as a task of its own. A callback
         * cancelled by an earlier one of the same frame does not run. */
        var frameCallbacks = [];  // {id, callback, cancelled}
        var runningFrame = [];
        var lastFrameId = 0;
        var runFrame = function (time) {
            var list = frameCallbacks;
            if (list.length === 0) return false;
            frameCallbacks = [];
            runningFrame = list;
            if (typeof time !== 'number') time = isFunction(nimbo.performanceNow) ? nimbo.performanceNow() : 0;
            var tasks = list.map(function (entry) {
                return function () { if (!entry.cancelled) entry.callback(time); };
            });
            tasks.push(function () {
                runningFrame = [];
                if (afterFrame) afterFrame();
            });
            if (queueTask(tasks[0])) {
                for (var t = 1; t < tasks.length; t++) queueTask(tasks[t]);
                return true;
            }
            // Called from script: the callbacks run now. One that throws does not cost the
            // others their frame; the first error is thrown again at the end, for the
            // engine's error report.
            var failed = false, error;
            for (var i = 0; i < list.length; i++) {
                if (list[i].cancelled) continue;
                try {
                    list[i].callback(time);
                } catch (e) {
                    if (!failed) error = e;
                    failed = true;
                }
            }
            runningFrame = [];
            if (afterFrame) afterFrame();
            if (failed) throw error;
            return true;
        };
        global.requestAnimationFrame = function (callback) {
            var id = ++lastFrameId;
            if (!isFunction(callback)) return id;
            frameCallbacks.push({ id: id, callback: callback, cancelled: false });
            nimbo.setOnUpdate(runFrame);
            return id;
        };
        global.cancelAnimationFrame = function (id) {
            [frameCallbacks, runningFrame].forEach(function (list) {
                for (var i = 0; i < list.length; i++) if (list[i].id === id) list[i].cancelled = true;
            });
            frameCallbacks = frameCallbacks.filter(function (entry) { return !entry.cancelled; });
        };

        /* Promise is the engine's own: async functions and the page's promises are one kind,
         * their reactions are the engine's microtasks. A promise still rejected without a
         * handler once the microtasks of its task have run is remembered until
         * tickPendingReject, which the runtime calls once a frame, reports it. */
        var pendingRejects = new Map();
        if (isFunction(nimbo.setRejectionTracker)) {
            nimbo.setRejectionTracker(function (promise, reason) { pendingRejects.set(promise, reason); });
        }

        nimbo.tickPendingReject = function () {
            if (pendingRejects.size === 0) return;
            var entries = [];
            pendingRejects.forEach(function (reason, promise) { entries.push([promise, reason]); });
            pendingRejects.clear();
            entries.forEach(function (entry) {
                var reason = entry[1];
                // The engine prints the reason whole: an error with its message and stack.
                if (isFunction(nimbo.uncaughtPromise)) nimbo.uncaughtPromise(entry[0], reason);
                if (isFunction(nimbo.onUncaughtReject)) nimbo.onUncaughtReject(entry[0], reason);
            });
        };
    }
