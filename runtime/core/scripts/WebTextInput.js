    /* WebTextInput.js: input and text-area elements over the runtime's text input: focus,
     * values and the notifications the keyboard sends back. Included inside the page script's
     * function after the document section. */
    var textInput = nimbo.textInput;
    var focusedInput = null;
    var lastInputId = 0;

    // The editor's frame from the element's style chain: positions and scales of the parents,
    // padding, font size and vertical alignment.
    function editorFrame(element) {
        var s = styleState(styleOf(element));
        var x = s.left + s.paddingLeft, y = s.top, scaleX = 1, scaleY = 1, parentHeight = global.innerHeight;
        var parent = element.parentNode;
        var first = true;
        while (parent && typeof parent === 'object' && parent !== global) {
            var p = styleState(styleOf(parent));
            if (first && p.height !== undefined) parentHeight = p.height;
            first = false;
            x = p.left + p.offsetX + x * p.scaleX;
            y = p.top + p.offsetY + y * p.scaleY;
            scaleX *= p.scaleX;
            scaleY *= p.scaleY;
            parent = parent.parentNode;
        }
        var w = (s.width !== undefined ? s.width : 100) * scaleX;
        var fontSize = s.fontSize || 14;
        var h = (s.height !== undefined ? s.height : fontSize + 4) * scaleY;
        var top = s.top;
        if (s.verticalAlign === 2) top = (parentHeight - (s.height || 0)) / 2;
        else if (s.verticalAlign === 1) top = parentHeight - (s.height || 0) - s.paddingBottom;
        if (s.verticalAlign !== 0) y += (top - s.top) * scaleY;
        return { x: x, y: y, w: w, h: h, fontSize: fontSize * scaleY, verticalAlign: s.verticalAlign, color: s.colorValue };
    }
    function showEditor(element, kind) {
        var state = privateOf(element);
        var frame = editorFrame(element);
        state.inputId = ++lastInputId;
        var info = {
            inputType: element.type || 'text',
            text: String(element.value === undefined ? '' : element.value),
            maxLength: element.maxLength,
            x: frame.x, y: frame.y, w: frame.w, h: frame.h,
            font_size: frame.fontSize,
            font_color: frame.color >>> 8,  // the editor takes 0xRRGGBB
            textAlign: String(element.textAlign || 'left'),
            verticalAlign: frame.verticalAlign
        };
        if (textInput && isFunction(textInput.show)) textInput.show(kind, state.inputId, JSON.stringify(info));
    }
    function installInput(name, kind) {
        var proto = protoOf(name);
        if (!proto) return;
        proto.focus = function () {
            if (focusedInput && focusedInput !== this) focusedInput.blur();
            focusedInput = this;
            showEditor(this, kind);
            fire(this, 'focus');
        };
        proto.blur = function () {
            if (focusedInput === this) {
                focusedInput = null;
                if (textInput && isFunction(textInput.hide)) textInput.hide();
            }
            fire(this, 'blur');
        };
        ['value', 'type'].forEach(function (property) {
            Object.defineProperty(proto, property, {
                get: function () {
                    var state = privateOf(this);
                    if (state[property] !== undefined) return state[property];
                    var attribute = this.getAttribute(property);
                    return attribute === null ? (property === 'type' ? 'text' : '') : attribute;
                },
                set: function (value) {
                    privateOf(this)[property] = String(value);
                    if (focusedInput === this) showEditor(this, kind);
                },
                configurable: true
            });
        });
        // The limit as the web reads the attribute: leading digits after blanks (and a plus
        // sign); an attribute without them ("", "abc", "-3") or past 2^31 - 1 sets no limit
        // (-1).
        Object.defineProperty(proto, 'maxLength', {
            get: function () {
                var digits = /^[\t\n\f\r ]*\+?(\d+)/.exec(this.getAttribute('maxlength') || '');
                var limit = digits ? Number(digits[1]) : -1;
                return limit <= 2147483647 ? limit : -1;
            },
            set: function (value) {
                var limit = Number(value) | 0;
                if (limit < 0) {
                    throw new DOMException("Failed to set the 'maxLength' property on '" + name +
                                           "': The value provided (" + limit + ') is not positive or 0.', 'IndexSizeError');
                }
                this.setAttribute('maxlength', String(limit));
            },
            configurable: true
        });
        if (kind === 2) {
            proto.onHeightChanged = function (height) {
                if (focusedInput === this && textInput && isFunction(textInput.setBound)) {
                    var frame = editorFrame(this);
                    textInput.setBound(JSON.stringify({ y: frame.y, height: height }));
                }
            };
        }
    }
    installInput('HTMLInputElement', 1);
    installInput('HTMLTextAreaElement', 2);
    if (textInput) {
        textInput.notify = function (what, value) {
            var element = focusedInput;
            if (!element) return;
            if (what === 1) {
                privateOf(element).value = String(value);
                deliver(element, 'input');
            } else if (what === 2 && privateOf(element).inputId === value) {
                element.blur();
            }
        };
    }
