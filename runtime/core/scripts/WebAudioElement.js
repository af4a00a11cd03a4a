    /* WebAudioElement.js: the page's Audio elements over the native player. Included inside
     * the page script's function before WebAudio.js. */
    /* Audio over the native player: its events reach the page on a later turn. Each source
     * gets a player of its own: a new src drops the player of the old one (its sound stops,
     * its late events and its download are ignored) and loads the new sound. */
    function audioNative(audio) {
        var state = privateOf(audio);
        if (!state.native) {
            var player = createNativeAudio(function (event) {
                if (state.native !== player) return;
                // A looping sound starts again by itself at its end: the web tells no
                // "ended".
                if (event === 'ended' && player.loop) return;
                if (event === 'canplay') state.ready = true;
                if (event === 'error') state.failed = true;
                if (event === 'canplay' || event === 'error') state.playPending = false;
                deliver(audio, event === 'canplay' ? 'canplaythrough' : event);
            });
            state.native = player;
        }
        return state.native;
    }
    // A player for a new source, with the settings of the old one.
    function replaceAudioPlayer(audio) {
        var state = privateOf(audio), old = state.native;
        state.native = null;
        state.ready = state.failed = state.playPending = false;
        state.path = state.sharedPath = undefined;
        var fresh = audioNative(audio);
        if (!old) return;
        if (fresh) {
            fresh.volume = old.volume;
            fresh.loop = old.loop;
            fresh.autoplay = old.autoplay;
        }
        old.destroy();
    }
    function loadAudio(audio, src) {
        var state = privateOf(audio), player = audioNative(audio);
        if (!player) return;
        if (state.sharedPath) {
            player.load(state.sharedPath);
            return;
        }
        if (isObjectUrl(src)) {
            loadAudioObjectUrl(audio, player, src);
            return;
        }
        var status = 200;
        nimbo.loadResource(src, {
            onHeader: function (headers, code) { status = code; },
            onSuccess: function (url, path) {
                if (state.native !== player) return;
                if (status === 200) {
                    state.path = path;
                    player.load(String(path));
                } else {
                    downloadFailed(src, status);
                    player.onLoadError();
                }
            },
            onError: function (record) {
                if (state.native !== player) return;
                downloadFailed(src, errorCode(record));
                player.onLoadError();
            },
            onTimeout: function (record) {
                if (state.native !== player) return;
                downloadFailed(src, errorCode(record));
                player.onLoadError();
            }
        });
    }
    /* The sound of a blob: address is the Blob the address names on the task after the one
     * that set it, as on the web (a revoke in the same task, even in its microtasks, leaves
     * none: "error"); the player reads it from a file of its bytes. */
    function loadAudioObjectUrl(audio, player, url) {
        var state = privateOf(audio);
        later(function () {
            if (state.native !== player) return;
            var blob = objectUrlBlob(url);
            if (!blob) {
                downloadFailed(url, 0);
                player.onLoadError();
                return;
            }
            fileOfBytes(blobBytes(blob), function (path) {
                if (state.native !== player) return;
                if (!path) {
                    player.onLoadError();
                    return;
                }
                state.path = path;
                player.load(path);
            });
        });
    }
    function setAudioSource(audio, value, writesAttribute) {
        var state = privateOf(audio);
        if (state.src !== undefined) replaceAudioPlayer(audio);
        state.src = String(value);
        if (writesAttribute) writeAttribute(audio, 'src', state.src);
        loadAudio(audio, state.src);
    }
    // An Audio is an audio element: made by new Audio() it belongs to no tree; made by
    // document.createElement('audio') it is an element of the tree (`makeAudioElement`).
    function Audio(src) {
        makeEventTarget(this);
        audioNative(this);
        if (src !== undefined && src !== null && src !== '') this.src = src;
    }
    var makeAudioElement = elementBehaviour(Audio.prototype, audioNative, function (audio, name, value) {
        if (name === 'src') setAudioSource(audio, value, false);
    });
    Object.defineProperties(Audio.prototype, {
        // The address as the page's own: a relative one resolved against the page's.
        src: {
            get: function () {
                var src = privateOf(this).src;
                return src ? absoluteUrl(src) : '';
            },
            set: function (value) { setAudioSource(this, value, true); },
            enumerable: true
        },
        // Muting silences the player and keeps the volume, which reads back as it was set.
        muted: {
            get: function () { return !!privateOf(this).muted; },
            set: function (value) {
                var state = privateOf(this), player = audioNative(this);
                if (state.volume === undefined) state.volume = this.volume;
                state.muted = !!value;
                if (player) player.volume = state.muted ? 0 : state.volume;
            }
        },
        tagName: { value: 'AUDIO' },
        nodeName: { value: 'AUDIO' }
    });
    defineAudioProperties(Audio.prototype, audioNative);
    // A volume is a number from 0 to 1: anything else is refused, as on the web. It reads
    // back as the page set it (the player keeps a single-precision one).
    var nativeVolume = Object.getOwnPropertyDescriptor(Audio.prototype, 'volume');
    Object.defineProperty(Audio.prototype, 'volume', {
        get: function () {
            var volume = privateOf(this).volume;
            return volume !== undefined ? volume : nativeVolume.get.call(this);
        },
        set: function (value) {
            var volume = Number(value);
            if (!isFinite(volume))
                throw new TypeError("Failed to set the 'volume' property on 'HTMLMediaElement': The provided double value is non-finite.");
            if (volume < 0 || volume > 1) {
                throw new DOMException("Failed to set the 'volume' property on 'HTMLMediaElement': The volume provided (" +
                                       volume + ') is outside the range [0, 1].', 'IndexSizeError');
            }
            var state = privateOf(this);
            state.volume = volume;
            if (!state.muted) nativeVolume.set.call(this, volume);
        },
        enumerable: true,
        configurable: true
    });
    // A time that is no finite number is refused, as on the web.
    var nativeTime = Object.getOwnPropertyDescriptor(Audio.prototype, 'currentTime');
    Object.defineProperty(Audio.prototype, 'currentTime', {
        get: nativeTime.get,
        set: function (value) {
            var time = Number(value);
            if (!isFinite(time))
                throw new TypeError("Failed to set the 'currentTime' property on 'HTMLMediaElement': The provided double value is non-finite.");
            nativeTime.set.call(this, time);
        },
        enumerable: true,
        configurable: true
    });
    ['pause', 'stop'].forEach(function (name) {
        var native = Audio.prototype[name];
        Audio.prototype[name] = function () {
            privateOf(this).playPending = false;
            native.call(this);
        };
    });
    var playAudio = Audio.prototype.play;
    // A sound still loading starts once it can play; the page hears "play" at once, as on
    // the web (the player itself reports its start only when it can play at once).
    Audio.prototype.play = function () {
        var state = privateOf(this);
        if (!state.ready && !state.failed && !state.playPending) {
            state.playPending = true;
            fireLater(this, 'play');
        }
        playAudio.call(this);
        return typeof Promise === 'function' ? Promise.resolve() : undefined;
    };
    // Loading again a sound that is ready tells the page once more that it can play (engines
    // wait for that after their first touch); a sound still loading tells it when it is ready.
    Audio.prototype.load = function () {
        if (privateOf(this).ready) fireLater(this, 'canplaythrough');
    };
    Audio.prototype.canPlayType = function (type) { return /audio\/(mpeg|mp3|wav|x-wav|ogg|aac|mp4|m4a)/.test(String(type)) ? 'maybe' : ''; };
    Audio.prototype.cloneNode = function () {
        var copy = new Audio();
        var state = privateOf(this), copied = privateOf(copy);
        copied.src = state.src;
        if (state.src !== undefined) writeAttribute(copy, 'src', state.src);
        copied.sharedPath = state.path;
        if (state.path) audioNative(copy).load(state.path);
        else if (state.src !== undefined) loadAudio(copy, state.src);
        return copy;
    };
    Audio.prototype.destroy = function () { var n = privateOf(this).native; if (n) n.destroy(); };
    global.Audio = global.HTMLAudioElement = Audio;
