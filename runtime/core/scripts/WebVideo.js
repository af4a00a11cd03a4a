    /* WebVideo.js: video elements over the native video player. Included inside the page
     * script's function after the document section. */
    /* Video elements: a native player behind the game, fed with the local copy of src. */
    var videoProto = protoOf('HTMLVideoElement');
    var NativeVideo = nimbo.NativeVideo;
    if (videoProto && NativeVideo) {
        // The player's listeners are held by the runtime, so they reach the element only
        // weakly: an element that the page dropped goes with its player and what it decoded.
        // One that plays (or waits to) is kept until it ends, as the web keeps it.
        var playingVideos = new Set();
        var weakly = typeof WeakRef === 'function'
            ? function (object) { var ref = new WeakRef(object); return function () { return ref.deref(); }; }
            : function (object) { return function () { return object; }; };
        // The listener of one of the player's events: it knows the element only through
        // `elementNow`, and nothing of the player (a closure made in videoPlayer would hold
        // both).
        var videoRelay = function (elementNow, type) {
            return function () {
                var video = elementNow();
                if (!video) return;
                var state = privateOf(video);
                if (type === 'canplay') {
                    state.ready = true;
                    // A play() asked for before the video could play starts it now.
                    if (state.playPending) {
                        state.playPending = false;
                        state.player.play();
                    }
                } else if (type !== 'waiting') {
                    playingVideos.delete(video);
                }
                deliver(video, type);
            };
        };
        var videoPlayer = function (element) {
            var state = privateOf(element);
            if (!state.player) {
                state.player = new NativeVideo();
                var elementNow = weakly(element);
                ['canplay', 'ended', 'error', 'waiting'].forEach(function (type) {
                    state.player.addEventListener(type, videoRelay(elementNow, type));
                });
                var style = styleOf(element);
                if (style) {
                    style.position = 'absolute';
                    style.left = '0';
                    style.top = '0';
                    style.zIndex = '-88888';
                }
            }
            return state.player;
        };
        videoProto.load = function () {
            var state = privateOf(this), player = videoPlayer(this), src = this.src;
            // Each load is the element's newest: an older one's file comes too late to count.
            var load = state.loads = (state.loads || 0) + 1;
            state.ready = false;
            state.loadedSrc = src;
            if (!src) return;
            // The player plays the local file its own src names.
            function loadFile(path) {
                if (state.loads !== load) return;
                player.src = String(path);
                player.load();
            }
            // A blob: address plays its Blob (as registered now) from a file of its bytes.
            if (isObjectUrl(src)) {
                var blob = objectUrlBlob(src);
                if (!blob) downloadFailed(src, 0);
                else fileOfBytes(blobBytes(blob), function (path) { if (path) loadFile(path); });
                return;
            }
            nimbo.loadResource(String(src), {
                onSuccess: function (url, path) { loadFile(path); },
                onError: function (record) { downloadFailed(src, errorCode(record)); },
                onTimeout: function (record) { downloadFailed(src, errorCode(record)); }
            });
        };
        // A new src loads, as on the web.
        Object.defineProperty(videoProto, 'src', {
            get: function () { return urlProperty(this, 'src'); },
            set: function (value) {
                setUrlProperty(this, 'src', value);
                this.load();
            },
            configurable: true
        });
        // A video that cannot play yet (still loading, or never loaded) plays once it can.
        videoProto.play = function () {
            var state = privateOf(this), player = videoPlayer(this);
            playingVideos.add(this);
            if (state.ready) {
                player.play();
                return;
            }
            state.playPending = true;
            if (state.loadedSrc !== this.src) this.load();
        };
        videoProto.pause = function () {
            privateOf(this).playPending = false;
            playingVideos.delete(this);
            videoPlayer(this).pause();
        };
        videoProto.canPlayType = function () { return false; };
        ['currentTime', 'volume'].forEach(function (name) {
            Object.defineProperty(videoProto, name, {
                get: function () { return videoPlayer(this)[name]; },
                set: function (value) { videoPlayer(this)[name] = value; },
                configurable: true
            });
        });
        ['duration', 'videoWidth', 'videoHeight'].forEach(function (name) {
            var from = name === 'videoWidth' ? 'width' : name === 'videoHeight' ? 'height' : name;
            Object.defineProperty(videoProto, name, { get: function () { return videoPlayer(this)[from]; }, configurable: true });
        });
    }
