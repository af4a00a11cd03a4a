    /* WebVideo.js: video elements over the native video player. Included inside the page
     * script's function after the document section. */
    /* Video elements: a native player behind the game, fed with the local copy of src. */
    var videoProto = protoOf('HTMLVideoElement');
    var NativeVideo = nimbo.NativeVideo;
    if (videoProto && NativeVideo) {
        var videoPlayer = function (element) {
            var state = privateOf(element);
            if (!state.player) {
                state.player = new NativeVideo();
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
            var player = videoPlayer(this), src = this.src;
            if (!src) return;
            // A blob: address plays its Blob (as registered now) from a file of its bytes.
            if (isObjectUrl(src)) {
                var blob = objectUrlBlob(src);
                if (!blob) downloadFailed(src, 0);
                else fileOfBytes(blobBytes(blob), function (path) { if (path) player.load(path); });
                return;
            }
            nimbo.loadResource(String(src), {
                onSuccess: function (url, path) { player.load(String(path)); },
                onError: function (record) { downloadFailed(src, errorCode(record)); },
                onTimeout: function (record) { downloadFailed(src, errorCode(record)); }
            });
        };
        videoProto.play = function () { videoPlayer(this).play(); };
        videoProto.pause = function () { videoPlayer(this).pause(); };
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
