// A small test harness for the promise conformance suite: describe/specify with beforeEach
// hooks and `done` callbacks, run one test at a time on the page's own timers, plus the
// few pieces of assert and sinon that the suite uses. `suiteSources` maps each module name
// ("2.1.2", "helpers/reasons") to its text; `harness` reports the results.
(function (global) {
    function AssertionError(message) {
        this.name = 'AssertionError';
        this.message = message;
        this.stack = new Error(message).stack;
    }
    AssertionError.prototype = Object.create(Error.prototype);

    var assert = function (value, message) { if (!value) throw new AssertionError(message || 'assertion failed'); };
    assert.ok = assert;
    assert.strictEqual = function (a, b, message) {
        if (a !== b) throw new AssertionError(message || String(a) + ' !== ' + String(b));
    };
    assert.notStrictEqual = function (a, b, message) {
        if (a === b) throw new AssertionError(message || String(a) + ' === ' + String(b));
    };
    assert.equal = function (a, b, message) {
        if (a != b) throw new AssertionError(message || String(a) + ' != ' + String(b));  // jshint ignore:line
    };

    var callCounter = 0;
    function makeSpy(fn) {
        var spy = function () {
            spy.calls.push({ args: Array.prototype.slice.call(arguments), order: ++callCounter });
            if (spy.thrown !== undefined) throw spy.thrown;
            if (spy.hasReturn) return spy.returned;
            return fn ? fn.apply(this, arguments) : undefined;
        };
        spy.calls = [];
        spy.returns = function (value) { spy.hasReturn = true; spy.returned = value; return spy; };
        spy.throws = function (value) { spy.thrown = value; return spy; };
        return spy;
    }
    function matches(matcher, value) {
        return matcher && matcher.sameAs !== undefined ? matcher.sameAs.value === value : matcher === value;
    }
    var sinon = {
        spy: makeSpy,
        stub: function () { return makeSpy(); },
        match: { same: function (value) { return { sameAs: { value: value } }; } },
        assert: {
            calledWith: function (spy) {
                var expected = Array.prototype.slice.call(arguments, 1);
                var ok = spy.calls.some(function (call) {
                    return expected.every(function (m, i) { return matches(m, call.args[i]); });
                });
                if (!ok) throw new AssertionError('spy not called with the expected arguments');
            },
            notCalled: function (spy) {
                if (spy.calls.length) throw new AssertionError('spy called ' + spy.calls.length + ' times');
            },
            callOrder: function () {
                var last = 0;
                for (var i = 0; i < arguments.length; i++) {
                    var calls = arguments[i].calls;
                    if (!calls.length || calls[0].order < last) throw new AssertionError('call order');
                    last = calls[0].order;
                }
            }
        }
    };

    var cache = {};
    function load(name) {
        if (name === 'assert') return assert;
        if (name === 'sinon') return sinon;
        name = name.replace(/^\.\//, '');
        if (cache[name]) return cache[name].exports;
        var source = global.suiteSources[name];
        if (source === undefined) throw new Error('no module ' + name);
        var module = { exports: {} };
        cache[name] = module;
        new Function('require', 'module', 'exports', 'global', source)(load, module, module.exports, global);
        return module.exports;
    }

    var tests = [];
    var suite = { names: [], hooks: [], after: [] };
    global.describe = function (name, body) {
        var outer = suite;
        suite = { names: outer.names.concat(String(name)), hooks: outer.hooks.slice(), after: outer.after.slice() };
        body();
        suite = outer;
    };
    global.specify = global.it = function (name, fn) {
        tests.push({ name: suite.names.concat(String(name)).join(' '), fn: fn, hooks: suite.hooks.slice(), after: suite.after.slice() });
    };
    global.beforeEach = function (fn) { suite.hooks.push(fn); };
    global.afterEach = function (fn) { suite.after.push(fn); };

    global.adapter = {
        resolved: function (value) { return new Promise(function (resolve) { resolve(value); }); },
        rejected: function (reason) { return new Promise(function (resolve, reject) { reject(reason); }); },
        deferred: function () {
            var d = {};
            d.promise = new Promise(function (resolve, reject) { d.resolve = resolve; d.reject = reject; });
            return d;
        }
    };

    var harness = global.harness = { passed: 0, failures: [], finished: false, count: 0 };
    var TIMEOUT_MS = 200;

    function runTest(index) {
        if (index >= tests.length) {
            harness.finished = true;
            return;
        }
        var test = tests[index];
        var over = false, timer = 0;
        function finish(error) {
            if (over) {
                harness.failures.push(test.name + ': done() called again' + (error ? ' with ' + error : ''));
                return;
            }
            over = true;
            clearTimeout(timer);
            try {
                test.after.forEach(function (hook) { hook(); });
            } catch (e) {
                error = error || e;
            }
            if (error) harness.failures.push(test.name + ': ' + (error && error.message || error));
            else harness.passed++;
            setTimeout(function () { runTest(index + 1); }, 0);
        }
        try {
            test.hooks.forEach(function (hook) { hook(); });
            if (test.fn.length === 0) {
                test.fn();
                finish();
            } else {
                timer = setTimeout(function () { finish(new Error('timeout of ' + TIMEOUT_MS + 'ms')); }, TIMEOUT_MS);
                test.fn(function (error) { finish(error); });
            }
        } catch (e) {
            finish(e);
        }
    }
    harness.start = function (names) {
        names.forEach(function (name) { load('./' + name); });
        harness.count = tests.length;
        runTest(0);
    };
})(this);
