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
    // Row values are numbers, booleans and strings; a number that JSON cannot spell (NaN,
    // Infinity, -Infinity) comes as {"number": its text}.
    function reviveRowValue(key, value) {
        if (key !== '' && !Array.isArray(this) && value !== null && typeof value === 'object')
            return Number(value.number);
        return value;
    }
    function parseRow(text) {
        if (text === '' || text === undefined || text === null) return undefined;
        try { return JSON.parse(text, reviveRowValue); } catch (e) { return text; }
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
    function recordOf(store, value, key) {
        var record = {};
        if (value && typeof value === 'object') for (var k in value) record[k] = value[k];
        else record.value = value;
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
    IDBObjectStore.prototype.getAll = function () {
        var store = this;
        return storeRequest(this, rowsOf, function (n, cb) { n.store_openCursor(store.name, cb); });
    };
    // A cursor walks the rows read at once; each continue() delivers the next on a later turn.
    function openCursor(store, keysOnly) {
        var request = new IDBRequest(store, store.transaction);
        var transaction = store.transaction;
        if (transaction) privateOf(transaction).pending++;
        function step(rows, at) {
            if (at >= rows.length) {
                settleRequest(request, true, null);
                if (transaction) {
                    privateOf(transaction).pending--;
                    later(function () { finishTransaction(transaction); });
                }
                return;
            }
            var row = rows[at];
            var key = keysOnly ? row : row && row[store.keyPath];
            settleRequest(request, true, {
                key: key, primaryKey: key, value: keysOnly ? undefined : row, source: store,
                'continue': function () { later(function () { step(rows, at + 1); }); },
                advance: function (count) { later(function () { step(rows, at + (count | 0)); }); }
            });
        }
        var native = privateOf(privateOf(store).db).native;
        var callbacks = {
            onSuccess: function (text) { step(rowsOf(text), 0); },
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
