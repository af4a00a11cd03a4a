    /* WebImage.js: Image and ImageData over the native images. Included inside the page
     * script's function after the document section. */
    /* Image and ImageData: an Image wraps a native image. Loads of one URL running at the
     * same time share one request; every image waiting on it loads from the local copy, or
     * gets "error" when the request fails. Only the load of an image's latest source counts,
     * as on the web: each source set starts a new round, and a request or a native load
     * that a newer source replaced ends without touching the image. As on the web, an
     * address is fetched once the step of script that set it has ended, so a source replaced
     * in the same step is never asked for, and a request that no image waits for any more is
     * cancelled. */
    // url -> the load of it under way: the images waiting for it (each with the round it waits
    // in) and the request's id
    var imageLoads = {};
    // What waits for the end of the step of script that runs now takes a turn of this (after
    // the microtasks queued before).
    var stepEnded = global.Promise.resolve();
    function imageState(image) {
        var state = privateOf(image);
        if (!state.native) {
            state.native = createNativeImage(function () {
                if (state.nativeRound !== state.sourceRound) return;
                state.complete = true;
                deliver(image, 'load');
            }, function () {
                if (state.nativeRound !== state.sourceRound) return;
                state.complete = state.broken = true;
                deliver(image, 'error');
            });
        }
        return state;
    }
    // Starts the native image's load of the current source: a file path or a data URL.
    // Draws and uploads of the image waiting in the command batch go out first, with the
    // picture the image showed when the script made them.
    function loadNative(state, source, isPath) {
        if (glBatch) glBatch.flush();
        state.nativeRound = state.sourceRound;
        if (isPath) state.native.loadByPath(source);
        else state.native.loadByBase64(source);
    }
    // A picture that did not load is broken: complete, with no size, and "error" fires once,
    // as the web has it.
    function imageFailed(image) {
        var state = imageState(image);
        state.complete = state.broken = true;
        deliver(image, 'error');
    }
    function loadImageUrl(image, url) {
        var state = imageState(image), round = state.sourceRound;
        stepEnded.then(function () {
            if (state.sourceRound !== round) return;
            var load = imageLoads[url], starts = !load;
            if (starts) load = imageLoads[url] = { url: url, waiting: [], id: -1 };
            load.waiting.push({ image: image, round: round });
            state.waitingOn = load;
            if (starts) startImageRequest(load);
        });
    }
    function startImageRequest(load) {
        var url = load.url, status = 200;
        function finish(path, code) {
            if (imageLoads[url] === load) delete imageLoads[url];
            if (code !== undefined) downloadFailed(url, code);
            load.waiting.forEach(function (each) {
                var state = imageState(each.image);
                if (state.sourceRound !== each.round) return;
                state.waitingOn = null;
                if (path === undefined || !state.native) imageFailed(each.image);
                else loadNative(state, String(path), true);
            });
        }
        var id = nimbo.loadResource(url, {
            onHeader: function (headers, code) { status = code; },
            onSuccess: function (requestUrl, path) {
                if (status !== 200) finish(undefined, status);
                else finish(path);
            },
            onError: function (record) { finish(undefined, errorCode(record)); },
            onTimeout: function (record) { finish(undefined, errorCode(record)); }
        });
        if (typeof id === 'number') load.id = id;
    }
    // The image's source changed: the load it waited for is cancelled when, once the step
    // has ended and the sources set in it have joined their loads (the same address again
    // joins this one), no image waits for it any more.
    function leaveImageLoad(state) {
        var load = state.waitingOn;
        state.waitingOn = null;
        if (!load) return;
        stepEnded.then(function () {
            stepEnded.then(function () {
                if (imageLoads[load.url] !== load) return;
                if (load.waiting.some(function (each) { return imageState(each.image).sourceRound === each.round; }))
                    return;
                delete imageLoads[load.url];
                if (load.id > 0) nimbo.abortNetworkTask(load.id);
            });
        });
    }
    function base64OfBytes(bytes) {
        var lib = global.nimbo;
        if (lib && lib.Base64 && isFunction(lib.Base64.encode)) return lib.Base64.encode(bytes);
        return nativeCall('btoa_atob', byteString(bytes), true);
    }
    // A Blob's bytes as a data URL of its type (image/png when it has none). The picture's
    // kind is told by its bytes, not by that type (a download's is often
    // application/octet-stream); a type with a comma or a '#', which would end the address's
    // head or its body, is left out.
    function blobDataUrl(blob) {
        var type = /^[^,#]+$/.test(blob.type) ? blob.type : 'image/png';
        return 'data:' + type + ';base64,' + base64OfBytes(blobBytes(blob));
    }
    /* A picture of a blob: address loads from the Blob the address names once the step of
     * script that set it has ended (after the microtasks queued before): as on the web, a
     * revoke right after setting src leaves nothing to load ("error"), one in a listener of
     * the load does not matter. A newer source set meanwhile takes its place. */
    function loadImageObjectUrl(image, url) {
        var state = imageState(image), round = state.sourceRound;
        stepEnded.then(function () {
            if (state.sourceRound !== round) return;
            var blob = objectUrlBlob(url);
            if (blob && state.native) {
                loadNative(state, blobDataUrl(blob), false);
                return;
            }
            later(function () {
                if (state.sourceRound !== round) return;
                downloadFailed(url, 0);
                imageFailed(image);
            });
        });
    }
    // A new source: the picture it names loads (a Blob's from its bytes). An empty
    // one names none: the image is broken at once and "error" fires on a later turn (unless a
    // newer source took its place by then), as on the web.
    function setImageSource(image, value, writesAttribute) {
        // The value is text before anything changes, as on the web: a conversion that throws
        // leaves the load under way, and a source its toString sets is replaced by this one.
        if (value instanceof Blob) value = blobDataUrl(value);
        var text = String(value === undefined || value === null ? '' : value);
        var state = imageState(image);
        state.complete = false;
        state.broken = false;
        state.sourceRound = (state.sourceRound || 0) + 1;
        leaveImageLoad(state);
        if (writesAttribute) writeAttribute(image, 'src', text);
        if (text === '') {
            var round = state.sourceRound;
            state.complete = state.broken = true;
            later(function () { if (state.sourceRound === round) deliver(image, 'error'); });
            return;
        }
        if (isObjectUrl(text)) {
            loadImageObjectUrl(image, text);
        } else if (isDataUrl(text)) {
            if (state.native) loadNative(state, text, false);
            else imageFailed(image);
        } else {
            loadImageUrl(image, text);
        }
    }
    // The picture's own size: none while the image is broken (an earlier picture is gone).
    var noSize = { width: 0, height: 0 };
    function naturalSize(state) { return state.native && !state.broken ? state.native : noSize; }
    // An Image is an img element: made by new Image() it belongs to no tree; made by
    // document.createElement('img') it is an element of the tree (`makeImageElement`).
    function Image(width, height) {
        makeEventTarget(this);
        imageState(this);
        if (width !== undefined) privateOf(this).width = width;
        if (height !== undefined) privateOf(this).height = height;
    }
    var makeImageElement = elementBehaviour(Image.prototype, imageState, function (image, name, value) {
        if (name === 'src') setImageSource(image, value, false);
    });
    Object.defineProperties(Image.prototype, {
        // The address as the page's own: a relative one resolved against the page's.
        src: {
            get: function () { return urlProperty(this, 'src'); },
            set: function (value) { setImageSource(this, value, true); },
            enumerable: true
        },
        // An image given no source yet has nothing to wait for.
        complete: {
            get: function () { var state = privateOf(this); return !!state.complete || !state.sourceRound; },
            enumerable: true
        },
        width: {
            get: function () {
                var state = privateOf(this);
                return state.width !== undefined ? state.width : naturalSize(state).width;
            },
            set: function (value) { privateOf(this).width = value | 0; },
            enumerable: true
        },
        height: {
            get: function () {
                var state = privateOf(this);
                return state.height !== undefined ? state.height : naturalSize(state).height;
            },
            set: function (value) { privateOf(this).height = value | 0; },
            enumerable: true
        },
        naturalWidth: { get: function () { return naturalSize(privateOf(this)).width; } },
        naturalHeight: { get: function () { return naturalSize(privateOf(this)).height; } },
        nativeImage: { get: function () { return privateOf(this).native || null; } },
        // The last load failed: drawing the image is an error (CanvasFacade.js).
        $broken: { get: function () { return !!privateOf(this).broken; } },
        $nrImageId: { get: function () { var n = privateOf(this).native; return n ? n.imageId : 0; } },
        tagName: { value: 'IMG' },
        nodeName: { value: 'IMG' }
    });
    Image.prototype.dispose = function () {
        var n = privateOf(this).native;
        if (glBatch) glBatch.flush();
        if (n) n.dispose();
    };
    // As on the web, an image without a source, or whose picture failed, has nothing to
    // decode: the promise is rejected with an EncodingError.
    Image.prototype.decode = function () {
        var image = this, state = privateOf(image);
        return new Promise(function (resolve, reject) {
            function fail() { reject(new DOMException('The source image cannot be decoded.', 'EncodingError')); }
            if (!state.sourceRound || (state.complete && state.broken)) return fail();
            if (state.complete) return resolve();
            image.addEventListener('load', function () { resolve(); }, { once: true });
            image.addEventListener('error', fail, { once: true });
        });
    };
    global.Image = global.HTMLImageElement = Image;

    // new ImageData(width, height) or new ImageData(data, width[, height]) over a
    // Uint8ClampedArray of RGBA, the sizes taken as unsigned longs: an empty size, or a height
    // that the data's length does not give, is an IndexSizeError, and data of no whole pixels
    // an InvalidStateError. The size and the data are read-only.
    function ImageData(data, width, height) {
        if (!(this instanceof ImageData)) throw new TypeError("Constructor ImageData requires 'new'");
        var w, h;
        if (data instanceof Uint8ClampedArray) {
            w = width >>> 0;
            var given = height !== undefined;
            if (given) h = height >>> 0;
            if (data.length === 0 || data.length % 4 !== 0)
                throw new DOMException('The input data length is not a multiple of 4.', 'InvalidStateError');
            var pixels = data.length / 4;
            if (w === 0 || pixels % w !== 0)
                throw new DOMException('The input data length is not a multiple of (4 * width).', 'IndexSizeError');
            if (given && h !== pixels / w)
                throw new DOMException('The input data length is not equal to (4 * width * height).',
                                       'IndexSizeError');
            h = pixels / w;
        } else {
            w = data >>> 0;
            h = width >>> 0;
            if (w === 0 || h === 0) throw new DOMException('The source width or height is 0.', 'IndexSizeError');
            data = new Uint8ClampedArray(w * h * 4);
        }
        Object.defineProperty(this, 'width', { value: w, enumerable: true });
        Object.defineProperty(this, 'height', { value: h, enumerable: true });
        Object.defineProperty(this, 'data', { value: data, enumerable: true });
    }
    global.ImageData = ImageData;
