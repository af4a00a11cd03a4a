    /* WebStyles.js: the style objects of the page's elements, made on first access; the
     * numbers, colours and transforms they hold go to the element's hooks. Included inside the
     * page script's function after ColorParser.js. */
    var styleNumbers = ['width', 'height', 'left', 'top', 'right', 'bottom', 'paddingLeft', 'paddingBottom', 'fontSize'];
    var styleHooks = { width: 'onWidthChanged', height: 'onHeightChanged', left: 'onLeftChanged', top: 'onTopChanged' };

    function Style(owner) {
        var state = privateOf(this);
        state.owner = owner;
        state.values = {};
        state.texts = {};
        state.scaleX = 1;
        state.scaleY = 1;
        state.offsetX = 0;
        state.offsetY = 0;
        state.transform = '';
        state.color = '';
        state.colorValue = 0x000000FF;  // black until a colour is set
        state.verticalAlign = 'top';
        state.transformOrigin = '';
    }
    function callHook(state, hook, value) {
        var owner = state.owner;
        if (owner && isFunction(owner[hook])) owner[hook](value);
    }
    styleNumbers.forEach(function (name) {
        Object.defineProperty(Style.prototype, name, {
            get: function () {
                var state = privateOf(this);
                return name in state.texts ? state.texts[name] : '';
            },
            set: function (text) {
                var state = privateOf(this);
                state.values[name] = toNumber(text);
                state.texts[name] = String(text);
                if (styleHooks[name]) callHook(state, styleHooks[name], state.values[name]);
            },
            enumerable: true
        });
    });
    Object.defineProperties(Style.prototype, {
        transform: {
            get: function () { return privateOf(this).transform; },
            set: function (text) {
                var state = privateOf(this);
                state.transform = String(text);
                var m = /^\s*matrix\s*\(([^)]*)\)/.exec(state.transform);
                var s = /^\s*scale\s*\(([^)]*)\)/.exec(state.transform);
                if (m) {
                    var v = m[1].split(',').map(parseFloat);
                    state.scaleX = v[0];
                    state.scaleY = v[3];
                    state.offsetX = v[4];
                    state.offsetY = v[5];
                } else if (s) {
                    var w = s[1].split(',').map(parseFloat);
                    state.scaleX = w[0];
                    state.scaleY = w.length > 1 ? w[1] : w[0];
                    state.offsetX = 0;
                    state.offsetY = 0;
                }
                callHook(state, 'onTransformChanged', state.transform);
            },
            enumerable: true
        },
        color: {
            get: function () { return privateOf(this).color; },
            set: function (text) {
                var state = privateOf(this);
                state.color = String(text);
                state.colorValue = parseColorString(state.color);
            },
            enumerable: true
        },
        verticalAlign: {
            get: function () { return privateOf(this).verticalAlign; },
            set: function (text) { privateOf(this).verticalAlign = String(text); },
            enumerable: true
        },
        'transform-origin': {
            get: function () { return privateOf(this).transformOrigin; },
            set: function (text) { privateOf(this).transformOrigin = String(text); },
            enumerable: true
        }
    });
    // The numbers behind a style, for the sections that lay out native views.
    function styleState(style) {
        var state = privateOf(style);
        return {
            left: state.values.left || 0, top: state.values.top || 0,
            width: state.values.width, height: state.values.height,
            paddingLeft: state.values.paddingLeft || 0, paddingBottom: state.values.paddingBottom || 0,
            scaleX: isNaN(state.scaleX) ? 1 : state.scaleX, scaleY: isNaN(state.scaleY) ? 1 : state.scaleY,
            offsetX: state.offsetX || 0, offsetY: state.offsetY || 0,
            color: state.color, colorValue: state.colorValue,
            verticalAlign: state.verticalAlign === 'middle' ? 2 : state.verticalAlign === 'bottom' ? 1 : 0,
            fontSize: state.values.fontSize
        };
    }
    function styleOf(element) {
        if (!element || (typeof element !== 'object' && !isFunction(element))) return null;
        var state = privateOf(element);
        if (!state.style) state.style = new Style(element);
        return state.style;
    }
