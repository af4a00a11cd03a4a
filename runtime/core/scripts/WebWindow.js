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
    global.btoa = function (text) { return nimbo.btoa_atob(String(text), true); };
    global.atob = function (text) { return nimbo.btoa_atob(String(text), false); };

    function setInnerSize(width, height) {
        global.innerWidth = width;
        global.innerHeight = height;
        global.screen.width = global.screen.availWidth = width;
        global.screen.height = global.screen.availHeight = height;
    }
