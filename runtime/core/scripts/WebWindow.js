    /* WebWindow.js: the window object: the page's globals (the event classes, navigator,
     * screen and the inner size that the runtime's resizes set). Included inside the page
     * script's function after the event and style sections. */
    global.window = global;
    global.self = global;
    makeEventTarget(global);
    global.Event = Event;
    global.EventTarget = EventTarget;
    global.CustomEvent = CustomEvent;
    global.TouchEvent = TouchEvent;

    global.innerWidth = nativeCall('getWindowInnerWidth') || 0;
    global.innerHeight = nativeCall('getWindowInnerHeight') || 0;
    global.pageXOffset = 0;
    global.pageYOffset = 0;
    global.clientLeft = 0;
    global.clientTop = 0;
    // The screen is the view the game fills.
    global.screen = { width: global.innerWidth, height: global.innerHeight,
                      availWidth: global.innerWidth, availHeight: global.innerHeight };
    global.devicePixelRatio = nativeCall('getDevicePixelRatio') || 1;
    var userAgent = String(nativeCall('getUserAgent') || '');
    var slash = userAgent.indexOf('/');
    global.navigator = {
        vendor: 'Nimbo Runtime',
        language: 'zh-CN',
        userAgent: userAgent,
        platform: String(nativeCall('getPlatform') || ''),
        appVersion: slash >= 0 ? userAgent.slice(slash + 1) : userAgent
    };
    // alert() with no message (or undefined) shows the empty text, as on the web.
    global.alert = function (message) {
        var text = message === undefined ? '' : String(message);
        console.log('alert ' + text);
        nativeCall('alert', text);
    };
    global.scrollTo = function () {};
    global.focus = function () {};
    global.ontouchstart = null;
    global.performance = { now: function () { return nimbo.performanceNow(); } };
    global.history = {};
    // btoa takes Latin-1 text only, atob base64 by the web's forgiving rules (ASCII
    // whitespace dropped, one or two '=' only where they make the length a multiple of four,
    // no length of 4n + 1 left): anything else is an InvalidCharacterError the page can catch.
    global.btoa = function (text) {
        text = String(text);
        if (/[^\u0000-\u00ff]/.test(text)) {
            throw new DOMException("Failed to execute 'btoa' on 'Window': The string to be encoded contains " +
                                   'characters outside of the Latin1 range.', 'InvalidCharacterError');
        }
        return nimbo.btoa_atob(text, true);
    };
    global.atob = function (text) {
        var data = String(text).replace(/[\t\n\f\r ]+/g, '');
        if (data.length % 4 === 0) data = data.replace(/==?$/, '');
        if (data.length % 4 === 1 || /[^A-Za-z0-9+\/]/.test(data)) {
            throw new DOMException("Failed to execute 'atob' on 'Window': The string to be decoded is not " +
                                   'correctly encoded.', 'InvalidCharacterError');
        }
        return nimbo.btoa_atob(data, false);
    };

    function setInnerSize(width, height) {
        global.innerWidth = width;
        global.innerHeight = height;
        global.screen.width = global.screen.availWidth = width;
        global.screen.height = global.screen.availHeight = height;
    }
