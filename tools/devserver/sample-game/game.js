// The sample game: catch the falling stars. WebGL draws the stage, an off-screen canvas
// 2D draws the title and score into a texture, a tap plays a sound and scores, the best
// score stays in localStorage, and the host bridge hears about login, pay, shop and
// clipboard.
(function () {
  'use strict';

  var canvas = document.getElementById('stage');
  var width = window.innerWidth || 750;
  var height = window.innerHeight || 1334;
  canvas.width = width;
  canvas.height = height;
  var gl = canvas.getContext('webgl');

  // ---- host bridge -------------------------------------------------------
  var bridgeLog = [];
  function sendToHost(name, value) {
    var message = JSON.stringify({ functionName: name, value: typeof value === 'string' ? value : JSON.stringify(value) });
    if (window.nimbo_native && typeof nimbo_native.sendInfoToPlugin === 'function') {
      nimbo_native.sendInfoToPlugin(message);
    }
    bridgeLog.push('sent ' + name);
  }
  // Replies arrive as calls of the window function named after the event.
  ['__login', '__pay', '__openGmShop', '__clipboard_rs'].forEach(function (name) {
    window[name] = function (value) {
      bridgeLog.push('reply ' + name + ' ' + value);
      console.log('bridge reply ' + name + ': ' + value);
    };
  });

  // ---- storage -------------------------------------------------------------
  var best = parseInt(localStorage.getItem('sample.best') || '0', 10) || 0;
  var score = 0;

  // ---- sound ---------------------------------------------------------------
  var tapSound = null;
  if (typeof Audio === 'function') {
    tapSound = new Audio('tap.wav');
  }
  function playTap() {
    if (!tapSound) return;
    try { tapSound.currentTime = 0; tapSound.play(); } catch (e) { console.log('sound: ' + e); }
  }

  // ---- the HUD: canvas 2D text uploaded as a texture ------------------------
  var hud = document.createElement('canvas');
  // As wide as the screen allows, so the title is never cut on a narrow phone.
  hud.width = Math.min(512, width);
  hud.height = 128;
  var ctx = hud.getContext('2d');
  function drawHud() {
    ctx.clearRect(0, 0, hud.width, hud.height);
    ctx.fillStyle = 'rgba(0,0,0,0.35)';
    ctx.fillRect(0, 0, hud.width, hud.height);
    ctx.fillStyle = '#ffd84a';
    ctx.font = 'bold 44px Arial';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText('Nimbo Sample', hud.width / 2, 40);
    ctx.fillStyle = '#ffffff';
    ctx.font = '30px Arial';
    ctx.fillText('Score ' + score + '   Best ' + best, hud.width / 2, 96);
  }

  // ---- WebGL stage ---------------------------------------------------------
  function compile(type, source) {
    var shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) console.log(gl.getShaderInfoLog(shader));
    return shader;
  }
  function program(vs, fs) {
    var p = gl.createProgram();
    gl.attachShader(p, compile(gl.VERTEX_SHADER, vs));
    gl.attachShader(p, compile(gl.FRAGMENT_SHADER, fs));
    gl.linkProgram(p);
    return p;
  }
  var colourProgram = program(
    'attribute vec2 p; uniform vec2 size; uniform vec4 rect;' +
    'void main(){ vec2 q = rect.xy + p * rect.zw; gl_Position = vec4(q / size * 2.0 - 1.0, 0.0, 1.0); gl_Position.y = -gl_Position.y; }',
    'precision mediump float; uniform vec4 colour; void main(){ gl_FragColor = colour; }');
  var textureProgram = program(
    'attribute vec2 p; uniform vec2 size; uniform vec4 rect; varying vec2 uv;' +
    'void main(){ uv = p; vec2 q = rect.xy + p * rect.zw; gl_Position = vec4(q / size * 2.0 - 1.0, 0.0, 1.0); gl_Position.y = -gl_Position.y; }',
    'precision mediump float; uniform sampler2D tex; varying vec2 uv; void main(){ gl_FragColor = texture2D(tex, uv); }');
  var quad = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, quad);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
  var hudTexture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, hudTexture);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);

  function drawRect(prog, x, y, w, h, colour) {
    gl.useProgram(prog);
    var loc = gl.getAttribLocation(prog, 'p');
    gl.bindBuffer(gl.ARRAY_BUFFER, quad);
    gl.enableVertexAttribArray(loc);
    gl.vertexAttribPointer(loc, 2, gl.FLOAT, false, 0, 0);
    gl.uniform2f(gl.getUniformLocation(prog, 'size'), width, height);
    gl.uniform4f(gl.getUniformLocation(prog, 'rect'), x, y, w, h);
    if (colour) gl.uniform4f(gl.getUniformLocation(prog, 'colour'), colour[0], colour[1], colour[2], colour[3]);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  // ---- the game ------------------------------------------------------------
  var stars = [];
  for (var i = 0; i < 12; i++) stars.push({ x: (i * 97) % width, y: -i * 120, speed: 2 + (i % 5) });
  var paddle = { x: width / 2 - 80, w: 160 };
  var hudDirty = true;
  var frame = 0;

  function step() {
    frame++;
    for (var i = 0; i < stars.length; i++) {
      var s = stars[i];
      s.y += s.speed;
      if (s.y > height - 60 && s.y < height - 30 && s.x > paddle.x - 20 && s.x < paddle.x + paddle.w) {
        score++;
        hudDirty = true;
        s.y = -40;
      } else if (s.y > height) {
        s.y = -40;
        s.x = (s.x * 7 + 53) % width;
      }
    }
    if (score > best) {
      best = score;
      localStorage.setItem('sample.best', String(best));
    }
  }

  function render() {
    gl.viewport(0, 0, width, height);
    gl.clearColor(0.06, 0.12, 0.19, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    for (var i = 0; i < stars.length; i++) drawRect(colourProgram, stars[i].x - 12, stars[i].y - 12, 24, 24, [1, 0.85, 0.3, 1]);
    drawRect(colourProgram, paddle.x, height - 50, paddle.w, 20, [0.3, 0.8, 1, 1]);
    if (hudDirty) {
      drawHud();
      gl.bindTexture(gl.TEXTURE_2D, hudTexture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, hud);
      hudDirty = false;
    }
    gl.bindTexture(gl.TEXTURE_2D, hudTexture);
    drawRect(textureProgram, (width - hud.width) / 2, 60, hud.width, hud.height, null);
  }

  function tick() {
    step();
    render();
    if (frame === 30) sendToHost('__login', { from: 'sample' });
    requestAnimationFrame(tick);
  }

  function onTouch(e) {
    var t = e.changedTouches ? e.changedTouches[0] : e;
    if (!t) return;
    paddle.x = Math.max(0, Math.min(width - paddle.w, t.clientX - paddle.w / 2));
    playTap();
    if (t.clientY < 200) sendToHost('__pay', { item: 'star-pack', price: '6.00', billno: 'sample-' + Date.now() });
    if (t.clientY > height - 100 && t.clientX < 100) sendToHost('__openGmShop', {});
    if (t.clientY > height - 100 && t.clientX > width - 100) sendToHost('__clipboard', 'best ' + best);
  }
  // On the stage itself: the runtime hands touches to the listeners of canvases.
  canvas.addEventListener('touchstart', onTouch);
  canvas.addEventListener('touchmove', onTouch);

  window.sampleGame = { bridgeLog: bridgeLog, score: function () { return score; } };
  console.log('sample game started ' + width + 'x' + height + ' best ' + best);
  requestAnimationFrame(tick);
})();
