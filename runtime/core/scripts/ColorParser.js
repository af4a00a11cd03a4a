    /* ColorParser.js: CSS colour texts as one 32-bit number 0xRRGGBBAA (red in the highest
     * byte, alpha in the lowest), for the canvas 2D styles and the element styles alike. The
     * page script and the mini-game script include it inside their own function.
     *
     * Forms: "#" with 3, 4, 6 or 8 hex digits; rgb() and rgba() (channels clamped to 0..255,
     * alpha 0..1); hsl() and hsla() (hue clamped to 0..360, saturation and lightness must end
     * in "%" and are clamped to 0..100); and 17 colour names, in any letter case. Channels
     * are cut to 8 bits. A malformed functional form logs "parseColorString error: "; every
     * value that gives no colour logs "parseColorString failed: (value)" and reads as opaque
     * white. */
    var NAMED_COLOURS = {
        aqua: 0x00FFFFFF, black: 0x000000FF, blue: 0x0000FFFF, fuchsia: 0xFF00FFFF, gray: 0x808080FF,
        green: 0x008000FF, lime: 0x00FF00FF, maroon: 0x800000FF, navy: 0x000080FF, olive: 0x808000FF,
        orange: 0xFFA500FF, purple: 0x800080FF, red: 0xFF0000FF, silver: 0xC0C0C0FF, teal: 0x008080FF,
        white: 0xFFFFFFFF, yellow: 0xFFFF00FF
    };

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

    function parseColorString(value) {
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
            return 0xFFFFFFFF;
        }
        return colour;
    }
