    /* ScriptGlobals.js: the timers, animation frames and Promise of the global object. The
     * page script installs them; the mini-game script installs them itself when it runs
     * without the page script. Included inside each script's function; it uses the script's
     * `global`, `nimbo` and `isFunction`.
     *
     * installScriptGlobals(afterFrame) installs them once (a later call does nothing);
     * afterFrame runs after each frame's animation-frame callbacks. */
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

        /* Animation frames: the callbacks of one frame run together from the runtime's
         * one-shot frame callback, which gets the frame time. */
        var frameCallbacks = [];  // {id, callback}
        var lastFrameId = 0;
        var runFrame = function (time) {
            var list = frameCallbacks;
            if (list.length === 0) return false;
            frameCallbacks = [];
            if (typeof time !== 'number') time = isFunction(nimbo.performanceNow) ? nimbo.performanceNow() : 0;
            // A callback that throws does not cost the others their frame; the first error is
            // thrown again at the end, for the engine's error report.
            var failed = false, error;
            for (var i = 0; i < list.length; i++) {
                try {
                    list[i].callback(time);
                } catch (e) {
                    if (!failed) error = e;
                    failed = true;
                }
            }
            if (afterFrame) afterFrame();
            if (failed) throw error;
            return true;
        };
        global.requestAnimationFrame = function (callback) {
            var id = ++lastFrameId;
            if (!isFunction(callback)) return id;
            frameCallbacks.push({ id: id, callback: callback });
            nimbo.setOnUpdate(runFrame);
            return id;
        };
        global.cancelAnimationFrame = function (id) {
            for (var i = 0; i < frameCallbacks.length; i++) {
                if (frameCallbacks[i].id === id) {
                    frameCallbacks.splice(i, 1);
                    return;
                }
            }
        };

        /* Promise (engine "jsc"): reactions are microtasks. They queue here and run together
         * when the current script task (a timer, an animation frame, an event, a load) returns
         * to the runtime, before the next task: the engine's own promise jobs run at that
         * moment, and one of them starts the drain. A promise rejected without a handler is
         * remembered until tickPendingReject, which the runtime calls once a frame, reports
         * it; attaching a handler first forgets it. */
        var pendingRejects = new Map();
        // A promise's state is a hidden property of its own. A weak map would hold a chain
        // of promises (each state refers to the next promise) as a chain of weak entries,
        // which the collector walks one link per pass: time that grows with the square of
        // the chain's length.
        var stateKey = typeof Symbol === 'function' ? Symbol('promise state') : '__promiseState';
        var otherStates = new WeakMap();  // objects that take no property
        var promiseState = function (promise) {
            var state = promise[stateKey];
            if (state && Object.prototype.hasOwnProperty.call(promise, stateKey)) return state;
            state = otherStates.get(promise);
            if (state) return state;
            state = {};
            if (Object.isExtensible(promise)) Object.defineProperty(promise, stateKey, { value: state });
            else otherStates.set(promise, state);
            return state;
        };

        if (nimbo.jsengine === 'jsc') {
            var PENDING = 0, FULFILLED = 1, REJECTED = 2;
            // The queue is read from `queueHead` on, so a drain takes time in proportion to
            // the reactions it runs, however many of them queue more while it runs.
            var reactionQueue = [];
            var queueHead = 0;
            var drainScheduled = false;
            var EnginePromise = global.Promise;
            var engineThen = isFunction(EnginePromise) ? EnginePromise.prototype.then : null;
            var engineResolved = engineThen ? EnginePromise.resolve() : null;

            // Reactions queued while the drain runs join it.
            var drainReactions = function () {
                try {
                    while (queueHead < reactionQueue.length) {
                        var reaction = reactionQueue[queueHead];
                        reactionQueue[queueHead++] = undefined;
                        runReaction(reaction);
                    }
                } finally {
                    drainScheduled = false;
                    reactionQueue = reactionQueue.slice(queueHead);
                    queueHead = 0;
                    // A job failed beyond its own handling: the rest still run.
                    if (reactionQueue.length) scheduleDrain();
                }
            };
            var scheduleDrain = function () {
                if (drainScheduled) return;
                drainScheduled = true;
                if (engineResolved) engineThen.call(engineResolved, drainReactions);
                else global.setTimeout(drainReactions, 0);
            };
            var enqueue = function (reaction) {
                reactionQueue.push(reaction);
                scheduleDrain();
            };

            var settle = function (promise, state, value) {
                var p = promiseState(promise);
                if (p.state !== PENDING) return;
                p.state = state;
                p.value = value;
                var reactions = p.reactions;
                p.reactions = null;
                if (state === REJECTED && reactions.length === 0) pendingRejects.set(promise, value);
                for (var i = 0; i < reactions.length; i++) scheduleReaction(promise, reactions[i]);
            };
            var resolvePromise = function (promise, x) {
                if (x === promise) {
                    settle(promise, REJECTED, new TypeError('A promise cannot be resolved with itself'));
                    return;
                }
                if (x !== null && (typeof x === 'object' || typeof x === 'function')) {
                    var then;
                    try {
                        then = x.then;
                    } catch (e) {
                        settle(promise, REJECTED, e);
                        return;
                    }
                    if (isFunction(then)) {
                        var called = false;
                        try {
                            then.call(x, function (y) {
                                if (called) return;
                                called = true;
                                resolvePromise(promise, y);
                            }, function (r) {
                                if (called) return;
                                called = true;
                                settle(promise, REJECTED, r);
                            });
                        } catch (e) {
                            if (!called) {
                                called = true;
                                settle(promise, REJECTED, e);
                            }
                        }
                        return;
                    }
                }
                settle(promise, FULFILLED, x);
            };
            // A reaction is queued as it is: {source, onFulfilled, onRejected, promise}.
            var runReaction = function (reaction) {
                var p = promiseState(reaction.source);
                var handler = p.state === FULFILLED ? reaction.onFulfilled : reaction.onRejected;
                if (!isFunction(handler)) {
                    if (p.state === FULFILLED) resolvePromise(reaction.promise, p.value);
                    else settle(reaction.promise, REJECTED, p.value);
                    return;
                }
                var result;
                try {
                    result = handler.call(undefined, p.value);
                } catch (e) {
                    settle(reaction.promise, REJECTED, e);
                    return;
                }
                resolvePromise(reaction.promise, result);
            };
            var scheduleReaction = function (promise, reaction) {
                reaction.source = promise;
                enqueue(reaction);
            };

            var NimboPromise = function Promise(executor) {
                if (!(this instanceof NimboPromise)) throw new TypeError('Promise must be called with new');
                if (!isFunction(executor)) throw new TypeError('Promise resolver is not a function');
                var p = promiseState(this);
                p.state = PENDING;
                p.reactions = [];
                var self = this, done = false;
                try {
                    executor(function (value) {
                        if (done) return;
                        done = true;
                        resolvePromise(self, value);
                    }, function (reason) {
                        if (done) return;
                        done = true;
                        settle(self, REJECTED, reason);
                    });
                } catch (e) {
                    if (!done) {
                        done = true;
                        settle(self, REJECTED, e);
                    }
                }
            };
            // A pending promise of the page's own (no executor to run).
            var pendingPromise = function () {
                var promise = Object.create(NimboPromise.prototype);
                var p = promiseState(promise);
                p.state = PENDING;
                p.reactions = [];
                return promise;
            };
            NimboPromise.prototype.then = function (onFulfilled, onRejected) {
                var p = promiseState(this);
                var next = pendingPromise();
                var reaction = { onFulfilled: onFulfilled, onRejected: onRejected, promise: next };
                if (p.state === PENDING) {
                    p.reactions.push(reaction);
                } else {
                    if (p.state === REJECTED) pendingRejects.delete(this);
                    scheduleReaction(this, reaction);
                }
                return next;
            };
            NimboPromise.prototype['catch'] = function (onRejected) { return this.then(undefined, onRejected); };
            NimboPromise.prototype['finally'] = function (onFinally) {
                if (!isFunction(onFinally)) return this.then(onFinally, onFinally);
                return this.then(function (value) {
                    return NimboPromise.resolve(onFinally()).then(function () { return value; });
                }, function (reason) {
                    return NimboPromise.resolve(onFinally()).then(function () { throw reason; });
                });
            };
            NimboPromise.resolve = function (value) {
                if (value instanceof NimboPromise) return value;
                return new NimboPromise(function (resolve) { resolve(value); });
            };
            NimboPromise.reject = function (reason) {
                return new NimboPromise(function (resolve, reject) { reject(reason); });
            };
            NimboPromise.all = function (iterable) {
                return new NimboPromise(function (resolve, reject) {
                    var items = Array.from(iterable), results = new Array(items.length), left = items.length;
                    if (left === 0) resolve(results);
                    items.forEach(function (item, i) {
                        NimboPromise.resolve(item).then(function (value) {
                            results[i] = value;
                            if (--left === 0) resolve(results);
                        }, reject);
                    });
                });
            };
            NimboPromise.allSettled = function (iterable) {
                return NimboPromise.all(Array.from(iterable).map(function (item) {
                    return NimboPromise.resolve(item).then(function (value) {
                        return { status: 'fulfilled', value: value };
                    }, function (reason) {
                        return { status: 'rejected', reason: reason };
                    });
                }));
            };
            NimboPromise.race = function (iterable) {
                return new NimboPromise(function (resolve, reject) {
                    Array.from(iterable).forEach(function (item) { NimboPromise.resolve(item).then(resolve, reject); });
                });
            };
            Object.defineProperty(NimboPromise.prototype, Symbol.toStringTag, { value: 'Promise' });
            global.Promise = NimboPromise;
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
