    /* WebAudio.js: the page's audio contexts (AudioContext, webkitAudioContext and
     * OfflineAudioContext) over the native player. Included inside the page script after its
     * audio elements and requests (WebAudioElement.js, WebRequest.js); it uses the script's
     * `nimbo`, `global`, `isFunction`, `nativeCall`, `privateOf`, `fire`, `later`,
     * `EventTarget`, `DOMException`, `createNativeAudio`, `audioFileOf` (the local file an
     * ArrayBuffer was read from, or none) and `fileOfBytes`.
     *
     * A decoded buffer is a sound file on disk: its bytes are the file a request read them
     * from, or a temporary file written for them. A buffer source plays the file on a native
     * player of its own, at the volume that the gains on its ways to the destination give.
     * Panners, filters, compressors, delays and analysers let the sound through unchanged
     * (an analyser reports silence); playback rate and detune are not applied; an
     * oscillator is silent; the samples of a decoded buffer read as silence; an offline
     * context decodes but does not render.
     *
     * A context runs from its start: nothing on this platform keeps sound back until the
     * first touch, so the page need not wait for one. */

    function contextState(context) { return privateOf(context); }
    function contextNow(context) {
        var state = contextState(context);
        if (state.state !== 'running') return state.frozenAt;
        return Math.max(0, (nativeCall('performanceNow') - state.startedAt) / 1000);
    }

    /* Audio parameters: a value now, and values set for later times (ramps end at their
     * target at their end time). */
    function AudioParam(node, value, min, max) {
        var state = privateOf(this);
        state.node = node;
        state.value = value;
        state.timers = [];
        this.defaultValue = value;
        this.minValue = min === undefined ? -3.4028234663852886e38 : min;
        this.maxValue = max === undefined ? 3.4028234663852886e38 : max;
        this.automationRate = 'a-rate';
    }
    Object.defineProperty(AudioParam.prototype, 'value', {
        get: function () { return privateOf(this).value; },
        set: function (value) {
            var state = privateOf(this);
            value = Number(value);
            if (!isFinite(value)) throw new TypeError("Failed to set the 'value' property on 'AudioParam': The provided float value is non-finite.");
            state.value = Math.min(this.maxValue, Math.max(this.minValue, value));
            var context = state.node && state.node.context;
            if (context) refreshVolumes(context);
        },
        enumerable: true
    });
    function paramAt(param, value, time) {
        var state = privateOf(param), context = state.node && state.node.context;
        value = Number(value);
        var delay = context ? (Number(time) - contextNow(context)) * 1000 : 0;
        if (!(delay > 0)) {
            param.value = value;
            return param;
        }
        var timer = global.setTimeout(function () {
            state.timers.splice(state.timers.indexOf(timer), 1);
            param.value = value;
        }, delay);
        state.timers.push(timer);
        return param;
    }
    AudioParam.prototype.setValueAtTime = function (value, time) { return paramAt(this, value, time); };
    AudioParam.prototype.linearRampToValueAtTime = function (value, time) { return paramAt(this, value, time); };
    AudioParam.prototype.exponentialRampToValueAtTime = function (value, time) { return paramAt(this, value, time); };
    AudioParam.prototype.setTargetAtTime = function (value, time) { return paramAt(this, value, time); };
    AudioParam.prototype.setValueCurveAtTime = function (values, time, duration) {
        return values && values.length ? paramAt(this, values[values.length - 1], Number(time) + Number(duration)) : this;
    };
    AudioParam.prototype.cancelScheduledValues = function () {
        var state = privateOf(this);
        state.timers.forEach(function (timer) { global.clearTimeout(timer); });
        state.timers = [];
        return this;
    };
    AudioParam.prototype.cancelAndHoldAtTime = AudioParam.prototype.cancelScheduledValues;

    /* Nodes: a graph of connections; a node's way to the destination sets the volume. */
    function AudioNode(context, inputs, outputs) {
        if (!context || !privates.has(context)) throw new TypeError('Illegal constructor');
        privateOf(this).outputs = [];
        this.context = context;
        this.numberOfInputs = inputs;
        this.numberOfOutputs = outputs;
        this.channelCount = 2;
        this.channelCountMode = 'max';
        this.channelInterpretation = 'speakers';
    }
    AudioNode.prototype = Object.create(EventTarget.prototype);
    AudioNode.prototype.constructor = AudioNode;
    AudioNode.prototype.connect = function (destination) {
        if (destination instanceof AudioParam) return undefined;  // modulation is not rendered
        if (!(destination instanceof AudioNode))
            throw new TypeError("Failed to execute 'connect' on 'AudioNode': No function was found that matched the signature provided.");
        if (destination.context !== this.context)
            throw new DOMException("Failed to execute 'connect' on 'AudioNode': cannot connect to an AudioNode belonging to a different audio context.", 'InvalidAccessError');
        var outputs = privateOf(this).outputs;
        if (outputs.indexOf(destination) < 0) outputs.push(destination);
        refreshVolumes(this.context);
        return destination;
    };
    AudioNode.prototype.disconnect = function (destination) {
        var state = privateOf(this);
        if (destination instanceof AudioNode) {
            var at = state.outputs.indexOf(destination);
            if (at >= 0) state.outputs.splice(at, 1);
        } else if (destination === undefined || typeof destination === 'number') {
            state.outputs = [];
        }
        refreshVolumes(this.context);
    };
    // The volume at which what enters `node` reaches the destination: the sum over its ways
    // there of the products of their gains (a loop adds nothing). `known` keeps each node's
    // volume once found, so a graph of any shape costs one visit per connection.
    function volumeFrom(node, destination, known) {
        if (node === destination) return 1;
        if (known.has(node)) return known.get(node);
        known.set(node, 0);  // a way back to a node being visited adds nothing
        var sum = 0, outputs = privateOf(node).outputs;
        for (var i = 0; i < outputs.length; i++) sum += volumeFrom(outputs[i], destination, known);
        var volume = (node instanceof GainNode ? Math.max(0, node.gain.value) : 1) * sum;
        known.set(node, volume);
        return volume;
    }

    function AudioDestinationNode(context) {
        AudioNode.call(this, context, 1, 0);
        this.maxChannelCount = 2;
    }
    AudioDestinationNode.prototype = Object.create(AudioNode.prototype);
    AudioDestinationNode.prototype.constructor = AudioDestinationNode;

    function GainNode(context, options) {
        AudioNode.call(this, context, 1, 1);
        this.gain = new AudioParam(this, options && options.gain !== undefined ? Number(options.gain) : 1);
    }
    GainNode.prototype = Object.create(AudioNode.prototype);
    GainNode.prototype.constructor = GainNode;

    // Nodes that let the sound through unchanged here, with their parameters.
    function passThroughNode(name, params, fields) {
        function Node(context) {
            AudioNode.call(this, context, 1, 1);
            var node = this;
            Object.keys(params).forEach(function (key) { node[key] = new AudioParam(node, params[key]); });
            Object.keys(fields || {}).forEach(function (key) { node[key] = fields[key]; });
        }
        Node.prototype = Object.create(AudioNode.prototype);
        Node.prototype.constructor = Node;
        Object.defineProperty(Node, 'name', { value: name });
        return Node;
    }
    var StereoPannerNode = passThroughNode('StereoPannerNode', { pan: 0 });
    var DelayNode = passThroughNode('DelayNode', { delayTime: 0 });
    var DynamicsCompressorNode = passThroughNode('DynamicsCompressorNode',
        { threshold: -24, knee: 30, ratio: 12, attack: 0.003, release: 0.25 }, { reduction: 0 });
    var BiquadFilterNode = passThroughNode('BiquadFilterNode', { frequency: 350, detune: 0, Q: 1, gain: 0 },
        { type: 'lowpass' });
    BiquadFilterNode.prototype.getFrequencyResponse = function (frequencies, magnitudes, phases) {
        for (var i = 0; i < frequencies.length; i++) {
            if (magnitudes) magnitudes[i] = 1;
            if (phases) phases[i] = 0;
        }
    };
    var PannerNode = passThroughNode('PannerNode',
        { positionX: 0, positionY: 0, positionZ: 0, orientationX: 1, orientationY: 0, orientationZ: 0 },
        { panningModel: 'equalpower', distanceModel: 'inverse', refDistance: 1, maxDistance: 10000,
          rolloffFactor: 1, coneInnerAngle: 360, coneOuterAngle: 360, coneOuterGain: 0 });
    PannerNode.prototype.setPosition = function (x, y, z) {
        this.positionX.value = +x || 0;
        this.positionY.value = +y || 0;
        this.positionZ.value = +z || 0;
    };
    PannerNode.prototype.setOrientation = function (x, y, z) {
        this.orientationX.value = +x || 0;
        this.orientationY.value = +y || 0;
        this.orientationZ.value = +z || 0;
    };
    // An analyser sees silence: nothing here reads the samples that play.
    var AnalyserNode = passThroughNode('AnalyserNode', {},
        { fftSize: 2048, frequencyBinCount: 1024, minDecibels: -100, maxDecibels: -30, smoothingTimeConstant: 0.8 });
    AnalyserNode.prototype.getByteFrequencyData = function (array) { array.fill(0); };
    AnalyserNode.prototype.getFloatFrequencyData = function (array) { array.fill(-Infinity); };
    AnalyserNode.prototype.getByteTimeDomainData = function (array) { array.fill(128); };
    AnalyserNode.prototype.getFloatTimeDomainData = function (array) { array.fill(0); };

    /* Buffers: a decoded buffer keeps the file it came from; one made by the page is
     * silence of its length. */
    function AudioBuffer(options) {
        options = options || {};
        var channels = options.numberOfChannels === undefined ? 1 : options.numberOfChannels | 0;
        var length = options.length | 0, rate = Number(options.sampleRate);
        if (channels < 1 || channels > 32 || length < 1 || !(rate >= 3000 && rate <= 768000))
            throw new DOMException("Failed to construct 'AudioBuffer': the number of channels, the length or the sample rate is out of range.", 'NotSupportedError');
        this.numberOfChannels = channels;
        this.length = length;
        this.sampleRate = rate;
        this.duration = length / rate;
        privateOf(this).channels = [];
    }
    AudioBuffer.prototype.getChannelData = function (channel) {
        channel = channel | 0;
        if (channel < 0 || channel >= this.numberOfChannels)
            throw new DOMException("Failed to execute 'getChannelData' on 'AudioBuffer': channel index out of range.", 'IndexSizeError');
        var channels = privateOf(this).channels;
        return channels[channel] || (channels[channel] = new Float32Array(this.length));
    };
    AudioBuffer.prototype.copyFromChannel = function (destination, channel, start) {
        var data = this.getChannelData(channel);
        start = start | 0;
        destination.set(data.subarray(start, start + destination.length));
    };
    AudioBuffer.prototype.copyToChannel = function (source, channel, start) {
        this.getChannelData(channel).set(source.subarray(0, Math.max(0, this.length - (start | 0))), start | 0);
    };

    /* Decoding: the bytes' file gets a player that reports the sound's length (or that it
     * cannot be decoded). Bytes the page made itself go to a temporary file. */
    function audioFileFor(bytes, done) {
        var known = audioFileOf(bytes);
        if (known) return done(known);
        fileOfBytes(new Uint8Array(bytes), done);
    }
    function decodeAudio(context, data, success, failure) {
        var P = global.Promise;
        return new P(function (resolve, reject) {
            function fail() {
                var error = new DOMException('Unable to decode audio data', 'EncodingError');
                if (isFunction(failure)) failure(error);
                reject(error);
            }
            if (!(data instanceof ArrayBuffer)) {
                var wrong = new TypeError("Failed to execute 'decodeAudioData' on 'BaseAudioContext': parameter 1 is not of type 'ArrayBuffer'.");
                if (isFunction(failure)) failure(wrong);
                return reject(wrong);
            }
            audioFileFor(data, function (path) {
                if (!path) return fail();
                var probe = null, settled = false;
                probe = createNativeAudio(function (event) {
                    if (settled || (event !== 'canplay' && event !== 'error')) return;
                    settled = true;
                    var duration = probe.duration;
                    probe.destroy();
                    if (event === 'error' || !(duration > 0)) return fail();
                    var rate = contextState(context).sampleRate;
                    var buffer = new AudioBuffer({ numberOfChannels: 2, length: Math.max(1, Math.round(duration * rate)), sampleRate: rate });
                    buffer.duration = duration;
                    privateOf(buffer).path = path;
                    if (isFunction(success)) success(buffer);
                    resolve(buffer);
                });
                if (!probe) return fail();
                probe.load(path);
            });
        });
    }

    /* Sources: a buffer source plays its buffer's file on a player of its own; "ended"
     * follows its end, or its stop. */
    function AudioScheduledSourceNode(context) {
        AudioNode.call(this, context, 0, 1);
        this.onended = null;
        privateOf(this).phase = 'new';
    }
    AudioScheduledSourceNode.prototype = Object.create(AudioNode.prototype);
    AudioScheduledSourceNode.prototype.constructor = AudioScheduledSourceNode;
    function afterContextTime(node, time, fn) {
        var delay = (Number(time) - contextNow(node.context)) * 1000;
        if (delay > 0) return global.setTimeout(fn, delay);
        fn();
        return 0;
    }
    // A time argument of start and stop, as the web API takes it: a number (TypeError when it
    // is not finite), at least 0 (RangeError); undefined when it was not given.
    function sourceTime(method, name, value) {
        if (value === undefined) return undefined;
        var number = Number(value);
        if (!isFinite(number))
            throw new TypeError("Failed to execute '" + method + "' on 'AudioScheduledSourceNode': The provided double value is non-finite.");
        if (number < 0) {
            throw new RangeError("Failed to execute '" + method + "' on 'AudioScheduledSourceNode': The " + name +
                                 ' provided (' + number + ') is less than the minimum bound (0).');
        }
        return number;
    }
    AudioScheduledSourceNode.prototype.start = function (when, offset, duration) {
        var state = privateOf(this), node = this;
        when = sourceTime('start', 'start time', when);
        offset = sourceTime('start', 'offset', offset);
        duration = sourceTime('start', 'duration', duration);
        if (state.phase !== 'new')
            throw new DOMException("Failed to execute 'start' on 'AudioScheduledSourceNode': cannot call start more than once.", 'InvalidStateError');
        state.phase = 'scheduled';
        state.startTimer = afterContextTime(this, when || 0, function () {
            state.startTimer = 0;
            if (state.phase !== 'scheduled') return;
            state.phase = 'playing';
            contextState(node.context).sources.push(node);
            if (node instanceof AudioBufferSourceNode) beginBuffer(node, offset, duration);
        });
    };
    AudioScheduledSourceNode.prototype.stop = function (when) {
        var state = privateOf(this), node = this;
        when = sourceTime('stop', 'stop time', when);
        if (state.phase === 'new')
            throw new DOMException("Failed to execute 'stop' on 'AudioScheduledSourceNode': cannot call stop without calling start first.", 'InvalidStateError');
        global.clearTimeout(state.stopTimer);
        state.stopTimer = afterContextTime(this, when || 0, function () { finishSource(node); });
    };
    // Playback ends (by itself or by stop): the player goes and "ended" follows.
    function finishSource(node) {
        var state = privateOf(node);
        if (state.phase === 'ended') return;
        var wasStarted = state.phase !== 'new';
        state.phase = 'ended';
        global.clearTimeout(state.startTimer);
        global.clearTimeout(state.stopTimer);
        global.clearTimeout(state.endTimer);
        if (state.player) {
            state.player.destroy();
            state.player = null;
        }
        var sources = contextState(node.context).sources, at = sources.indexOf(node);
        if (at >= 0) sources.splice(at, 1);
        if (wasStarted) later(function () { fire(node, 'ended'); });
    }

    function AudioBufferSourceNode(context, options) {
        AudioScheduledSourceNode.call(this, context);
        options = options || {};
        this.buffer = options.buffer || null;
        privateOf(this).loop = !!options.loop;
        this.loopStart = +options.loopStart || 0;
        this.loopEnd = +options.loopEnd || 0;
        this.playbackRate = new AudioParam(this, options.playbackRate === undefined ? 1 : +options.playbackRate);
        this.detune = new AudioParam(this, +options.detune || 0);
    }
    AudioBufferSourceNode.prototype = Object.create(AudioScheduledSourceNode.prototype);
    AudioBufferSourceNode.prototype.constructor = AudioBufferSourceNode;
    Object.defineProperty(AudioBufferSourceNode.prototype, 'loop', {
        get: function () { return privateOf(this).loop; },
        set: function (value) {
            var state = privateOf(this);
            state.loop = !!value;
            if (state.player) state.player.loop = state.loop;
        },
        enumerable: true
    });
    // Plays from `offset` (seconds) for `duration` (all of it when absent).
    function beginBuffer(node, offset, duration) {
        var state = privateOf(node), buffer = node.buffer;
        offset = Math.max(0, +offset || 0);
        var length = buffer ? buffer.duration : 0;
        var path = buffer && privateOf(buffer).path;
        // A part shorter than the rest of the sound ends after its duration, counted from
        // the moment the sound starts; silence ends when its length has played.
        var part = duration !== undefined && +duration >= 0 && (state.loop || +duration < length - offset) ? +duration : -1;
        function endAfter(seconds) {
            state.endTimer = global.setTimeout(function () { finishSource(node); }, seconds * 1000);
        }
        if (!path) {
            if (part >= 0) endAfter(part);
            else if (!state.loop) endAfter(Math.max(0, length - offset));
            return;
        }
        var player = createNativeAudio(function (event) {
            if (state.player !== player) return;
            if (event === 'canplay' && part >= 0 && !state.endTimer) endAfter(part);
            // A looping sound starts again by itself at its end.
            if ((event === 'ended' && !state.loop) || event === 'error') finishSource(node);
        });
        if (!player) return;
        state.player = player;
        player.loop = state.loop;
        player.volume = volumeFrom(node, node.context.destination, new Map());
        player.load(path);
        if (offset > 0) player.currentTime = offset;
        if (contextState(node.context).state === 'running') player.play();
    }

    // An oscillator makes no sound here; it ends when it is stopped.
    function OscillatorNode(context, options) {
        AudioScheduledSourceNode.call(this, context);
        options = options || {};
        this.type = options.type || 'sine';
        this.frequency = new AudioParam(this, options.frequency === undefined ? 440 : +options.frequency);
        this.detune = new AudioParam(this, +options.detune || 0);
    }
    OscillatorNode.prototype = Object.create(AudioScheduledSourceNode.prototype);
    OscillatorNode.prototype.constructor = OscillatorNode;
    OscillatorNode.prototype.setPeriodicWave = function () {};

    // Every playing source of the context gets the volume of its ways to the destination.
    function refreshVolumes(context) {
        var state = contextState(context);
        if (!state.sources) return;
        var known = new Map();
        state.sources.forEach(function (source) {
            var player = privateOf(source).player;
            if (player) player.volume = volumeFrom(source, context.destination, known);
        });
    }

    // Where the listener is and looks (spatial sound is not rendered).
    function AudioListener() {
        var listener = this;
        [['positionX', 0], ['positionY', 0], ['positionZ', 0], ['forwardX', 0], ['forwardY', 0], ['forwardZ', -1],
         ['upX', 0], ['upY', 1], ['upZ', 0]].forEach(function (pair) {
            listener[pair[0]] = new AudioParam(null, pair[1]);
        });
    }
    AudioListener.prototype.setPosition = function (x, y, z) {
        this.positionX.value = +x || 0;
        this.positionY.value = +y || 0;
        this.positionZ.value = +z || 0;
    };
    AudioListener.prototype.setOrientation = function (x, y, z, upX, upY, upZ) {
        this.forwardX.value = +x || 0;
        this.forwardY.value = +y || 0;
        this.forwardZ.value = +z || 0;
        this.upX.value = +upX || 0;
        this.upY.value = +upY || 0;
        this.upZ.value = +upZ || 0;
    };

    /* Contexts. */
    function BaseAudioContext() { throw new TypeError('Illegal constructor'); }
    BaseAudioContext.prototype = Object.create(EventTarget.prototype);
    BaseAudioContext.prototype.constructor = BaseAudioContext;
    function initContext(context, rate, running) {
        var state = contextState(context);
        state.sampleRate = rate;
        state.state = running ? 'running' : 'suspended';
        state.startedAt = nativeCall('performanceNow');
        state.frozenAt = 0;
        state.sources = [];
        context.onstatechange = null;
        context.destination = new AudioDestinationNode(context);
        context.listener = new AudioListener();
    }
    Object.defineProperties(BaseAudioContext.prototype, {
        sampleRate: { get: function () { return contextState(this).sampleRate; }, enumerable: true },
        currentTime: { get: function () { return contextNow(this); }, enumerable: true },
        state: { get: function () { return contextState(this).state; }, enumerable: true }
    });
    BaseAudioContext.prototype.createGain = function () { return new GainNode(this); };
    BaseAudioContext.prototype.createBufferSource = function () { return new AudioBufferSourceNode(this); };
    BaseAudioContext.prototype.createOscillator = function () { return new OscillatorNode(this); };
    BaseAudioContext.prototype.createStereoPanner = function () { return new StereoPannerNode(this); };
    BaseAudioContext.prototype.createPanner = function () { return new PannerNode(this); };
    BaseAudioContext.prototype.createDelay = function () { return new DelayNode(this); };
    BaseAudioContext.prototype.createDynamicsCompressor = function () { return new DynamicsCompressorNode(this); };
    BaseAudioContext.prototype.createBiquadFilter = function () { return new BiquadFilterNode(this); };
    BaseAudioContext.prototype.createAnalyser = function () { return new AnalyserNode(this); };
    BaseAudioContext.prototype.createBuffer = function (channels, length, rate) {
        return new AudioBuffer({ numberOfChannels: channels, length: length, sampleRate: rate });
    };
    BaseAudioContext.prototype.decodeAudioData = function (data, success, failure) {
        return decodeAudio(this, data, success, failure);
    };
    function setContextState(context, next) {
        var state = contextState(context);
        if (state.state === next) return;
        if (next === 'running') {
            state.startedAt = nativeCall('performanceNow') - state.frozenAt * 1000;
        } else {
            state.frozenAt = contextNow(context);
        }
        state.state = next;
        state.sources.forEach(function (source) {
            var player = privateOf(source).player;
            if (player) player[next === 'running' ? 'play' : 'pause']();
        });
        fire(context, 'statechange');
    }
    function settledLater(fn) {
        var P = global.Promise;
        return new P(function (resolve, reject) { later(function () { fn(resolve, reject); }); });
    }

    function AudioContext(options) {
        if (!(this instanceof AudioContext)) throw new TypeError("Failed to construct 'AudioContext': Please use the 'new' operator");
        var rate = options && options.sampleRate !== undefined ? Number(options.sampleRate) : 44100;
        if (!(rate >= 3000 && rate <= 768000))
            throw new DOMException("Failed to construct 'AudioContext': the sample rate is out of range.", 'NotSupportedError');
        initContext(this, rate, true);
        this.baseLatency = 0.01;
        this.outputLatency = 0.02;
    }
    AudioContext.prototype = Object.create(BaseAudioContext.prototype);
    AudioContext.prototype.constructor = AudioContext;
    [['resume', 'running'], ['suspend', 'suspended']].forEach(function (pair) {
        AudioContext.prototype[pair[0]] = function () {
            var context = this;
            return settledLater(function (resolve, reject) {
                if (context.state === 'closed') return reject(new DOMException('The audio context is closed.', 'InvalidStateError'));
                setContextState(context, pair[1]);
                resolve();
            });
        };
    });
    AudioContext.prototype.close = function () {
        var context = this;
        return settledLater(function (resolve) {
            if (context.state !== 'closed') {
                contextState(context).sources.slice().forEach(finishSource);
                setContextState(context, 'closed');
            }
            resolve();
        });
    };
    AudioContext.prototype.getOutputTimestamp = function () {
        return { contextTime: this.currentTime, performanceTime: nativeCall('performanceNow') };
    };

    // An offline context decodes; it does not render.
    function OfflineAudioContext(channels, length, rate) {
        if (!(this instanceof OfflineAudioContext)) throw new TypeError("Failed to construct 'OfflineAudioContext': Please use the 'new' operator");
        var options = channels && typeof channels === 'object' ? channels
            : { numberOfChannels: channels, length: length, sampleRate: rate };
        this.length = options.length | 0;
        initContext(this, Number(options.sampleRate) || 44100, false);
        this.oncomplete = null;
    }
    OfflineAudioContext.prototype = Object.create(BaseAudioContext.prototype);
    OfflineAudioContext.prototype.constructor = OfflineAudioContext;
    OfflineAudioContext.prototype.startRendering = function () {
        return settledLater(function (resolve, reject) {
            reject(new DOMException('Offline rendering is not supported.', 'NotSupportedError'));
        });
    };

    global.AudioContext = global.webkitAudioContext = AudioContext;
    global.OfflineAudioContext = global.webkitOfflineAudioContext = OfflineAudioContext;
    global.BaseAudioContext = BaseAudioContext;
    global.AudioNode = AudioNode;
    global.AudioParam = AudioParam;
    global.AudioListener = AudioListener;
    global.AudioBuffer = AudioBuffer;
    global.GainNode = GainNode;
    global.AudioBufferSourceNode = AudioBufferSourceNode;
    global.AudioScheduledSourceNode = AudioScheduledSourceNode;
    global.AudioDestinationNode = AudioDestinationNode;
    global.OscillatorNode = OscillatorNode;
    global.StereoPannerNode = StereoPannerNode;
    global.PannerNode = PannerNode;
    global.DelayNode = DelayNode;
    global.DynamicsCompressorNode = DynamicsCompressorNode;
    global.BiquadFilterNode = BiquadFilterNode;
    global.AnalyserNode = AnalyserNode;
