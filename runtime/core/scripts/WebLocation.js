    /* WebLocation.js: URL parsing and the window's location object, made from the runtime's
     * entry URL and replaced when the runtime launches the page. Included inside the page
     * script's function. */
    function parseUrl(text) {
        var m = /^([a-zA-Z][a-zA-Z0-9+.-]*:)?(\/\/([^\/?#]*))?([^?#]*)(\?[^#]*)?(#.*)?$/.exec(String(text));
        var parts = { protocol: '', host: '', hostname: '', port: '', pathname: '/', search: '', hash: '' };
        if (!m) return parts;
        parts.protocol = m[1] || '';
        parts.host = m[3] || '';
        var colon = parts.host.lastIndexOf(':');
        if (colon >= 0 && parts.host.indexOf(']', colon) < 0) {
            parts.hostname = parts.host.slice(0, colon);
            parts.port = parts.host.slice(colon + 1);
        } else {
            parts.hostname = parts.host;
        }
        parts.pathname = m[4] || '/';
        parts.search = m[5] && m[5] !== '?' ? m[5] : '';
        parts.hash = m[6] && m[6] !== '#' ? m[6] : '';
        return parts;
    }
    function buildUrl(p) {
        var host = p.hostname + (p.port ? ':' + p.port : '');
        var search = p.search && p.search.charAt(0) !== '?' ? '?' + p.search : p.search;
        var path = p.pathname && p.pathname.charAt(0) !== '/' ? '/' + p.pathname : p.pathname;
        return p.protocol + '//' + host + path + search + p.hash;
    }
    function reloadWith(url) {
        console.log('game reload');
        nativeCall('reload', url);
    }
    // A page address as a browser takes it: a relative one is resolved against the page's;
    // one that differs from the page's only in its fragment moves to that fragment and
    // loads nothing.
    function navigateTo(url) {
        var text = String(url), target = text;
        try {
            target = resolveUrl(text, currentLocation.href);
        } catch (e) { /* a page with no address of its own: the text as it is */ }
        var hash = target.indexOf('#');
        var here = currentLocation.href, hereHash = here.indexOf('#');
        if (hash >= 0 && target.slice(0, hash) === (hereHash >= 0 ? here.slice(0, hereHash) : here)) {
            privateOf(currentLocation).parts.hash = target.length > hash + 1 ? target.slice(hash) : '';
            return;
        }
        reloadWith(target);
    }

    function Location(url) {
        privateOf(this).parts = parseUrl(url);
    }
    function locationPart(name, setter) {
        Object.defineProperty(Location.prototype, name, {
            get: function () { return privateOf(this).parts[name]; },
            set: setter ? function (value) {
                var parts = Object.assign({}, privateOf(this).parts);
                if (setter(parts, String(value)) === false) return;
                reloadWith(buildUrl(parts));
            } : undefined,
            enumerable: true,
            configurable: true
        });
    }
    locationPart('protocol', function (parts, value) {
        if (value.charAt(value.length - 1) !== ':') value += ':';
        if (value !== 'http:' && value !== 'https:') return false;
        parts.protocol = value;
    });
    locationPart('host', function (parts, value) {
        var at = value.lastIndexOf(':');
        parts.hostname = at >= 0 ? value.slice(0, at) : value;
        parts.port = at >= 0 ? value.slice(at + 1) : '';
    });
    locationPart('hostname', function (parts, value) { parts.hostname = value; });
    locationPart('port', function (parts, value) { parts.port = value; });
    locationPart('pathname', function (parts, value) { parts.pathname = value; });
    locationPart('search', function (parts, value) { parts.search = value; });
    // A new fragment moves to it, as a fragment address does: nothing is loaded.
    locationPart('hash', function (parts, value) {
        navigateTo('#' + (value.charAt(0) === '#' ? value.slice(1) : value));
        return false;
    });
    Object.defineProperties(Location.prototype, {
        host: {
            get: function () {
                var p = privateOf(this).parts;
                return p.hostname + (p.port ? ':' + p.port : '');
            },
            set: Object.getOwnPropertyDescriptor(Location.prototype, 'host').set,
            enumerable: true
        },
        origin: {
            get: function () {
                var p = privateOf(this).parts;
                return p.protocol + '//' + this.host;
            },
            enumerable: true
        },
        href: {
            get: function () {
                var p = privateOf(this).parts;
                if (!p.protocol && !p.hostname) return p.pathname + p.search + p.hash;
                return buildUrl(p);
            },
            set: navigateTo,
            enumerable: true
        }
    });
    Location.prototype.reload = function () { reloadWith(''); };
    Location.prototype.assign = Location.prototype.replace = function (url) { navigateTo(url); };
    Location.prototype.toString = function () { return this.href; };

    var currentLocation = new Location(nativeCall('getOption', 'Entry') || '');
    function locationAccessor() {
        return {
            get: function () { return currentLocation; },
            set: navigateTo,
            configurable: true,
            enumerable: true
        };
    }
    Object.defineProperty(global, 'location', locationAccessor());
