    /* WebVideo.js: video elements over the native video player. Included inside the page
     * script's function after the document section. */
    /* Video elements: a native player behind the game, fed with the local copy of src. */
    var videoProto = protoOf('HTMLVideoElement');
    var NativeVideo = nimbo.NativeVideo;
    if (videoProto && NativeVideo) {
        var videoPlayer = function (element) {
            var state = privateOf(element);
            if (!state.player) {
                var player = state.player = new NativeVideo();
                // A play() asked for before the video could play starts it once it can.
                player.addEventListener('canplay', function () {
                    state.ready = true;
                    if (!state.playPending) return;
                    state.playPending = false;
                    player.play();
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
            if (state.ready) {
                player.play();
                return;
            }
            state.playPending = true;
            if (state.loadedSrc !== this.src) this.load();
        };
        videoProto.pause = function () {
            privateOf(this).playPending = false;
            videoPlayer(this).pause();
        };
        videoProto.canPlayType = function () { return false; };
        // Media events are the player's.
        videoProto.addEventListener = function (type, listener) { videoPlayer(this).addEventListener(type, listener); };
        videoProto.removeEventListener = function (type, listener) { videoPlayer(this).removeEventListener(type, listener); };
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
