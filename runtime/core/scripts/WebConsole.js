    /* WebConsole.js: the console of the page over the runtime's log, and `encodeArgs`, the
     * console hook's encoding of its arguments. Included inside the page script's function
     * after the timers (ScriptGlobals.js). */
    function joinArgs(args) {
        var parts = [];
        for (var i = 0; i < args.length; i++) {
            var a = args[i];
            if (typeof a === 'string') parts.push(a);
            else if (a instanceof Error) parts.push(a.stack ? a + '\n' + a.stack : String(a));
            else if (a !== null && typeof a === 'object') {
                try { parts.push(JSON.stringify(a)); } catch (e) { parts.push(String(a)); }
            } else parts.push(String(a));
        }
        return parts.join(' ');
    }
    if (!nimbo.nativeConsole && !nimbo.jsinspector) {
        [['debug', 0], ['info', 1], ['log', 1], ['warn', 2], ['error', 3]].forEach(function (entry) {
            var original = console[entry[0]];
            console[entry[0]] = function () {
                if (isFunction(original)) original.apply(console, arguments);
                nativeLog(entry[1], joinArgs(arguments));
            };
        });
        console.assert = function (condition) {
            if (condition) return;
            var rest = Array.prototype.slice.call(arguments, 1);
            nativeLog(3, joinArgs(['Assertion failed:'].concat(rest)));
        };
    }
    ['debug', 'info', 'log', 'warn', 'error'].forEach(function (name) {
        if (!isFunction(console[name])) console[name] = function () {};
    });

    /* encodeArgs: the console hook's arguments as {a: [...], o: [...]}; objects go by
     * reference into `o`, at most 100 of them. */
    var typedArrayKinds = [
        ['Int8Array', 31], ['Uint8Array', 32], ['Uint8ClampedArray', 33], ['Int16Array', 34],
        ['Uint16Array', 35], ['Int32Array', 36], ['Uint32Array', 37], ['Float32Array', 38], ['Float64Array', 39]
    ];
    function objectKind(value) {
        if (value instanceof String) return { k: 3, v: String(value) };
        if (value instanceof Number) return { k: 2, v: Number(value) };
        if (value instanceof Boolean) return { k: 1, v: value.valueOf() };
        if (value instanceof Error) return { k: 20, name: value.name, message: value.message, stack: value.stack };
        if (value instanceof Date) return { k: 4, v: value.getTime() };
        if (value instanceof RegExp) return { k: 5, v: String(value) };
        if (Array.isArray(value)) return { k: 10, length: value.length };
        if (value instanceof ArrayBuffer) return { k: 30, length: value.byteLength };
        for (var i = 0; i < typedArrayKinds.length; i++) {
            var ctor = global[typedArrayKinds[i][0]];
            if (ctor && value instanceof ctor) return { k: typedArrayKinds[i][1], length: value.length };
        }
        if (value instanceof DataView) return { k: 40, length: value.byteLength };
        if (value instanceof Set) return { k: 11, size: value.size };
        if (value instanceof Map) return { k: 12, size: value.size };
        if (value instanceof WeakSet) return { k: 13 };
        if (value instanceof WeakMap) return { k: 14 };
        return { k: 0 };
    }
    nimbo.encodeArgs = function () {
        var objects = [], seen = new Map();
        function ref(value) {
            if (seen.has(value)) return { t: 6, v: seen.get(value) };
            if (objects.length >= 100) return { t: 6, v: -1 };
            var index = objects.length;
            seen.set(value, index);
            var record = objectKind(value);
            objects.push(record);
            var props = {};
            // The elements of a typed array are its data, not properties worth listing.
            var names = record.k >= 31 && record.k <= 39 ? [] : Object.getOwnPropertyNames(value);
            names.forEach(function (name) {
                var v;
                try {
                    v = value[name];
                } catch (e) {
                    props[name] = '[Exception: ' + (e && e.message) + ']';
                    return;
                }
                props[name] = encode(v);
            });
            record.p = props;
            return { t: 6, v: index };
        }
        function encode(value) {
            switch (typeof value) {
            case 'number': case 'string': case 'boolean': return value;
            case 'undefined': return { t: 0 };
            case 'function': return { t: 4, v: value.name };
            case 'bigint': return { t: 7 };
            case 'symbol': return { t: 8 };
            default: return value === null ? null : ref(value);
            }
        }
        var a = [];
        for (var i = 0; i < arguments.length; i++) a.push(encode(arguments[i]));
        return { a: a, o: objects };
    };
