    /* ColorParser.js: CSS colour texts as one 32-bit number 0xRRGGBBAA (red in the highest
     * byte, alpha in the lowest), for the canvas 2D styles and the element styles alike. The
     * page script and the mini-game script include it inside their own function.
     *
     * Forms: "#" with 3, 4, 6 or 8 hex digits; rgb() and hsl() with their aliases rgba() and
     * hsla(), in the comma syntax and the space syntax with an alpha after "/" (below); the
     * 148 CSS colour words and "transparent", in any letter case. A malformed functional form
     * logs "parseColorString error: "; every value that gives no colour logs
     * "parseColorString failed: (value)". parseColour gives undefined for it (a canvas style
     * keeps the one it had, as on the web); parseColorString reads it as opaque white
     * (element styles). */
    var NAMED_COLOUR_TEXT =
        'aliceblue:f0f8ff antiquewhite:faebd7 aqua:00ffff aquamarine:7fffd4 azure:f0ffff beige:f5f5dc ' +
        'bisque:ffe4c4 black:000000 blanchedalmond:ffebcd blue:0000ff blueviolet:8a2be2 brown:a52a2a ' +
        'burlywood:deb887 cadetblue:5f9ea0 chartreuse:7fff00 chocolate:d2691e coral:ff7f50 ' +
        'cornflowerblue:6495ed cornsilk:fff8dc crimson:dc143c cyan:00ffff darkblue:00008b darkcyan:008b8b ' +
        'darkgoldenrod:b8860b darkgray:a9a9a9 darkgreen:006400 darkgrey:a9a9a9 darkkhaki:bdb76b ' +
        'darkmagenta:8b008b darkolivegreen:556b2f darkorange:ff8c00 darkorchid:9932cc darkred:8b0000 ' +
        'darksalmon:e9967a darkseagreen:8fbc8f darkslateblue:483d8b darkslategray:2f4f4f darkslategrey:2f4f4f ' +
        'darkturquoise:00ced1 darkviolet:9400d3 deeppink:ff1493 deepskyblue:00bfff dimgray:696969 ' +
        'dimgrey:696969 dodgerblue:1e90ff firebrick:b22222 floralwhite:fffaf0 forestgreen:228b22 ' +
        'fuchsia:ff00ff gainsboro:dcdcdc ghostwhite:f8f8ff gold:ffd700 goldenrod:daa520 gray:808080 ' +
        'green:008000 greenyellow:adff2f grey:808080 honeydew:f0fff0 hotpink:ff69b4 indianred:cd5c5c ' +
        'indigo:4b0082 ivory:fffff0 khaki:f0e68c lavender:e6e6fa lavenderblush:fff0f5 lawngreen:7cfc00 ' +
        'lemonchiffon:fffacd lightblue:add8e6 lightcoral:f08080 lightcyan:e0ffff lightgoldenrodyellow:fafad2 ' +
        'lightgray:d3d3d3 lightgreen:90ee90 lightgrey:d3d3d3 lightpink:ffb6c1 lightsalmon:ffa07a ' +
        'lightseagreen:20b2aa lightskyblue:87cefa lightslategray:778899 lightslategrey:778899 ' +
        'lightsteelblue:b0c4de lightyellow:ffffe0 lime:00ff00 limegreen:32cd32 linen:faf0e6 magenta:ff00ff ' +
        'maroon:800000 mediumaquamarine:66cdaa mediumblue:0000cd mediumorchid:ba55d3 mediumpurple:9370db ' +
        'mediumseagreen:3cb371 mediumslateblue:7b68ee mediumspringgreen:00fa9a mediumturquoise:48d1cc ' +
        'mediumvioletred:c71585 midnightblue:191970 mintcream:f5fffa mistyrose:ffe4e1 moccasin:ffe4b5 ' +
        'navajowhite:ffdead navy:000080 oldlace:fdf5e6 olive:808000 olivedrab:6b8e23 orange:ffa500 ' +
        'orangered:ff4500 orchid:da70d6 palegoldenrod:eee8aa palegreen:98fb98 paleturquoise:afeeee ' +
        'palevioletred:db7093 papayawhip:ffefd5 peachpuff:ffdab9 peru:cd853f pink:ffc0cb plum:dda0dd ' +
        'powderblue:b0e0e6 purple:800080 rebeccapurple:663399 red:ff0000 rosybrown:bc8f8f royalblue:4169e1 ' +
        'saddlebrown:8b4513 salmon:fa8072 sandybrown:f4a460 seagreen:2e8b57 seashell:fff5ee sienna:a0522d ' +
        'silver:c0c0c0 skyblue:87ceeb slateblue:6a5acd slategray:708090 slategrey:708090 snow:fffafa ' +
        'springgreen:00ff7f steelblue:4682b4 tan:d2b48c teal:008080 thistle:d8bfd8 tomato:ff6347 ' +
        'turquoise:40e0d0 violet:ee82ee wheat:f5deb3 white:ffffff whitesmoke:f5f5f5 yellow:ffff00 ' +
        'yellowgreen:9acd32';
    // The CSS colour words, each an opaque RRGGBBAA word, and "transparent" (transparent black).
    var NAMED_COLOURS = { transparent: 0 };
    NAMED_COLOUR_TEXT.split(' ').forEach(function (entry) {
        var at = entry.indexOf(':');
        NAMED_COLOURS[entry.substring(0, at)] = ((parseInt(entry.substring(at + 1), 16) << 8) | 0xFF) >>> 0;
    });

    function clampColour(value, low, high) { return value < low ? low : (value > high ? high : value); }
    function packRgba(r, g, b, a) { return (((r & 0xFF) << 24) | ((g & 0xFF) << 16) | ((b & 0xFF) << 8) | (a & 0xFF)) >>> 0; }
    // A fraction 0..1 to the nearest of 256 steps, as browsers keep a colour (0.5 is 128).
    function byteOf(fraction) { return Math.round(255 * clampColour(fraction, 0, 1)); }

    function parseHexColour(digits) {
        if (!/^[0-9a-f]+$/.test(digits)) return undefined;
        if (digits.length === 3 || digits.length === 4) {
            var doubled = '';
            for (var i = 0; i < digits.length; i++) doubled += digits.charAt(i) + digits.charAt(i);
            digits = doubled;
        }
        if (digits.length === 6) return ((parseInt(digits, 16) << 8) | 0xFF) >>> 0;
        if (digits.length === 8) return parseInt(digits, 16) >>> 0;
        return undefined;
    }

    /* rgb() and hsl() as CSS Color 4 reads them. The arguments are CSS tokens: numbers, with
     * "%" or a unit, the word "none" and the delimiters "," and "/". Two syntaxes:
     *   comma: rgb(r, g, b[, a]) with all three channels numbers or all percentages;
     *          hsl(h, s%, l%[, a]); no "none";
     *   space: rgb(r g b[ / a]) with numbers, percentages and "none" mixed freely;
     *          hsl(h s l[ / a]) with s and l numbers or percentages; "none" reads as 0.
     * A hue is a number of degrees or an angle (deg, grad, rad, turn), taken around the
     * circle; channels and alpha (a number 0..1 or a percentage) are clamped to their ranges.
     * Anything else is malformed and changes no style. */
    // One token after optional blanks: a delimiter (1), a number (2) with "%" or a unit (3),
    // a word (4), or the closing parenthesis (5) or the end of the text, which a missing
    // parenthesis ends as in CSS.
    var COLOUR_NUMBER = '([+-]?(?:\\d*\\.\\d+|\\d+)(?:e[+-]?\\d+)?)';
    var COLOUR_WORD = '(?:-?[a-z_]|--)[a-z0-9_-]*';
    var COLOUR_TOKEN = new RegExp('[ \\t\\n\\r\\f]*(?:([,/])|' + COLOUR_NUMBER + '(%|' + COLOUR_WORD + ')?|(' +
                                  COLOUR_WORD + ')|(\\))|$)', 'y');
    var ANGLE_DEGREES = { deg: 1, grad: 0.9, rad: 180 / Math.PI, turn: 360 };

    function wrongColourFormat() { return new Error('wrong format'); }

    function colourTokens(text) {
        var tokens = [];
        COLOUR_TOKEN.lastIndex = text.indexOf('(') + 1;
        for (;;) {
            var m = COLOUR_TOKEN.exec(text);
            if (!m) throw wrongColourFormat();
            if (m[1]) tokens.push({ kind: m[1] });
            else if (m[2]) tokens.push({ kind: 'number', value: Number(m[2]), unit: m[3] || '' });
            else if (m[4]) tokens.push({ kind: 'word', value: m[4] });
            else if (m[5] && COLOUR_TOKEN.lastIndex !== text.length) throw wrongColourFormat();
            else return tokens;
        }
    }

    // The arguments of either syntax: { legacy, values: [3 values], alpha: value or null }.
    function colourArguments(text) {
        var tokens = colourTokens(text), values = [], alpha = null, i;
        var legacy = tokens.some(function (t) { return t.kind === ','; });
        if (legacy) {
            // value , value , value [, value]
            if (tokens.length !== 5 && tokens.length !== 7) throw wrongColourFormat();
            for (i = 0; i < tokens.length; i++) {
                if (tokens[i].kind !== (i % 2 === 1 ? ',' : 'number')) throw wrongColourFormat();
                if (i % 2 === 0) values.push(tokens[i]);
            }
            if (values.length === 4) alpha = values.pop();
        } else {
            // value value value [/ value]
            if (tokens.length !== 3 && tokens.length !== 5) throw wrongColourFormat();
            if (tokens.length === 5 && tokens[3].kind !== '/') throw wrongColourFormat();
            for (i = 0; i < tokens.length; i++) {
                if (i === 3) continue;
                if (tokens[i].kind !== 'number' && !(tokens[i].kind === 'word' && tokens[i].value === 'none'))
                    throw wrongColourFormat();
                if (i < 3) values.push(tokens[i]);
                else alpha = tokens[i];
            }
        }
        return { legacy: legacy, values: values, alpha: alpha };
    }

    function isNone(token) { return token.kind === 'word'; }
    function isPercentage(token) { return token.kind === 'number' && token.unit === '%'; }
    function isPlainNumber(token) { return token.kind === 'number' && token.unit === ''; }

    // A number, or a percentage of `whole`, on the scale 0..whole; none is 0.
    function amountOf(token, whole) {
        if (isNone(token)) return 0;
        if (isPercentage(token)) return token.value * whole / 100;
        if (isPlainNumber(token)) return token.value;
        throw wrongColourFormat();
    }

    function alphaByte(token) { return token ? byteOf(amountOf(token, 1)) : 0xFF; }

    function parseRgbColour(text) {
        var args = colourArguments(text), v = args.values;
        // The comma syntax takes channels of one kind.
        if (args.legacy && !(v.every(isPlainNumber) || v.every(isPercentage))) throw wrongColourFormat();
        function channel(token) { return Math.round(clampColour(amountOf(token, 255), 0, 255)); }
        return packRgba(channel(v[0]), channel(v[1]), channel(v[2]), alphaByte(args.alpha));
    }

    // A hue in degrees, 0 up to 360.
    function hueOf(token) {
        if (isNone(token)) return 0;
        var unit = token.unit === '' ? 1 : Object.prototype.hasOwnProperty.call(ANGLE_DEGREES, token.unit) &&
            ANGLE_DEGREES[token.unit];
        if (!unit) throw wrongColourFormat();
        var degrees = (token.value * unit) % 360;
        if (degrees !== degrees) return 0;  // an infinite angle
        return degrees < 0 ? degrees + 360 : degrees;
    }

    // CSS Color 4's conversion: each channel from its place on the hue circle.
    function parseHslColour(text) {
        var args = colourArguments(text), v = args.values;
        // The comma syntax takes percentages for saturation and lightness.
        if (args.legacy && !(isPercentage(v[1]) && isPercentage(v[2]))) throw wrongColourFormat();
        var hue = hueOf(v[0]);
        // A saturation below 0 is 0, and in the comma syntax one above 100% is 100%; what lies
        // out of range beyond that is clipped channel by channel.
        var s = Math.max(amountOf(v[1], 100) / 100, 0), l = amountOf(v[2], 100) / 100;
        if (args.legacy) s = Math.min(s, 1);
        var a = s * Math.min(l, 1 - l);
        function channel(n) {
            var k = (n + hue / 30) % 12;
            return byteOf(l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1)));
        }
        return packRgba(channel(0), channel(8), channel(4), alphaByte(args.alpha));
    }

    // The forms games set most, "#rgb" and "#rrggbb", read digit by digit: no trimming, case
    // folding, pattern or number parsing for every colour set. Undefined when a digit is not
    // hexadecimal (the full parser then reports it).
    function hexDigitValue(code) {
        if (code >= 48 && code <= 57) return code - 48;
        code |= 32;  // 'A'-'F' as 'a'-'f'
        return code >= 97 && code <= 102 ? code - 87 : -1;
    }
    function parseShortHex(value) {
        // "#rgb" doubles each digit: one digit is a whole channel.
        var short = value.length === 4, colour = 0;
        for (var i = 1; i < value.length; i++) {
            var digit = hexDigitValue(value.charCodeAt(i));
            if (digit < 0) return undefined;
            colour = short ? colour * 256 + digit * 17 : colour * 16 + digit;
        }
        return colour * 256 + 255;
    }

    function parseColour(value) {
        if (typeof value === 'string' && (value.length === 7 || value.length === 4) && value.charCodeAt(0) === 35) {
            var quick = parseShortHex(value);
            if (quick !== undefined) return quick;
        }
        var colour;
        try {
            if (typeof value === 'string') {
                var lower = value.trim().toLowerCase();
                if (lower.charAt(0) === '#') colour = parseHexColour(lower.substring(1));
                else if (lower.indexOf('rgb(') === 0 || lower.indexOf('rgba(') === 0) colour = parseRgbColour(lower);
                else if (lower.indexOf('hsl(') === 0 || lower.indexOf('hsla(') === 0) colour = parseHslColour(lower);
                else if (Object.prototype.hasOwnProperty.call(NAMED_COLOURS, lower)) colour = NAMED_COLOURS[lower];
            }
        } catch (e) {
            console.error('parseColorString error: ' + value + ' (' + (e && e.message) + ')');
            colour = undefined;
        }
        if (colour === undefined || colour !== colour) {
            console.warn('parseColorString failed: (' + value + ')');
            return undefined;
        }
        return colour;
    }

    function parseColorString(value) {
        var colour = parseColour(value);
        return colour === undefined ? 0xFFFFFFFF : colour;
    }
