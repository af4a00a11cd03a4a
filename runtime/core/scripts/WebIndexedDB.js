    /* WebIndexedDB.js: IndexedDB over the native database functions. Included inside the page
     * script's function. */
    /* IndexedDB: the factory, open requests, databases, transactions, object stores, requests
     * and cursors of the web, over the native database functions (rows come back as JSON
     * texts, with the bytes of their binary data beside them).
     *
     * Transactions run as the web schedules them: the transactions of one database (of every
     * connection to it) start in the order they were made, one waiting while an earlier one
     * whose stores it shares is unfinished and one of the two writes; writing transactions
     * of one database run one at a time (SQLite has one writer), and an open waits for every
     * transaction before it and holds back those after it until it is done. A writing
     * transaction is one SQLite transaction: it commits when its requests are done and none
     * were placed on a later turn ("complete"), and rolls back whole when it aborts (abort(),
     * a request that failed and whose "error" event was not prevented, a listener that
     * threw, a commit that failed): every pending request then hears AbortError and the
     * transaction "abort", never "complete". */
    var nativeDB = nimbo.indexedDB;
    function idbError(name, message) { return new DOMException(message || name, name); }
    // Runs fn as a task of its own after the results already waiting, in the same queue (so
    // in order with them, and a frame's share at a time); without it, after the current
    // runtime call or on a later turn.
    function soon(fn) {
        if (nativeDB && nativeDB.post && nativeDB.post(fn)) return;
        if (!queueTask(fn)) later(fn);
    }

    /* Keys: numbers (not NaN), Dates (valid), strings, binary (an ArrayBuffer or a view's
     * bytes) and arrays of keys, at most kDeepestKey arrays one inside the other (as in
     * browsers: a deeper one is no key), ordered in that order of kinds. */
    var kDeepestKey = 2000;
    var keyKinds = { number: 0, date: 1, string: 2, binary: 3, array: 4 };
    function keyKindOf(key) {
        if (typeof key === 'number') return keyKinds.number;
        if (typeof key === 'string') return keyKinds.string;
        if (key instanceof Date) return keyKinds.date;
        if (key instanceof ArrayBuffer) return keyKinds.binary;
        return keyKinds.array;
    }
    function bytesOfSource(source) {
        return source instanceof ArrayBuffer ? new Uint8Array(source)
            : new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
    }
    // The key a value stands for (Dates and binary keys copied, views as the bytes they see),
    // or undefined when it is none.
    function keyOf(value, seen) {
        if (typeof value === 'number') return isNaN(value) ? undefined : value;
        if (typeof value === 'string') return value;
        if (value instanceof Date) {
            var time = value.getTime();
            return isNaN(time) ? undefined : new Date(time);
        }
        if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) return bytesOfSource(value).slice().buffer;
        if (!Array.isArray(value)) return undefined;
        seen = seen || [];
        if (seen.length >= kDeepestKey || seen.indexOf(value) >= 0) return undefined;
        seen.push(value);
        var out = [];
        for (var i = 0; i < value.length; i++) {
            if (!Object.prototype.hasOwnProperty.call(value, i)) return undefined;
            var item = keyOf(value[i], seen);
            if (item === undefined) return undefined;
            out.push(item);
        }
        seen.pop();
        return out;
    }
    function requireKey(value) {
        var key = keyOf(value);
        if (key === undefined) throw idbError('DataError', 'The parameter is not a valid key.');
        return key;
    }
    function compareKeys(a, b) {
        var ka = keyKindOf(a), kb = keyKindOf(b);
        if (ka !== kb) return ka < kb ? -1 : 1;
        if (ka === keyKinds.date) {
            a = a.getTime();
            b = b.getTime();
        }
        if (ka === keyKinds.binary) {
            var x = new Uint8Array(a), y = new Uint8Array(b);
            for (var i = 0; i < x.length && i < y.length; i++) if (x[i] !== y[i]) return x[i] < y[i] ? -1 : 1;
            return x.length === y.length ? 0 : x.length < y.length ? -1 : 1;
        }
        if (ka === keyKinds.array) {
            for (var j = 0; j < a.length && j < b.length; j++) {
                var c = compareKeys(a[j], b[j]);
                if (c !== 0) return c;
            }
            return a.length === b.length ? 0 : a.length < b.length ? -1 : 1;
        }
        return a === b ? 0 : a < b ? -1 : 1;
    }

    /* Structured values. A record property that is no number, boolean or string (null, an
     * object, an array, a Date, a Map, a Set, binary data, a Blob, an Error...) is kept as a
     * JSON text in which strings, booleans, finite numbers and null stand as themselves and
     * everything else is a one-member object:
     *   {"o": {name: value, ...}} an object (its own enumerable properties), {"a": [...]} an
     *   array, {"A": [length, {name: value, ...}]} an array with holes or properties of its
     *   own, {"d": time} a Date, {"m": [key, value, ...]} a Map, {"s": [...]} a Set,
     *   {"b": k} an ArrayBuffer whose bytes are the k-th byte block handed over beside the
     *   text, {"v": [kind, buffer, byteOffset, length]} a view, {"B": [type, k]} a Blob,
     *   {"I": [width, height, data]} an ImageData, {"W": [kind, value]} a Boolean, Number,
     *   String or BigInt object, {"E": [name, message, stack]} an Error, {"X": [name,
     *   message]} a DOMException, {"R": [source, flags]} a RegExp, {"n": "NaN"} a number
     *   JSON cannot spell (also "-0"), {"u": 0} undefined, {"i": "12"} a BigInt, and
     *   {"r": k} the k-th object met before (shared or cyclic). (Earlier versions kept an
     *   ArrayBuffer as {"y": its bytes in Base64}.)
     * The structured properties of one record are encoded in turn, counting the objects
     * they meet together, so that an object two properties share stays one object; each is
     * kept as [its turn, its encoded value], a value kept whole as ["value", it] and a key
     * as ["key", it]. What structured clone refuses (a function, a symbol, a weak
     * collection, a promise, an object of the page's environment such as an element or a
     * request) throws DataCloneError, as on the web. */
    // The bytes of an earlier version's Base64.
    function base64ToBytes(text) {
        var binary = nimbo.btoa_atob(String(text), false), bytes = new Uint8Array(binary.length);
        for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
        return bytes;
    }
    var viewKinds = ['Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array',
                     'Uint32Array', 'Float32Array', 'Float64Array', 'BigInt64Array', 'BigUint64Array', 'DataView'];
    var errorKinds = ['Error', 'EvalError', 'RangeError', 'ReferenceError', 'SyntaxError', 'TypeError', 'URIError'];
    var refusedKinds = ['WeakMap', 'WeakSet', 'WeakRef', 'FinalizationRegistry', 'Promise', 'Generator',
                        'AsyncGenerator', 'SharedArrayBuffer'];
    function dataCloneError(what) {
        return idbError('DataCloneError', "Failed to execute 'put' on 'IDBObjectStore': " + what + ' could not be cloned.');
    }
    function toStringTag(v) { return Object.prototype.toString.call(v).slice(8, -1); }
    function isDenseArray(v) {
        var keys = Object.keys(v);
        if (keys.length !== v.length) return false;
        for (var i = 0; i < keys.length; i++) if (keys[i] !== String(i)) return false;
        return true;
    }
    // The encoded value; `seen` maps the objects met so far (in this record) to their number,
    // `blocks` takes the byte blocks of its binary data.
    function encodeClone(value, seen, blocks) {
        function block(bytes) {
            blocks.push(bytes);
            return blocks.length - 1;
        }
        function encode(v) {
            switch (typeof v) {
                case 'string':
                case 'boolean':
                    return v;
                case 'number':
                    if (isFinite(v) && (v !== 0 || 1 / v > 0)) return v;
                    return { n: v === 0 ? '-0' : String(v) };
                case 'undefined':
                    return { u: 0 };
                case 'bigint':
                    return { i: String(v) };
                case 'object':
                    if (v === null) return null;
                    break;
                default:
                    throw dataCloneError(typeof v === 'function' ? 'a function' : 'a ' + typeof v);
            }
            if (seen.has(v)) return { r: seen.get(v) };
            var kind = toStringTag(v);
            if (refusedKinds.indexOf(kind) >= 0 || (privates.has(v) && !(v instanceof Blob)))
                throw dataCloneError('#<' + kind + '>');
            seen.set(v, seen.size);
            var out;
            if (Array.isArray(v)) {
                out = [];
                if (isDenseArray(v)) {
                    for (var i = 0; i < v.length; i++) out.push(encode(v[i]));
                    return { a: out };
                }
                var own = {};
                Object.keys(v).forEach(function (key) { own[key] = encode(v[key]); });
                return { A: [v.length, own] };
            }
            if (v instanceof Date) return { d: encode(v.getTime()) };
            if (v instanceof ArrayBuffer) return { b: block(v) };
            if (ArrayBuffer.isView(v)) {
                if (viewKinds.indexOf(kind) < 0) throw dataCloneError('a ' + kind);
                return { v: [kind, encode(v.buffer), v.byteOffset, kind === 'DataView' ? v.byteLength : v.length] };
            }
            if (v instanceof Blob) return { B: [v.type, block(blobBytes(v))] };
            if (v instanceof ImageData) return { I: [v.width, v.height, encode(v.data)] };
            if (v instanceof Map) {
                out = [];
                v.forEach(function (item, key) { out.push(encode(key), encode(item)); });
                return { m: out };
            }
            if (v instanceof Set) {
                out = [];
                v.forEach(function (item) { out.push(encode(item)); });
                return { s: out };
            }
            if (kind === 'Boolean' || kind === 'Number' || kind === 'String' || kind === 'BigInt')
                return { W: [kind, encode(v.valueOf())] };
            if (kind === 'RegExp') return { R: [v.source, v.flags] };
            if (v instanceof DOMException) return { X: [v.name, v.message] };
            if (kind === 'Error') {
                var name = errorKinds.indexOf(v.name) >= 0 ? v.name : 'Error';
                var message = Object.prototype.hasOwnProperty.call(v, 'message') ? String(v.message) : null;
                return { E: [name, message, typeof v.stack === 'string' ? v.stack : null] };
            }
            out = {};
            Object.keys(v).forEach(function (key) { out[key] = encode(v[key]); });
            return { o: out };
        }
        return encode(value);
    }
    // The value of an encoded one; `seen` holds the objects made so far (in this record),
    // `blocks` the ArrayBuffers of its byte blocks.
    function decodeClone(node, seen, blocks) {
        function decode(node) {
            if (node === null || typeof node !== 'object') return node;
            var tag = Object.keys(node)[0], body = node[tag], at, out;
            switch (tag) {
                case 'n': return Number(body);
                case 'u': return undefined;
                case 'i': return typeof BigInt === 'function' ? BigInt(body) : Number(body);
                case 'r': return seen[body];
                case 'd': out = new Date(decode(body)); seen.push(out); return out;
                case 'b': out = blocks[body] || new ArrayBuffer(0); seen.push(out); return out;
                case 'y': out = base64ToBytes(body).buffer; seen.push(out); return out;
                case 'B':
                    out = new Blob([blocks[body[1]] || new ArrayBuffer(0)], { type: body[0] });
                    seen.push(out);
                    return out;
                case 'v':
                    at = seen.push(null) - 1;
                    var View = viewKinds.indexOf(body[0]) >= 0 ? global[body[0]] : Uint8Array;
                    out = new View(decode(body[1]), body[2], body[3]);
                    seen[at] = out;
                    return out;
                case 'I':
                    at = seen.push(null) - 1;
                    out = new ImageData(decode(body[2]), body[0], body[1]);
                    seen[at] = out;
                    return out;
                case 'W':
                    at = seen.push(null) - 1;
                    out = Object(decode(body[1]));
                    seen[at] = out;
                    return out;
                case 'R': out = new RegExp(body[0], body[1]); seen.push(out); return out;
                case 'X': out = new DOMException(body[1], body[0]); seen.push(out); return out;
                case 'E':
                    var ErrorKind = errorKinds.indexOf(body[0]) >= 0 ? global[body[0]] : Error;
                    out = body[1] === null ? new ErrorKind() : new ErrorKind(body[1]);
                    if (body[2] !== null) setOwn(out, 'stack', body[2]);
                    seen.push(out);
                    return out;
                case 'a':
                    out = [];
                    seen.push(out);
                    body.forEach(function (item, i) { out[i] = decode(item); });
                    return out;
                case 'A':
                    out = new Array(body[0]);
                    seen.push(out);
                    Object.keys(body[1]).forEach(function (key) { setOwn(out, key, decode(body[1][key])); });
                    return out;
                case 'm':
                    out = new Map();
                    seen.push(out);
                    for (at = 0; at + 1 < body.length; at += 2) out.set(decode(body[at]), decode(body[at + 1]));
                    return out;
                case 's':
                    out = new Set();
                    seen.push(out);
                    body.forEach(function (item) { out.add(decode(item)); });
                    return out;
                default:
                    out = {};
                    seen.push(out);
                    Object.keys(body || {}).forEach(function (key) { setOwn(out, key, decode(body[key])); });
                    return out;
            }
        }
        return decode(node);
    }
    // Defined, not assigned: a property named "__proto__" stays a property.
    function setOwn(object, key, value) {
        Object.defineProperty(object, key, { value: value, writable: true, enumerable: true, configurable: true });
    }
    // A structured value as the native store takes it: its text and the byte blocks of its
    // binary data, handed over as they are (never copied or encoded here).
    function cloneField(tag, node, blocks) {
        return { clone: JSON.stringify([tag, node]), bytes: blocks };
    }
    // Whether a string holds a surrogate that is not half of a pair: such text cannot go to
    // the native store as it is (its UTF-8 would turn the surrogate into U+FFFD).
    var loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?:^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/;
    function hasLoneSurrogate(text) { return loneSurrogate.test(text); }
    // A key as its column keeps it: a number or a string as itself, any other key (and a
    // string with a lone surrogate, which text would not keep) as its encoding, whose JSON
    // spells the surrogate out. One key, one encoding: a get finds it, and the strings that
    // stores have always kept as text still are.
    function storedKey(key) {
        if (typeof key === 'number') return key === 0 ? 0 : key;
        if (typeof key === 'string' && !hasLoneSurrogate(key)) return key;
        var blocks = [];
        function encode(k) {
            if (typeof k === 'number') return k === 0 ? 0 : k;
            if (typeof k === 'string') return k;
            if (k instanceof Date) return { d: k.getTime() };
            if (k instanceof ArrayBuffer) {
                blocks.push(k);
                return { b: blocks.length - 1 };
            }
            return { a: k.map(encode) };
        }
        return cloneField('key', encode(key), blocks);
    }

    /* Rows. Values are numbers, booleans and strings; a number that JSON cannot spell (NaN,
     * Infinity, -Infinity) comes as {"number": its text}, a structured value as {"clone":
     * its text, "bytes": where its byte blocks lie in the bytes delivered with the rows}. */
    function blocksOf(field, bytes) {
        return (field.bytes || []).map(function (range) {
            // The only block of a delivery is the delivered buffer itself.
            if (range[0] === 0 && bytes && range[1] === bytes.byteLength) return bytes;
            return bytes ? bytes.slice(range[0], range[0] + range[1]) : new ArrayBuffer(0);
        });
    }
    function fieldValue(field, bytes, seen) {
        if (field === null || typeof field !== 'object') return { plain: field };
        if (!('clone' in field)) return { plain: Number(field.number) };
        var kept = JSON.parse(field.clone);
        return { tag: kept[0], value: function () { return decodeClone(kept[1], seen || [], blocksOf(field, bytes)); } };
    }
    /* A value kept whole is the column "value" of a store whose key lies elsewhere (or was,
     * in earlier versions, of any store), and the column "\x01record" of a store whose
     * records are their rows otherwise; columns "\x01index <n>" hold index values apart. */
    var wholeValueColumn = 'value', recordColumn = '\x01record';
    function isLayerColumn(name) { return name === recordColumn || /^\x01index \d+$/.test(name); }
    // The value a row keeps whole, as {value()}; null for a row of properties.
    function wholeOfRow(row, bytes) {
        var columns = [recordColumn, wholeValueColumn];
        for (var i = 0; i < columns.length; i++) {
            var whole = row[columns[i]];
            if (whole !== null && typeof whole === 'object' && 'clone' in whole) {
                var kept = fieldValue(whole, bytes);
                if (kept.tag === wholeValueColumn) return kept;
            }
        }
        return null;
    }
    // A row is the record it holds: its properties, or the value kept whole; the key column
    // of a store whose key lies elsewhere in the value is left out.
    function recordOfRow(row, bytes, info) {
        var whole = wholeOfRow(row, bytes);
        if (whole) return whole.value();
        var record = {}, clones = [], seen = [];
        Object.keys(row).forEach(function (key) {
            if ((key === info.column && !info.inline) || isLayerColumn(key)) return;
            var value = fieldValue(row[key], bytes, seen);
            if ('plain' in value) setOwn(record, key, value.plain);
            else if (value.tag === 'key') setOwn(record, key, value.value());
            else {
                setOwn(record, key, undefined);
                clones.push({ key: key, kept: value });
            }
        });
        clones.sort(function (a, b) { return a.kept.tag - b.kept.tag; });
        clones.forEach(function (clone) { record[clone.key] = clone.kept.value(); });
        return record;
    }
    // The key column's value, read with its blocks.
    function rowKey(row, bytes, info) {
        var value = fieldValue(row[info.column], bytes, []);
        return 'plain' in value ? value.plain : value.value();
    }
    function parseRows(text) {
        if (text === '' || text === undefined || text === null) return [];
        var parsed = JSON.parse(text);
        return Array.isArray(parsed) ? parsed : [parsed];
    }

    /* Requests and events. A request's "success" goes to it alone; its "error" travels on to
     * its transaction and database and may be prevented. */
    // The page's IndexedDB objects are event targets by their prototypes.
    function idbClass(Base) {
        var Class = function () { throw new TypeError('Illegal constructor'); };
        Class.prototype = Object.create(Base.prototype);
        Class.prototype.constructor = Class;
        return Class;
    }
    var IDBRequest = idbClass(EventTarget);
    function makeRequest(proto, source, transaction) {
        var request = Object.create(proto);
        request.result = undefined;
        request.error = null;
        request.source = source || null;
        request.transaction = transaction || null;
        request.readyState = 'pending';
        request.onsuccess = null;
        request.onerror = null;
        return request;
    }
    var IDBOpenDBRequest = idbClass(IDBRequest);
    function IDBVersionChangeEvent(type, init) {
        Event.call(this, type, init);
        this.oldVersion = init && init.oldVersion !== undefined ? init.oldVersion : 0;
        this.newVersion = init && init.newVersion !== undefined ? init.newVersion : null;
    }
    IDBVersionChangeEvent.prototype = Object.create(Event.prototype);
    IDBVersionChangeEvent.prototype.constructor = IDBVersionChangeEvent;
    // Sends the event along the path now; a listener that throws does not keep it from the
    // others. Answers the first exception thrown, as {error}, or null.
    function sendCatching(path, event) {
        var next = eventCalls(path, event, false), call, failure = null;
        while ((call = next())) {
            try {
                call();
            } catch (e) {
                if (!failure) failure = { error: e };
            }
        }
        return failure;
    }
    function rethrow(failure) { if (failure) throw failure.error; }
    function requestEventPath(request) {
        var transaction = request.transaction;
        return transaction ? [request, transaction, privateOf(transaction).db] : [request];
    }
    // The request succeeded: "success", and a listener that threw aborts its transaction.
    function idbRequestSucceeded(request, result, event) {
        request.readyState = 'done';
        request.result = result;
        request.error = null;
        var failure = sendCatching([request], event || new Event('success'));
        if (failure && request.transaction) abortTransaction(request.transaction, idbError('AbortError'));
        rethrow(failure);
    }
    // The request failed: "error", which aborts its transaction unless a listener prevented
    // it (and a listener that threw aborts it all the same).
    function idbRequestFailed(request, error) {
        request.readyState = 'done';
        request.result = undefined;
        request.error = error;
        var event = new Event('error', { bubbles: true, cancelable: true });
        var failure = sendCatching(requestEventPath(request), event);
        if (request.transaction && (failure || !event.defaultPrevented))
            abortTransaction(request.transaction, failure ? idbError('AbortError') : error);
        rethrow(failure);
    }

    /* Scheduling: per database name, the transactions and opens not yet finished, in the
     * order they were made. */
    var idbQueues = {};
    function queueOf(name) { return idbQueues[name] || (idbQueues[name] = []); }
    function sharesStores(a, b) {
        if (!a.scope || !b.scope) return true;
        return a.scope.some(function (name) { return b.scope.indexOf(name) >= 0; });
    }
    function canStart(list, at) {
        var entry = list[at];
        for (var i = 0; i < list.length; i++) {
            var other = list[i];
            if (i < at && sharesStores(other, entry) && (other.mode !== 'readonly' || entry.mode !== 'readonly'))
                return false;
            if (i !== at && other.running && other.mode !== 'readonly' && entry.mode !== 'readonly') return false;
        }
        return true;
    }
    function scheduleDatabase(name) {
        var list = queueOf(name);
        for (var i = 0; i < list.length; i++) {
            if (list[i].waiting && canStart(list, i)) {
                list[i].waiting = false;
                list[i].running = true;
                list[i].start();
            }
        }
    }
    function enqueue(name, entry) {
        entry.waiting = true;
        entry.running = false;
        queueOf(name).push(entry);
        scheduleDatabase(name);
    }
    function leaveQueue(name, entry) {
        entry.waiting = entry.running = false;
        var list = queueOf(name), at = list.indexOf(entry);
        if (at < 0) return;
        list.splice(at, 1);
        scheduleDatabase(name);
    }

    /* Transactions. */
    var IDBTransaction = idbClass(EventTarget);
    function makeTransaction(db, scope, mode, upgrade) {
        var transaction = Object.create(IDBTransaction.prototype);
        transaction.mode = mode;
        transaction.db = db;
        transaction.error = null;
        transaction.durability = 'default';
        transaction.oncomplete = transaction.onerror = transaction.onabort = null;
        var state = privateOf(transaction);
        state.db = db;
        state.native = privateOf(db).native;
        state.scope = scope;
        state.mode = mode;
        state.pending = 0;
        state.requests = [];
        state.queued = [];
        state.stores = {};
        state.finished = false;
        privateOf(db).live.push(transaction);
        // Its entry in the database's queue: its own state (an upgrade's is its open's).
        if (!upgrade) {
            state.entry = function () { return state; };
            state.start = function () { startTransaction(transaction); };
            enqueue(db.name, state);
        }
        return transaction;
    }
    Object.defineProperty(IDBTransaction.prototype, 'objectStoreNames', {
        get: function () {
            var state = privateOf(this);
            return storeNameList(state.scope ? state.scope.slice() : privateOf(state.db).storeNames());
        }
    });
    function startTransaction(transaction) {
        var state = privateOf(transaction);
        if (state.finished) return;
        if (state.mode !== 'readonly' && !state.begun) {
            state.begun = true;
            if (!state.native.trans_begin()) {
                state.begun = false;
                abortTransaction(transaction, idbError('UnknownError', 'The transaction could not begin.'));
                return;
            }
        }
        runQueued(transaction);
        soon(function () { finishIfDone(transaction); });
    }
    // A transaction whose requests are all done, and none placed since, commits.
    function finishIfDone(transaction) {
        var state = privateOf(transaction);
        if (state.finished || !state.entry().running || state.pending > 0) return;
        state.finished = true;
        var error = state.begun ? state.native.trans_commit() : '';
        if (error) {
            state.finished = false;
            state.begun = false;
            abortTransaction(transaction, idbError(error, 'The transaction could not be committed.'));
            return;
        }
        endTransaction(transaction);
        var failure = sendCatching([transaction], new Event('complete'));
        if (state.onComplete) state.onComplete();
        rethrow(failure);
    }
    function abortTransaction(transaction, error) {
        var state = privateOf(transaction);
        if (state.finished) return;
        state.finished = true;
        state.aborted = true;
        if (state.begun) state.native.trans_abort();
        transaction.error = error || null;
        // Every request not yet done hears AbortError, in the order they were made.
        var open = state.requests.filter(function (request) { return request.readyState !== 'done'; });
        open.forEach(function (request) {
            request.readyState = 'done';
            privateOf(request).aborted = true;
        });
        state.queued = [];
        endTransaction(transaction);
        soon(function () {
            var failure = null;
            open.forEach(function (request) {
                request.result = undefined;
                request.error = idbError('AbortError', 'The transaction was aborted.');
                // What aborted it (the page's abort(), or an error it was told of) is no
                // error of these requests.
                var event = new Event('error', { bubbles: true, cancelable: true });
                privateOf(event).quiet = true;
                failure = failure || sendCatching(requestEventPath(request), event);
            });
            failure = failure || sendCatching([transaction, state.db], new Event('abort', { bubbles: true }));
            if (state.onAbort) state.onAbort();
            rethrow(failure);
        });
    }
    // Lets the transactions waiting for this one start, and a closing connection close. An
    // upgrade's place in the queue is its open's, which the open leaves once its request has
    // succeeded or failed: what waits for it starts after that.
    function endTransaction(transaction) {
        var state = privateOf(transaction), dbState = privateOf(state.db);
        var at = dbState.live.indexOf(transaction);
        if (at >= 0) dbState.live.splice(at, 1);
        if (state.mode !== 'versionchange') leaveQueue(state.db.name, state.entry());
        closeIfIdle(state.db);
    }
    IDBTransaction.prototype.objectStore = function (name) {
        var state = privateOf(this);
        name = String(name);
        if (state.finished) throw idbError('InvalidStateError', 'The transaction has finished.');
        // The stores of a transaction's scope exist while it runs (only an upgrade changes
        // them, and it runs alone).
        if (state.scope ? state.scope.indexOf(name) < 0 : !state.native.trans_objectStore(name))
            throw idbError('NotFoundError', 'No object store named ' + name + ' in this transaction.');
        return state.stores[name] || (state.stores[name] = makeObjectStore(this, name));
    };
    IDBTransaction.prototype.abort = function () {
        if (privateOf(this).finished) throw idbError('InvalidStateError', 'The transaction has finished.');
        abortTransaction(this, null);
    };
    IDBTransaction.prototype.commit = function () {
        var state = privateOf(this);
        if (state.finished) throw idbError('InvalidStateError', 'The transaction has finished.');
        if (state.entry().running) soon(function () { finishIfDone(this); }.bind(this));
    };
    // Runs the requests waiting in order, until one holds back those after it.
    function runQueued(transaction) {
        var state = privateOf(transaction);
        while (state.queued.length > 0 && !state.holding) state.queued.shift()();
    }
    // Whether a request placed now runs now (else it waits in the transaction's queue).
    function runsNow(transaction) {
        var state = privateOf(transaction);
        return state.entry().running && !state.holding;
    }
    // Runs (or, before the transaction starts and while an index takes the values of the
    // records there are, queues) a request's native call; what the call delivers settles the
    // request, unless the transaction ended first. An outcome the call knows at once (a
    // refusal) is heard on a later turn all the same.
    function placeRequest(transaction, request, call) {
        var state = privateOf(transaction), calling = false;
        state.pending++;
        state.requests.push(request);
        function settle(hear) {
            var run = function () {
                if (privateOf(request).aborted || state.finished) return;
                state.pending--;
                soon(function () { finishIfDone(transaction); });
                hear();
            };
            if (calling) soon(run);
            else run();
        }
        var callbacks = {
            succeed: function (result) { settle(function () { idbRequestSucceeded(request, result); }); },
            fail: function (error) { settle(function () { idbRequestFailed(request, error); }); }
        };
        var run = function () {
            calling = true;
            try {
                call(state.native, callbacks);
            } catch (e) {
                callbacks.fail(e instanceof DOMException ? e : idbError('UnknownError', String(e)));
            } finally {
                calling = false;
            }
        };
        if (runsNow(transaction)) run();
        else state.queued.push(run);
        return request;
    }
    // The callbacks object of a native call: its outcome, as the request's result.
    function nativeCallbacks(callbacks, convert) {
        return {
            onSuccess: function (value, bytes) {
                var result;
                try {
                    result = convert ? convert(value, bytes) : value;
                } catch (e) {
                    callbacks.fail(idbError('UnknownError', 'The stored record could not be read.'));
                    return;
                }
                callbacks.succeed(result);
            },
            onError: function (flag, name) { callbacks.fail(idbError(name || 'UnknownError', 'The request failed.')); }
        };
    }
    function requireActive(transaction, write) {
        var state = privateOf(transaction);
        if (state.finished) throw idbError('TransactionInactiveError', 'The transaction has finished.');
        if (write && state.mode === 'readonly')
            throw idbError('ReadOnlyError', 'The transaction is read-only.');
    }

    /* Object stores. */
    // What the store keeps (its key column, key path and generator), read once a connection
    // (and again after an upgrade changed its stores).
    function storeInfo(db, name) {
        var dbState = privateOf(db), infos = dbState.infos || (dbState.infos = {});
        if (infos[name]) return infos[name];
        var info = {};
        try { info = JSON.parse(dbState.native.store_info(name) || '{}'); } catch (e) { info = {}; }
        info.column = info.column || 'id';
        info.keyPath = info.keyPath === undefined ? null : info.keyPath;
        // The key is a property of the record itself: the record's properties are the row.
        info.inline = typeof info.keyPath === 'string' && info.keyPath !== '' && info.keyPath.indexOf('.') < 0;
        info.indexes = info.indexes || [];
        return infos[name] = info;
    }
    function IDBObjectStore() { throw new TypeError('Illegal constructor'); }
    function makeObjectStore(transaction, name) {
        var store = Object.create(IDBObjectStore.prototype);
        var state = privateOf(store);
        state.transaction = transaction;
        state.native = privateOf(transaction).native;
        var info = storeInfo(privateOf(transaction).db, name);
        state.info = info;
        store.name = name;
        store.transaction = transaction;
        store.keyPath = info.keyPath;
        store.autoIncrement = !!info.autoIncrement;
        store.indexNames = indexNameList(info);
        return store;
    }
    function indexNameList(info) { return storeNameList(info.indexes.map(function (index) { return index.name; })); }
    function storeRequest(store, call) {
        return placeRequest(store.transaction, makeRequest(IDBRequest.prototype, store, store.transaction), call);
    }
    // The key at a key path of a value: {key} (undefined when a step is missing), or null when
    // the path runs into something that holds no properties.
    function valueAtKeyPath(value, keyPath) {
        if (keyPath === '') return { key: value };
        var parts = keyPath.split('.');
        for (var i = 0; i < parts.length; i++) {
            if (value === null || typeof value !== 'object') return i === 0 ? null : { key: undefined };
            if (!(parts[i] in value)) return { key: undefined };
            value = value[parts[i]];
        }
        return { key: value };
    }
    // Puts the generated key at the key path of an encoded value; false when it cannot go there.
    function injectKey(node, keyPath, key) {
        var parts = keyPath.split('.');
        for (var i = 0; i < parts.length; i++) {
            if (node === null || typeof node !== 'object' || !node.o) return false;
            if (i === parts.length - 1) {
                node.o[parts[i]] = key;
                return true;
            }
            if (!(parts[i] in node.o)) node.o[parts[i]] = { o: {} };
            node = node.o[parts[i]];
        }
        return false;
    }
    // What a put or add writes: the key (given, found in the value, or to generate) and the
    // record as its row takes it; throws the web's errors for what cannot be stored.
    function prepareWrite(store, value, key) {
        var info = privateOf(store).info, keyPath = info.keyPath, generated = false;
        if (info.legacy && key !== undefined) keyPath = null;
        if (keyPath !== null && key !== undefined && !info.legacy)
            throw idbError('DataError', 'The object store uses in-line keys and the key parameter was provided.');
        if (keyPath === null) {
            if (key === undefined) {
                if (!info.autoIncrement) throw idbError('DataError', 'The object store uses out-of-line keys and has no key generator and the key parameter was not provided.');
                generated = true;
            } else {
                key = requireKey(key);
            }
        } else {
            var found = valueAtKeyPath(value, keyPath);
            if (found === null && !(info.autoIncrement && keyPath !== ''))
                throw idbError('DataError', 'Evaluating the object store\'s key path did not yield a value.');
            if (found !== null && found.key !== undefined) {
                key = requireKey(found.key);
            } else if (info.autoIncrement) {
                if (value === null || typeof value !== 'object')
                    throw idbError('DataError', 'A generated key could not be inserted into the value.');
                generated = true;
            } else {
                throw idbError('DataError', 'Evaluating the object store\'s key path did not yield a value.');
            }
        }
        var seen = new Map(), turn = 0, fields = {};
        // What the store's indexes take of the value, whatever keeps it.
        var indexed = info.indexes.map(function (index) {
            return { column: index.column, own: index.column !== index.keyPath,
                     value: indexValue(value, index.keyPath) };
        });
        // A plain object of a store whose key is one of its properties becomes a row of its
        // properties (unless a property's name cannot be a column's: one with a lone
        // surrogate, which a column's name would not keep, a NUL, or "\x01" first, which
        // begins the layer's own columns); any other value is kept whole beside its key, and
        // so is a record that the store's table has no columns for (the native store says
        // so). A string with a lone surrogate is kept as a structured value, whose text
        // spells it out.
        var names = keyPath !== null && info.inline && toStringTag(value) === 'Object' && !privates.has(value) ?
            Object.keys(value) : null;
        var spread = names !== null && !names.some(function (name) {
            return hasLoneSurrogate(name) || name.indexOf('\0') >= 0 || name.charAt(0) === '\x01';
        });
        if (spread) {
            names.forEach(function (name) {
                if (name === keyPath) return;
                var v = value[name];
                if ((typeof v === 'string' && !hasLoneSurrogate(v)) || typeof v === 'boolean' || typeof v === 'number') {
                    fields[name] = v;
                } else {
                    var blocks = [];
                    fields[name] = cloneField(turn++, encodeClone(v, seen, blocks), blocks);
                }
            });
            return { key: key, generated: generated, fields: fields, spread: true, indexed: indexed,
                     names: names, keyValue: found.key };
        }
        var write = { key: key, generated: generated, indexed: indexed };
        keepWhole(write, value);
        return write;
    }
    // The prepared write keeps the value whole.
    function keepWhole(write, value) {
        write.blocks = [];
        write.node = encodeClone(value, new Map(), write.blocks);
        write.spread = false;
    }
    // The record a write of properties holds, made again from its encoded fields: the value
    // as it was when it was put, read without running the page's script again.
    function recordOfWrite(write, keyPath) {
        var record = {}, seen = [];
        write.names.forEach(function (name) {
            var field = write.fields[name];
            if (name === keyPath) setOwn(record, name, write.keyValue);
            else if (field === null || typeof field !== 'object') setOwn(record, name, field);
            else setOwn(record, name, decodeClone(JSON.parse(field.clone)[1], seen, field.bytes));
        });
        return record;
    }
    // The value of an index's column for a value: its key at the index's key path, a
    // string, number or boolean as itself (as a row of properties keeps it), another key
    // as its encoding; undefined where the value has none.
    function indexValue(value, keyPath) {
        var found = valueAtKeyPath(value, keyPath);
        if (found === null || found.key === undefined) return undefined;
        var v = found.key;
        if ((typeof v === 'string' && !hasLoneSurrogate(v)) || typeof v === 'number' || typeof v === 'boolean')
            return v;
        var key = keyOf(v);
        return key === undefined ? undefined : storedKey(key);
    }
    // The row of a prepared write, once its key is known. A row of properties holds an
    // index's values in the indexed property's column, or in the index's own; a row that
    // keeps its value whole holds them all beside it.
    function rowOf(store, write) {
        var info = privateOf(store).info, row = {};
        write.indexed.forEach(function (index) {
            if (index.value !== undefined && !(write.spread && !index.own)) row[index.column] = index.value;
        });
        if (write.spread) {
            Object.keys(write.fields).forEach(function (name) { row[name] = write.fields[name]; });
        } else {
            if (write.generated && info.keyPath !== null && !injectKey(write.node, info.keyPath, write.key))
                return null;
            row[info.inline ? recordColumn : wholeValueColumn] = cloneField(wholeValueColumn, write.node, write.blocks);
        }
        row[info.column] = storedKey(write.key);
        return row;
    }
    function writeRecord(store, value, key, overwrite) {
        requireActive(store.transaction, true);
        var write = prepareWrite(store, value, key);
        var info = privateOf(store).info;
        return storeRequest(store, function (native, callbacks) {
            if (write.generated) {
                write.key = native.store_generateKey(store.name);
                if (write.key < 0) return callbacks.fail(idbError('ConstraintError', 'The key generator has run out of keys.'));
            } else if (info.autoIncrement && typeof write.key === 'number') {
                native.store_generateKey(store.name, write.key);
            }
            var done = nativeCallbacks(callbacks, function () { return write.key; });
            function place() {
                var row = rowOf(store, write);
                if (!row) throw idbError('DataError', 'A generated key could not be inserted into the value.');
                return overwrite ? native.store_put(store.name, done, info.column, row)
                    : native.store_add(store.name, done, row);
            }
            // A record whose properties the store's table has no columns for is kept whole.
            if (place() !== false) return;
            if (!write.spread) throw idbError('UnknownError', 'The record could not be stored.');
            keepWhole(write, recordOfWrite(write, info.keyPath));
            if (place() === false) throw idbError('UnknownError', 'The record could not be stored.');
        });
    }
    IDBObjectStore.prototype.put = function (value, key) { return writeRecord(this, value, key, true); };
    IDBObjectStore.prototype.add = function (value, key) { return writeRecord(this, value, key, false); };
    // The key a query asks for (undefined: every record); throws DataError for what is no key.
    function queryKey(query, required) {
        if ((query === undefined || query === null) && !required) return undefined;
        return requireKey(query);
    }
    IDBObjectStore.prototype.get = function (query) {
        requireActive(this.transaction, false);
        var store = this, info = privateOf(this).info, key = queryKey(query, true);
        return storeRequest(this, function (native, callbacks) {
            native.store_get(store.name, nativeCallbacks(callbacks, function (text, bytes) {
                var rows = parseRows(text);
                return rows.length ? recordOfRow(rows[0], bytes, info) : undefined;
            }), info.column, storedKey(key));
        });
    };
    IDBObjectStore.prototype.getKey = function (query) {
        requireActive(this.transaction, false);
        var store = this, info = privateOf(this).info, key = queryKey(query, true);
        return storeRequest(this, function (native, callbacks) {
            native.store_get(store.name, nativeCallbacks(callbacks, function (text) {
                return parseRows(text).length ? key : undefined;
            }), info.column, storedKey(key));
        });
    };
    IDBObjectStore.prototype['delete'] = function (query) {
        requireActive(this.transaction, true);
        var store = this, key = queryKey(query, true);
        return storeRequest(this, function (native, callbacks) {
            native.store_delete(store.name, nativeCallbacks(callbacks, function () { return undefined; }), storedKey(key));
        });
    };
    IDBObjectStore.prototype.clear = function () {
        var store = this;
        requireActive(this.transaction, true);
        return storeRequest(this, function (native, callbacks) {
            native.store_clear(store.name, nativeCallbacks(callbacks, function () { return undefined; }));
        });
    };
    // The store's entries in key order, those of the key asked for only: [key, row, the
    // bytes delivered with the row]. A record is read from its row when it is wanted
    // (entryValue): a cursor reads each one when it reaches it, not all when it opens.
    function readEntries(store, native, callbacks, keysOnly, query, then) {
        var info = privateOf(store).info;
        var done = nativeCallbacks(callbacks, function (text, bytes) {
            var entries = parseRows(text).map(function (row) { return [rowKey(row, bytes, info), row, bytes]; });
            if (query !== undefined) entries = entries.filter(function (entry) { return compareKeys(entry[0], query) === 0; });
            entries.sort(function (a, b) { return compareKeys(a[0], b[0]); });
            return then(entries);
        });
        if (keysOnly) native.store_openKeyCursor(store.name, done, info.column);
        else native.store_openCursor(store.name, done);
    }
    function entryValue(store, entry) { return recordOfRow(entry[1], entry[2], privateOf(store).info); }
    function countArgument(count) {
        if (count === undefined) return Infinity;
        count = Number(count);
        if (!(count >= 0 && count <= 4294967295)) throw new TypeError('The count must be an unsigned long.');
        return Math.floor(count) || Infinity;
    }
    IDBObjectStore.prototype.getAll = function (query, count) {
        requireActive(this.transaction, false);
        var store = this, key = queryKey(query, false), most = countArgument(count);
        return storeRequest(this, function (native, callbacks) {
            readEntries(store, native, callbacks, false, key, function (entries) {
                return entries.slice(0, most).map(function (entry) { return entryValue(store, entry); });
            });
        });
    };
    IDBObjectStore.prototype.getAllKeys = function (query, count) {
        requireActive(this.transaction, false);
        var store = this, key = queryKey(query, false), most = countArgument(count);
        return storeRequest(this, function (native, callbacks) {
            readEntries(store, native, callbacks, true, key, function (entries) {
                return entries.slice(0, most).map(function (entry) { return entry[0]; });
            });
        });
    };
    IDBObjectStore.prototype.count = function (query) {
        requireActive(this.transaction, false);
        var store = this, key = queryKey(query, false);
        return storeRequest(this, function (native, callbacks) {
            if (key === undefined) return native.store_count(store.name, nativeCallbacks(callbacks), '');
            readEntries(store, native, callbacks, true, key, function (entries) { return entries.length; });
        });
    };
    IDBObjectStore.prototype.openCursor = function (query, direction) { return openCursor(this, query, direction, false); };
    IDBObjectStore.prototype.openKeyCursor = function (query, direction) { return openCursor(this, query, direction, true); };
    /* Indexes belong to their store. An index made over records that the SQL index could
     * not read (kept whole, or any for an index with a column of its own) takes their values
     * in a request of its transaction, which holds back the requests placed after it until
     * they are written (theirs come later); the transaction aborts with ConstraintError when
     * the values break the index's uniqueness. */
    // The store's indexes as the native store lists them now.
    function readIndexes(store) {
        var state = privateOf(store), fresh = {};
        try { fresh = JSON.parse(state.native.store_info(store.name) || '{}'); } catch (e) { fresh = {}; }
        state.info.indexes = fresh.indexes || [];
        store.indexNames = indexNameList(state.info);
    }
    function fillIndex(store, index, error) {
        var transaction = store.transaction, state = privateOf(transaction);
        function release() {
            state.holding = false;
            runQueued(transaction);
        }
        function fail(name) {
            release();
            abortTransaction(transaction, idbError(name, 'The index could not be made.'));
        }
        storeRequest(store, function (native, callbacks) {
            if (error) return abortTransaction(transaction, idbError(error, 'The index could not be made.'));
            state.holding = true;
            native.store_openCursor(store.name, {
                onSuccess: function (text, bytes) {
                    if (state.finished) return;
                    var rows, info = privateOf(store).info, own = index.column !== index.keyPath;
                    try { rows = parseRows(text); } catch (e) { return fail('UnknownError'); }
                    for (var i = 0; i < rows.length; i++) {
                        var whole = wholeOfRow(rows[i], bytes);
                        if (!whole && !own) continue;
                        var value;
                        try {
                            var record = whole ? whole.value() : recordOfRow(rows[i], bytes, info);
                            value = indexValue(record, index.keyPath);
                        } catch (e) {
                            return fail('UnknownError');
                        }
                        if (value === undefined) continue;
                        var failed = native.store_setIndexValue(store.name, index.column,
                                                               storedKey(rowKey(rows[i], bytes, info)), value);
                        if (failed) return fail(failed);
                    }
                    release();
                    callbacks.succeed(undefined);
                },
                onError: function () { if (!state.finished) fail('UnknownError'); }
            });
        });
    }
    IDBObjectStore.prototype.createIndex = function (name, keyPath, options) {
        var state = privateOf(this), unique = !!(options && options.unique);
        name = String(name);
        if (this.indexNames.contains(name))
            throw idbError('ConstraintError', 'An index with the specified name already exists.');
        var error = state.native.store_createIndex(this.name, name, String(keyPath), unique);
        readIndexes(this);
        var made = state.info.indexes.filter(function (index) { return index.name === name; })[0];
        if (error || (made && state.native.store_unindexed(this.name, made.column))) fillIndex(this, made, error);
        return { name: name, keyPath: keyPath, unique: unique, objectStore: this };
    };
    IDBObjectStore.prototype.deleteIndex = function (name) {
        name = String(name);
        if (!this.indexNames.contains(name)) throw idbError('NotFoundError', 'No index named ' + name + '.');
        privateOf(this).native.store_deleteIndex(this.name, name);
        readIndexes(this);
    };

    /* Cursors walk the records read when they open, in key order (or the reverse); each
     * continue() delivers the next as a request of the transaction. */
    function IDBCursor() { throw new TypeError('Illegal constructor'); }
    function IDBCursorWithValue() { throw new TypeError('Illegal constructor'); }
    IDBCursorWithValue.prototype = Object.create(IDBCursor.prototype);
    IDBCursorWithValue.prototype.constructor = IDBCursorWithValue;
    var cursorDirections = ['next', 'nextunique', 'prev', 'prevunique'];
    function openCursor(store, query, direction, keysOnly) {
        requireActive(store.transaction, false);
        var key = queryKey(query, false);
        direction = direction === undefined ? 'next' : String(direction);
        if (cursorDirections.indexOf(direction) < 0)
            throw new TypeError("The provided value '" + direction + "' is not a valid enum value of type IDBCursorDirection.");
        var request = makeRequest(IDBRequest.prototype, store, store.transaction);
        var cursor = Object.create(keysOnly ? IDBCursor.prototype : IDBCursorWithValue.prototype);
        var state = privateOf(cursor);
        state.at = -1;
        cursor.source = store;
        cursor.direction = direction;
        cursor.request = request;
        // The entry at `at` on, moved past `skip` more (and up to `target`, a key to reach).
        state.step = function (callbacks, skip, target) {
            var forward = direction.charAt(0) === 'n';
            var at = state.at + 1;
            for (; at < state.entries.length; at++) {
                var entryKey = state.entries[at][0];
                if (target !== undefined && compareKeys(entryKey, target) * (forward ? 1 : -1) < 0) continue;
                if (skip-- > 1) continue;
                break;
            }
            state.at = at;
            if (at >= state.entries.length) return callbacks.succeed(null);
            if (!keysOnly) {
                try {
                    cursor.value = entryValue(store, state.entries[at]);
                } catch (e) {
                    return callbacks.fail(idbError('UnknownError', 'The stored record could not be read.'));
                }
            }
            cursor.key = cursor.primaryKey = state.entries[at][0];
            state.gotValue = true;
            callbacks.succeed(cursor);
        };
        return placeRequest(store.transaction, request, function (native, callbacks) {
            readEntries(store, native, {
                succeed: function (entries) {
                    if (direction.charAt(0) === 'p') entries.reverse();
                    if (direction.indexOf('unique') > 0) {
                        entries = entries.filter(function (entry, i) {
                            return i === 0 || compareKeys(entry[0], entries[i - 1][0]) !== 0;
                        });
                    }
                    state.entries = entries;
                    state.step(callbacks, 1);
                },
                fail: callbacks.fail
            }, keysOnly, key, function (entries) { return entries; });
        });
    }
    // The next step of a cursor: a new round of its request.
    function advanceCursor(cursor, skip, target) {
        var state = privateOf(cursor), request = cursor.request, transaction = cursor.source.transaction;
        requireActive(transaction, false);
        if (!state.gotValue) throw idbError('InvalidStateError', 'The cursor is being iterated or has iterated past its end.');
        state.gotValue = false;
        request.readyState = 'pending';
        placeRequest(transaction, request, function (native, callbacks) {
            soon(function () { state.step(callbacks, skip, target); });
        });
    }
    IDBCursor.prototype['continue'] = function (key) {
        var target;
        if (key !== undefined) {
            target = requireKey(key);
            var forward = this.direction.charAt(0) === 'n';
            if (compareKeys(target, this.key) * (forward ? 1 : -1) <= 0)
                throw idbError('DataError', 'The parameter is less than or equal to this cursor\'s position.');
        }
        advanceCursor(this, 1, target);
    };
    IDBCursor.prototype.advance = function (count) {
        count = Number(count);
        if (!(count >= 1 && count <= 4294967295)) throw new TypeError('The count must be greater than 0.');
        advanceCursor(this, Math.floor(count));
    };

    /* Databases. */
    function storeNameList(names) {
        names.sort();
        names.contains = function (name) { return names.indexOf(String(name)) >= 0; };
        names.item = function (i) { return names[i] === undefined ? null : names[i]; };
        return names;
    }
    var IDBDatabase = idbClass(EventTarget);
    function makeDatabase(native, name) {
        var db = Object.create(IDBDatabase.prototype);
        var state = privateOf(db);
        state.native = native;
        state.live = [];
        state.storeNames = function () {
            try { return JSON.parse(native.db_objectStoreNames()); } catch (e) { return []; }
        };
        db.name = name;
        db.version = native.db_version();
        db.onabort = db.onclose = db.onerror = db.onversionchange = null;
        return db;
    }
    Object.defineProperty(IDBDatabase.prototype, 'objectStoreNames', {
        get: function () { return storeNameList(privateOf(this).storeNames()); }
    });
    function runningUpgrade(db) {
        var upgrade = privateOf(db).upgrade;
        return upgrade && !privateOf(upgrade).finished ? upgrade : null;
    }
    IDBDatabase.prototype.createObjectStore = function (name, options) {
        var state = privateOf(this), upgrade = runningUpgrade(this);
        name = String(name);
        if (!upgrade) throw idbError('InvalidStateError', 'The database is not running a version change transaction.');
        var keyPath = options && options.keyPath !== undefined ? options.keyPath : null;
        var autoIncrement = !!(options && options.autoIncrement);
        if (Array.isArray(keyPath))
            throw idbError('NotSupportedError', 'Key paths of several properties are not supported.');
        if (keyPath !== null) {
            keyPath = String(keyPath);
            if (!/^$|^[A-Za-z_$][\w$]*(\.[A-Za-z_$][\w$]*)*$/.test(keyPath))
                throw idbError('SyntaxError', 'The keyPath option is not a valid key path.');
        }
        if (autoIncrement && keyPath === '')
            throw idbError('InvalidAccessError', 'The keyPath option is empty and the autoIncrement option is set.');
        if (state.native.trans_objectStore(name)) throw idbError('ConstraintError', 'An object store with the specified name already exists.');
        var given = { autoIncrement: autoIncrement };
        if (keyPath !== null) given.keyPath = keyPath;
        if (state.infos) delete state.infos[name];
        if (!state.native.db_createObjectStore(name, given))
            throw idbError('UnknownError', 'The object store could not be made.');
        var stores = privateOf(upgrade).stores;
        return stores[name] = makeObjectStore(upgrade, name);
    };
    IDBDatabase.prototype.deleteObjectStore = function (name) {
        var upgrade = runningUpgrade(this);
        name = String(name);
        if (!upgrade) throw idbError('InvalidStateError', 'The database is not running a version change transaction.');
        if (!privateOf(this).native.trans_objectStore(name)) throw idbError('NotFoundError', 'No object store named ' + name + '.');
        privateOf(this).native.db_deleteObjectStore(name);
        if (privateOf(this).infos) delete privateOf(this).infos[name];
        delete privateOf(upgrade).stores[name];
    };
    IDBDatabase.prototype.transaction = function (storeNames, mode) {
        var state = privateOf(this);
        if (state.closing || runningUpgrade(this))
            throw idbError('InvalidStateError', 'A version change transaction is running, or the connection is closing.');
        mode = mode === undefined ? 'readonly' : String(mode);
        if (mode !== 'readonly' && mode !== 'readwrite')
            throw new TypeError("The provided value '" + mode + "' is not a valid enum value of type IDBTransactionMode.");
        var names = typeof storeNames === 'string' ? [storeNames] : Array.from(storeNames || [], String);
        names = names.filter(function (name, i) { return names.indexOf(name) === i; });
        names.forEach(function (name) {
            if (!state.native.trans_objectStore(name)) throw idbError('NotFoundError', 'One of the specified object stores was not found.');
        });
        if (names.length === 0) throw idbError('InvalidAccessError', 'The storeNames parameter was empty.');
        return makeTransaction(this, names.sort(), mode, false);
    };
    // The connection closes once its transactions have finished.
    IDBDatabase.prototype.close = function () {
        privateOf(this).closing = true;
        closeIfIdle(this);
    };
    function closeIfIdle(db) {
        var state = privateOf(db);
        if (!state.closing || state.live.length > 0 || state.closed) return;
        state.closed = true;
        state.native.db_close();
    }

    /* Opening: the open waits its turn in the database's queue; an upgrade is a transaction
     * of its own that the request's "success" follows once it completes. */
    function openDatabase(name, version) {
        var request = makeRequest(IDBOpenDBRequest.prototype, null, null);
        request.onupgradeneeded = request.onblocked = null;
        var entry = { mode: 'versionchange', scope: null }, db = null, upgrade = null;
        function finish() { leaveQueue(name, entry); }
        function fail(error) {
            request.readyState = 'done';
            request.result = undefined;
            request.error = error;
            request.transaction = null;
            var failure = sendCatching([request], new Event('error', { bubbles: true, cancelable: true }));
            finish();
            rethrow(failure);
        }
        function succeed() {
            request.transaction = null;
            finish();
            idbRequestSucceeded(request, db);
        }
        entry.start = function () {
            nativeDB.open(name, version, {
                onUpgradeNeeded: function (native, oldVersion) {
                    db = makeDatabase(native, name);
                    upgrade = makeTransaction(db, null, 'versionchange', true);
                    var state = privateOf(upgrade);
                    state.entry = function () { return entry; };
                    state.begun = native.trans_begin();
                    privateOf(db).upgrade = upgrade;
                    state.onComplete = function () {
                        privateOf(db).upgrade = null;
                        if (state.successArrived) succeed();
                        else state.successWaits = true;
                    };
                    state.onAbort = function () {
                        privateOf(db).upgrade = null;
                        db.version = native.db_version();
                        privateOf(db).closing = true;
                        closeIfIdle(db);
                        fail(idbError('AbortError', 'The version change transaction was aborted.'));
                    };
                    request.readyState = 'done';
                    request.result = db;
                    request.transaction = upgrade;
                    var failure = sendCatching([request], new IDBVersionChangeEvent('upgradeneeded', {
                        oldVersion: Number(oldVersion) || 0, newVersion: db.version
                    }));
                    if (failure) abortTransaction(upgrade, idbError('AbortError'));
                    else soon(function () { finishIfDone(upgrade); });
                    rethrow(failure);
                },
                onSuccess: function (native) {
                    if (upgrade) {
                        var state = privateOf(upgrade);
                        state.successArrived = true;
                        if (state.successWaits) succeed();
                        return;
                    }
                    db = makeDatabase(native, name);
                    if (version !== undefined && version < db.version) {
                        privateOf(db).closing = true;
                        closeIfIdle(db);
                        return fail(idbError('VersionError', 'The requested version (' + version +
                                             ') is less than the existing version (' + db.version + ').'));
                    }
                    succeed();
                },
                onError: function () { fail(idbError('UnknownError', 'The database could not be opened.')); }
            });
        };
        enqueue(name, entry);
        return request;
    }
    function IDBFactory() { throw new TypeError('Illegal constructor'); }
    if (nativeDB) {
        var factory = Object.create(IDBFactory.prototype);
        factory.open = function (name, version) {
            name = String(name);
            if (version !== undefined) {
                // A whole number from 1 to 2^53 - 1 (fractions dropped), as the web API takes it.
                version = Math.trunc(Number(version));
                if (!(version >= 1 && version <= Number.MAX_SAFE_INTEGER))
                    throw new TypeError('indexedDB.open: the version must be a number from 1 to 2^53 - 1');
            }
            return openDatabase(name, version);
        };
        factory.deleteDatabase = function (name) {
            var request = makeRequest(IDBOpenDBRequest.prototype, null, null);
            var entry = { mode: 'versionchange', scope: null };
            entry.start = function () {
                var oldVersion = Number(nativeDB.deleteDatabase(String(name))) || 0;
                later(function () {
                    leaveQueue(String(name), entry);
                    idbRequestSucceeded(request, undefined, new IDBVersionChangeEvent('success', {
                        oldVersion: oldVersion, newVersion: null
                    }));
                });
            };
            enqueue(String(name), entry);
            return request;
        };
        factory.cmp = function (a, b) { return compareKeys(requireKey(a), requireKey(b)); };
        global.indexedDB = factory;
        global.IDBFactory = IDBFactory;
        global.IDBDatabase = IDBDatabase;
        global.IDBTransaction = IDBTransaction;
        global.IDBObjectStore = IDBObjectStore;
        global.IDBRequest = IDBRequest;
        global.IDBOpenDBRequest = IDBOpenDBRequest;
        global.IDBCursor = IDBCursor;
        global.IDBCursorWithValue = IDBCursorWithValue;
        global.IDBVersionChangeEvent = IDBVersionChangeEvent;
    }
