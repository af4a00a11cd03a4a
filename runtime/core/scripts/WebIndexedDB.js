    /* WebIndexedDB.js: IndexedDB over the native database functions. Included inside the page
     * script's function. */
    /* IndexedDB: requests, databases, transactions, object stores and cursors over the
     * native database functions. Rows come back as JSON texts. */
    var nativeDB = nimbo.indexedDB;
    function IDBRequest(source, transaction) {
        makeEventTarget(this);
        this.result = undefined;
        this.error = null;
        this.source = source || null;
        this.transaction = transaction || null;
        this.readyState = 'pending';
    }
    function settleRequest(request, ok, result) {
        request.readyState = 'done';
        if (ok) {
            request.result = result;
            fire(request, 'success');
        } else {
            request.error = { name: 'UnknownError', message: 'request failed' };
            fire(request, 'error');
        }
    }
    /* Structured values. A record property that is no number, boolean or string (null, an
     * object, an array, a Date, a Map, a Set, an ArrayBuffer or a view on one) is kept as a
     * JSON text in which strings, booleans, finite numbers and null stand as themselves and
     * everything else is a one-member object:
     *   {"o": {name: value, ...}} an object (its own enumerable properties), {"a": [...]}
     *   an array, {"d": time} a Date, {"m": [key, value, ...]} a Map, {"s": [...]} a Set,
     *   {"y": base64} an ArrayBuffer, {"v": [kind, buffer, byteOffset, length]} a view,
     *   {"n": "NaN"} a number JSON cannot spell (also "-0"), {"u": 0} undefined, {"i": "12"}
     *   a BigInt, and {"r": k} the k-th object met before (shared or cyclic).
     * The structured properties of one record are encoded in turn, counting the objects
     * they meet together, so that an object two properties share stays one object; each
     * is kept as [its turn, its encoded value], and they are decoded in that order.
     * What cannot be cloned (a function, a symbol) throws DataCloneError, as on the web. */
    var base64Digits = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
    function bytesToBase64(bytes) {
        var out = '';
        for (var i = 0; i < bytes.length; i += 3) {
            var n = (bytes[i] << 16) | ((bytes[i + 1] | 0) << 8) | (bytes[i + 2] | 0);
            out += base64Digits[n >> 18] + base64Digits[(n >> 12) & 63] +
                (i + 1 < bytes.length ? base64Digits[(n >> 6) & 63] : '=') +
                (i + 2 < bytes.length ? base64Digits[n & 63] : '=');
        }
        return out;
    }
    function base64ToBytes(text) {
        text = String(text).replace(/=+$/, '');
        var bytes = new Uint8Array((text.length * 3) >> 2), at = 0, n = 0, bits = 0;
        for (var i = 0; i < text.length; i++) {
            n = (n << 6) | base64Digits.indexOf(text[i]);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes[at++] = (n >> bits) & 255;
            }
        }
        return bytes;
    }
    var viewKinds = ['Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array',
                     'Uint32Array', 'Float32Array', 'Float64Array', 'BigInt64Array', 'BigUint64Array', 'DataView'];
    function dataCloneError(what) {
        return new DOMException("Failed to execute 'put' on 'IDBObjectStore': " + what + ' could not be cloned.',
                                'DataCloneError');
    }
    // The encoded value; `seen` maps the objects met so far (in this record) to their number.
    function encodeClone(value, seen) {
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
                    throw dataCloneError(typeof v === 'function' ? 'a function' : String(typeof v));
            }
            if (seen.has(v)) return { r: seen.get(v) };
            seen.set(v, seen.size);
            var out;
            if (Array.isArray(v)) {
                out = [];
                for (var i = 0; i < v.length; i++) out.push(encode(v[i]));
                return { a: out };
            }
            if (v instanceof Date) return { d: encode(v.getTime()) };
            if (v instanceof ArrayBuffer) return { y: bytesToBase64(new Uint8Array(v)) };
            if (ArrayBuffer.isView(v)) {
                var kind = Object.prototype.toString.call(v).slice(8, -1);
                if (viewKinds.indexOf(kind) < 0) throw dataCloneError('a ' + kind);
                return { v: [kind, encode(v.buffer), v.byteOffset, kind === 'DataView' ? v.byteLength : v.length] };
            }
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
            out = {};
            Object.keys(v).forEach(function (key) { out[key] = encode(v[key]); });
            return { o: out };
        }
        return encode(value);
    }
    // The value of an encoded one; `seen` holds the objects made so far (in this record).
    function decodeClone(node, seen) {
        function decode(node) {
            if (node === null || typeof node !== 'object') return node;
            var tag = Object.keys(node)[0], body = node[tag], at, out;
            switch (tag) {
                case 'n': return Number(body);
                case 'u': return undefined;
                case 'i': return typeof BigInt === 'function' ? BigInt(body) : Number(body);
                case 'r': return seen[body];
                case 'd': out = new Date(decode(body)); seen.push(out); return out;
                case 'y': out = base64ToBytes(body).buffer; seen.push(out); return out;
                case 'v':
                    at = seen.push(null) - 1;
                    var View = viewKinds.indexOf(body[0]) >= 0 ? global[body[0]] : Uint8Array;
                    out = new View(decode(body[1]), body[2], body[3]);
                    seen[at] = out;
                    return out;
                case 'a':
                    out = [];
                    seen.push(out);
                    body.forEach(function (item, i) { out[i] = decode(item); });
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
                    Object.keys(body || {}).forEach(function (key) {
                        // Defined, not assigned: a property named "__proto__" stays a property.
                        Object.defineProperty(out, key, { value: decode(body[key]), writable: true, enumerable: true,
                                                          configurable: true });
                    });
                    return out;
            }
        }
        return decode(node);
    }
    function setOwn(object, key, value) {
        Object.defineProperty(object, key, { value: value, writable: true, enumerable: true, configurable: true });
    }
    /* A value given with its key (put(value, key) and add(value, key), as a store without a
     * key path takes them) is kept whole: the key in the key column and the value, whatever
     * it is, in the column "value" as the clone ["value", its encoded value]. The text in
     * place of a turn tells it from a record property of that name, whose turn is a number
     * (and from the rows of earlier versions, which spread such a value over the columns
     * beside its key, and read as they did). */
    var wholeValueColumn = 'value';
    function wholeValueOf(row) {
        var field = row[wholeValueColumn];
        if (field === null || typeof field !== 'object' || !('clone' in field)) return null;
        var kept = JSON.parse(field.clone);
        return kept[0] === wholeValueColumn ? { value: decodeClone(kept[1], []) } : null;
    }
    // Row values are numbers, booleans and strings; a number that JSON cannot spell (NaN,
    // Infinity, -Infinity) comes as {"number": its text}, a structured value as
    // {"clone": its text}. A row is the record it holds: its properties, or the value kept
    // whole.
    function reviveRow(row) {
        if (row === null || typeof row !== 'object') return row;
        var whole = wholeValueOf(row);
        if (whole) return whole.value;
        var clones = [];
        Object.keys(row).forEach(function (key) {
            var value = row[key];
            if (value === null || typeof value !== 'object') return;
            if ('clone' in value) clones.push({ key: key, kept: JSON.parse(value.clone) });
            else setOwn(row, key, Number(value.number));
        });
        clones.sort(function (a, b) { return a.kept[0] - b.kept[0]; });
        var seen = [];
        clones.forEach(function (clone) { setOwn(row, clone.key, decodeClone(clone.kept[1], seen)); });
        return row;
    }
    // The key a row is stored under: its key column, revived as a record property is.
    function keyOfRow(row, keyPath) {
        if (row === null || typeof row !== 'object') return undefined;
        var key = row[keyPath];
        if (key === null || typeof key !== 'object') return key;
        return 'clone' in key ? decodeClone(JSON.parse(key.clone)[1], []) : Number(key.number);
    }
    function parseRow(text) {
        if (text === '' || text === undefined || text === null) return undefined;
        try {
            var parsed = JSON.parse(text);
            return Array.isArray(parsed) ? parsed.map(reviveRow) : reviveRow(parsed);
        } catch (e) {
            return text;
        }
    }
    function IDBTransaction(db, mode) {
        makeEventTarget(this);
        this.db = db;
        this.mode = mode || 'readonly';
        privateOf(this).pending = 0;
        var transaction = this;
        later(function () { finishTransaction(transaction); });
    }
    function finishTransaction(transaction) {
        var state = privateOf(transaction);
        if (state.pending > 0 || state.done) return;
        state.done = true;
        fire(transaction, 'complete');
    }
    IDBTransaction.prototype.objectStore = function (name) {
        var native = privateOf(this.db).native;
        if (!native || !native.trans_objectStore(String(name))) throw new Error('NotFoundError: no object store ' + name);
        return new IDBObjectStore(this.db, String(name), this);
    };
    IDBTransaction.prototype.abort = function () {};
    function IDBObjectStore(db, name, transaction) {
        this.name = name;
        this.transaction = transaction || null;
        privateOf(this).db = db;
        var native = privateOf(db).native;
        this.keyPath = native ? native.store_getKeyPath(name) : 'id';
        this.autoIncrement = false;
        this.indexNames = [];
    }
    // Runs one native store call with callbacks that settle a new request.
    function storeRequest(store, convert, call) {
        var request = new IDBRequest(store, store.transaction);
        var transaction = store.transaction;
        if (transaction) privateOf(transaction).pending++;
        function done() {
            if (!transaction) return;
            privateOf(transaction).pending--;
            later(function () { finishTransaction(transaction); });
        }
        call(privateOf(privateOf(store).db).native, {
            onSuccess: function (value) {
                settleRequest(request, true, convert ? convert(value) : value);
                done();
            },
            onError: function () {
                settleRequest(request, false);
                done();
            }
        });
        return request;
    }
    // The record the native store keeps: the value's own properties, each structured one
    // as {clone: its encoded text} (see encodeClone), or with a key the key and the value
    // kept whole (see wholeValueColumn). Throws DataCloneError for what cannot be cloned.
    function recordOf(store, value, key) {
        var record = {}, seen = new Map(), turn = 0;
        if (key !== undefined && store.keyPath !== wholeValueColumn) {
            record[store.keyPath] = key;
            record[wholeValueColumn] = { clone: JSON.stringify([wholeValueColumn, encodeClone(value, seen)]) };
            return record;
        }
        function field(v) {
            var plain = typeof v === 'string' || typeof v === 'boolean' || typeof v === 'number';
            return plain ? v : { clone: JSON.stringify([turn++, encodeClone(v, seen)]) };
        }
        if (value && typeof value === 'object') Object.keys(value).forEach(function (k) { record[k] = field(value[k]); });
        else record.value = field(value);
        if (key !== undefined) record[store.keyPath] = key;
        return record;
    }
    IDBObjectStore.prototype.add = function (value, key) {
        var store = this, record = recordOf(this, value, key);
        return storeRequest(this, function () { return record[store.keyPath]; }, function (n, cb) {
            n.store_add(store.name, cb, record, String(record[store.keyPath]));
        });
    };
    IDBObjectStore.prototype.put = function (value, key) {
        var store = this, record = recordOf(this, value, key);
        return storeRequest(this, function () { return record[store.keyPath]; }, function (n, cb) {
            n.store_put(store.name, cb, store.keyPath, record, String(record[store.keyPath]));
        });
    };
    IDBObjectStore.prototype.get = function (key) {
        var store = this;
        return storeRequest(this, parseRow, function (n, cb) { n.store_get(store.name, cb, store.keyPath, key); });
    };
    IDBObjectStore.prototype['delete'] = function (key) {
        var store = this;
        return storeRequest(this, function () { return undefined; }, function (n, cb) { n.store_delete(store.name, cb, key); });
    };
    IDBObjectStore.prototype.clear = function () {
        var store = this;
        return storeRequest(this, function () { return undefined; }, function (n, cb) { n.store_clear(store.name, cb); });
    };
    IDBObjectStore.prototype.count = function (key) {
        var store = this;
        return storeRequest(this, null, function (n, cb) {
            n.store_count(store.name, cb, key === undefined ? '' : String(key));
        });
    };
    function rowsOf(text) {
        var rows = parseRow(text);
        return Array.isArray(rows) ? rows : [];
    }
    // The rows of a list text as [key, record] pairs (the record left out for keys only);
    // none when the text is no list of rows.
    function entriesOf(text, keyPath, keysOnly) {
        try {
            var rows = JSON.parse(text);
            if (!Array.isArray(rows)) return [];
            return rows.map(function (row) {
                return [keyOfRow(row, keyPath), keysOnly ? undefined : reviveRow(row)];
            });
        } catch (e) {
            return [];
        }
    }
    IDBObjectStore.prototype.getAll = function () {
        var store = this;
        return storeRequest(this, rowsOf, function (n, cb) { n.store_openCursor(store.name, cb); });
    };
    // A cursor walks the rows read at once; each continue() delivers the next on a later turn.
    function openCursor(store, keysOnly) {
        var request = new IDBRequest(store, store.transaction);
        var transaction = store.transaction;
        if (transaction) privateOf(transaction).pending++;
        function step(entries, at) {
            if (at >= entries.length) {
                settleRequest(request, true, null);
                if (transaction) {
                    privateOf(transaction).pending--;
                    later(function () { finishTransaction(transaction); });
                }
                return;
            }
            var key = entries[at][0];
            settleRequest(request, true, {
                key: key, primaryKey: key, value: entries[at][1], source: store,
                'continue': function () { later(function () { step(entries, at + 1); }); },
                advance: function (count) { later(function () { step(entries, at + (count | 0)); }); }
            });
        }
        var native = privateOf(privateOf(store).db).native;
        var callbacks = {
            onSuccess: function (text) { step(entriesOf(text, store.keyPath, keysOnly), 0); },
            onError: function () {
                settleRequest(request, false);
                if (transaction) privateOf(transaction).pending--;
            }
        };
        if (keysOnly) native.store_openKeyCursor(store.name, callbacks, store.keyPath);
        else native.store_openCursor(store.name, callbacks);
        return request;
    }
    IDBObjectStore.prototype.openCursor = function () { return openCursor(this, false); };
    IDBObjectStore.prototype.openKeyCursor = function () { return openCursor(this, true); };
    IDBObjectStore.prototype.createIndex = function (name, keyPath, options) {
        privateOf(privateOf(this).db).native.store_createIndex(this.name, String(name), String(keyPath), !!(options && options.unique));
        this.indexNames.push(String(name));
        return { name: String(name), keyPath: keyPath, unique: !!(options && options.unique), objectStore: this };
    };
    IDBObjectStore.prototype.deleteIndex = function (name) {
        privateOf(privateOf(this).db).native.store_deleteIndex(this.name, String(name));
    };
    function IDBDatabase(native, name, version) {
        makeEventTarget(this);
        privateOf(this).native = native;
        privateOf(this).stores = [];
        this.name = name;
        this.version = version;
    }
    Object.defineProperty(IDBDatabase.prototype, 'objectStoreNames', {
        get: function () {
            var db = this, names = privateOf(this).stores.filter(function (name) {
                return privateOf(db).native.trans_objectStore(name);
            });
            names.contains = function (name) { return privateOf(db).native.trans_objectStore(String(name)); };
            names.item = function (i) { return names[i] === undefined ? null : names[i]; };
            return names;
        }
    });
    IDBDatabase.prototype.createObjectStore = function (name, options) {
        name = String(name);
        privateOf(this).native.db_createObjectStore(name, options || {});
        if (privateOf(this).stores.indexOf(name) < 0) privateOf(this).stores.push(name);
        return new IDBObjectStore(this, name, privateOf(this).upgrade || null);
    };
    IDBDatabase.prototype.deleteObjectStore = function (name) { privateOf(this).native.db_deleteObjectStore(String(name)); };
    IDBDatabase.prototype.transaction = function (names, mode) { return new IDBTransaction(this, mode); };
    IDBDatabase.prototype.close = function () { privateOf(this).native.db_close(); };
    if (nativeDB) {
        global.indexedDB = {
            open: function (name, version) {
                name = String(name);
                if (version === undefined) {
                    version = 1;
                } else {
                    // A whole number from 1 to 2^53 - 1 (fractions dropped), as the web API takes it.
                    version = Math.trunc(Number(version));
                    if (!(version >= 1 && version <= Number.MAX_SAFE_INTEGER))
                        throw new TypeError('indexedDB.open: the version must be a number from 1 to 2^53 - 1');
                }
                var request = new IDBRequest(null, null), db = null;
                function databaseOf(native) {
                    if (!db) db = new IDBDatabase(native, name, version);
                    return db;
                }
                later(function () {
                    nativeDB.open(name, version, {
                        onUpgradeNeeded: function (native) {
                            var database = databaseOf(native);
                            var upgrade = new IDBTransaction(database, 'versionchange');
                            privateOf(database).upgrade = upgrade;
                            request.result = database;
                            request.transaction = upgrade;
                            fire(request, 'upgradeneeded', { oldVersion: 0, newVersion: version });
                            privateOf(database).upgrade = null;
                        },
                        onSuccess: function (native) {
                            request.transaction = null;
                            settleRequest(request, true, databaseOf(native));
                        },
                        onError: function () { settleRequest(request, false); }
                    });
                });
                return request;
            },
            deleteDatabase: function (name) {
                var request = new IDBRequest(null, null);
                nativeDB.deleteDatabase(String(name));
                later(function () { settleRequest(request, true, undefined); });
                return request;
            },
            cmp: function (a, b) { return nativeDB.cmp(String(a), String(b)); }
        };
    }
