    /* WebStorage.js: localStorage and sessionStorage over the runtime's stores. Included
     * inside the page script's function. */
    /* localStorage and sessionStorage over the runtime's stores. A write past a store's
     * quota throws QuotaExceededError and changes nothing. As on the web, the items are the
     * storage object's own properties too (Object.keys, `storage.name`, `storage.name = v`,
     * `delete storage.name`); key(i) walks the keys the store held when the page first asked,
     * then those set since, in the order they were first set. */
    function Storage() { illegalConstructor(); }
    var storageStores = new WeakMap();  // a storage object (and its proxy) -> its store
    function storeOf(storage) {
        var store = storageStores.get(storage);
        if (!store) throw new TypeError('Illegal invocation');
        return store;
    }
    Object.defineProperties(Storage.prototype, {
        getItem: { value: function (key) { return storeOf(this).getItem(key); }, writable: true, configurable: true },
        setItem: { value: function (key, value) { storeOf(this).setItem(key, value); }, writable: true, configurable: true },
        removeItem: { value: function (key) { storeOf(this).removeItem(key); }, writable: true, configurable: true },
        clear: { value: function () { storeOf(this).clear(); }, writable: true, configurable: true },
        key: { value: function (index) { return storeOf(this).key(index); }, writable: true, configurable: true },
        length: { get: function () { return storeOf(this).keyMap().size; }, configurable: true }
    });
    Object.defineProperty(Storage.prototype, Symbol.toStringTag, { value: 'Storage' });
    function makeStorage(prefix) {
        // The store's native function with the arguments given (no more): a game may call
        // these thousands of times in one task.
        function call(name, a, b) {
            var fn = nimbo[prefix + name];
            if (!isFunction(fn)) return undefined;
            return arguments.length > 2 ? fn.call(nimbo, a, b) : arguments.length > 1 ? fn.call(nimbo, a) : fn.call(nimbo);
        }
        // The keys: a Map (a key's place is found at once however many there are), read from
        // the store once, and, once asked for, their list.
        var knownKeys = null, keyList = null;
        var store = {
            keyMap: function () {
                if (!knownKeys) {
                    knownKeys = new Map();
                    var stored = call('Keys');
                    if (stored && typeof stored.length === 'number')
                        for (var i = 0; i < stored.length; i++) knownKeys.set(String(stored[i]), true);
                }
                return knownKeys;
            },
            keys: function () { return keyList || (keyList = Array.from(store.keyMap().keys())); },
            getItem: function (key) {
                var value = call('GetItem', String(key));
                return value === undefined ? null : value;
            },
            setItem: function (key, value) {
                key = String(key);
                if (call('SetItem', key, String(value)) === false) {
                    throw new DOMException("Failed to execute 'setItem' on 'Storage': Setting the value of '" + key +
                                           "' exceeded the quota.", 'QuotaExceededError');
                }
                var known = store.keyMap();
                if (!known.has(key)) {
                    known.set(key, true);
                    keyList = null;
                }
            },
            removeItem: function (key) {
                key = String(key);
                call('RemoveItem', key);
                if (store.keyMap().delete(key)) keyList = null;
            },
            clear: function () {
                call('Clear');
                knownKeys = new Map();
                keyList = null;
            },
            // The index as the web takes it: an unsigned 32-bit number (NaN is 0).
            key: function (index) {
                var list = store.keys();
                index = Number(index) >>> 0;
                return index < list.length ? list[index] : null;
            }
        };
        var storage = Object.create(Storage.prototype);
        storageStores.set(storage, store);
        if (typeof Proxy !== 'function') return storage;
        // The storage's members (and symbols) stay members; any other name is an item.
        function isItemName(target, name) { return typeof name === 'string' && !(name in target); }
        var proxy = new Proxy(storage, {
            get: function (target, name, receiver) {
                if (!isItemName(target, name)) return Reflect.get(target, name, receiver);
                var value = store.keyMap().has(name) ? store.getItem(name) : null;
                return value === null ? undefined : value;
            },
            set: function (target, name, value, receiver) {
                if (!isItemName(target, name)) return Reflect.set(target, name, value, receiver);
                store.setItem(name, value);
                return true;
            },
            has: function (target, name) { return !isItemName(target, name) || store.keyMap().has(name); },
            deleteProperty: function (target, name) {
                if (!isItemName(target, name)) return Reflect.deleteProperty(target, name);
                store.removeItem(name);
                return true;
            },
            defineProperty: function (target, name, descriptor) {
                if (!isItemName(target, name)) return Reflect.defineProperty(target, name, descriptor);
                store.setItem(name, descriptor.value);
                return true;
            },
            ownKeys: function (target) {
                return store.keys().filter(function (name) { return isItemName(target, name); })
                    .concat(Reflect.ownKeys(target));
            },
            getOwnPropertyDescriptor: function (target, name) {
                if (!isItemName(target, name) || !store.keyMap().has(name)) return Reflect.getOwnPropertyDescriptor(target, name);
                var value = store.getItem(name);
                if (value === null) return undefined;
                return { value: value, writable: true, enumerable: true, configurable: true };
            }
        });
        storageStores.set(proxy, store);
        return proxy;
    }
    global.Storage = Storage;
    global.localStorage = makeStorage('localStorage');
    global.sessionStorage = makeStorage('sessionStorage');
