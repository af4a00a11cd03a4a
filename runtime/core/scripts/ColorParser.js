    /* ColorParser.js: CSS colour texts as one 32-bit number 0xRRGGBBAA (red in the highest
     * byte, alpha in the lowest), for the canvas 2D styles and the element styles alike. The
     * page script and the mini-game script include it inside their own function.
     *
     * Forms: "#" with 3, 4, 6 or 8 hex digits; rgb() and rgba() (channels clamped to 0..255,
     * alpha 0..1); hsl() and hsla() (hue clamped to 0..360, saturation and lightness must end
     * in "%" and are clamped to 0..100); the 148 CSS colour words and "transparent", in any
     * letter case. Channels are cut to 8 bits. A malformed functional form logs
     * "parseColorString error: "; every value that gives no colour logs "parseColorString
     * failed: (value)". parseColour gives undefined for it (a canvas style keeps the one it
     * had, as on the web); parseColorString reads it as opaque white (element styles). */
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
    // Alpha to the nearest of 256 steps, as the HTML canvas keeps it (0.5 is 128).
    function alphaOf(text) { return Math.round(255 * clampColour(Number(text), 0, 1)) & 0xFF; }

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

    // The parts inside the parentheses, blanks removed.
    function colourParts(text) {
        text = text.replace(/\s+/g, '');
        return text.substring(text.indexOf('(') + 1).replace(')', '').split(',');
    }

    function parseRgbColour(text) {
        var parts = colourParts(text);
        function channel(i) { return clampColour(Number(parts[i]), 0, 255) | 0; }
        return packRgba(channel(0), channel(1), channel(2), parts.length > 3 ? alphaOf(parts[3]) : 0xFF);
    }

    function hueToChannel(p, q, t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1 / 6) return p + (q - p) * 6 * t;
        if (t < 1 / 2) return q;
        if (t < 2 / 3) return p + (q - p) * (2 / 3 - t) * 6;
        return p;
    }

    function parseHslColour(text) {
        var parts = colourParts(text);
        function percent(i) {
            var part = parts[i] || '';
            if (part.charAt(part.length - 1) !== '%') throw new Error('wrong format');
            return clampColour(parseFloat(part), 0, 100) / 100;
        }
        var h = clampColour(Number(parts[0]), 0, 360) / 360;
        var s = percent(1), l = percent(2);
        var q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        var p = 2 * l - q;
        var r = (hueToChannel(p, q, h + 1 / 3) * 255) | 0;
        var g = (hueToChannel(p, q, h) * 255) | 0;
        var b = (hueToChannel(p, q, h - 1 / 3) * 255) | 0;
        return packRgba(r, g, b, parts.length > 3 ? alphaOf(parts[3]) : 0xFF);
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
