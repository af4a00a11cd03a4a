// The sample game: catch the falling stars. WebGL draws the stage, an off-screen canvas
// 2D draws the title and score into a texture, a tap plays a sound and scores, the best
// score stays in localStorage, and the host bridge carries the SDK road (login, server
// check, role report, pay through either pay screen, the props mall's gift centre, super
// discount and resource hall, logout) and the clipboard. It lays itself out for the
// screen it gets, portrait or landscape.
(function () {
  'use strict';

  var canvas = document.getElementById('stage');
  var width = window.innerWidth || 750;
  var height = window.innerHeight || 1334;
  canvas.width = width;
  canvas.height = height;
  var gl = canvas.getContext('webgl');

  // ---- host bridge -------------------------------------------------------
  // The SDK road of a real game: log in, check the server may be entered, report the
  // role, then pay, open the props mall's windows or log out from the buttons under the
  // title. Each reply shows on the SDK panel, and the pay result is logged as
  // "sample pay result: ..." for whoever watches the log.
  var bridgeLog = [];
  var sdkLines = { login: 'waiting', server: '-', pay: '-', mall: '-' };
  var role = { userId: 'r1', name: 'Sample Hero', level: 12, serverId: 's1', serverName: 'Server 1', rank: 300, balance: 0 };
  var panelDirty = true;
  var LOGIN_RETRY_MS = 4000;
  var ENTER_DELAY_MS = 2000;
  // The item of the pay in flight, named in the pay result.
  var paying = '';
  function sendToHost(name, value) {
    var message = JSON.stringify({ functionName: name, value: typeof value === 'string' ? value : JSON.stringify(value) });
    if (window.nimbo_native && typeof nimbo_native.sendInfoToPlugin === 'function') {
      nimbo_native.sendInfoToPlugin(message);
    }
    bridgeLog.push('sent ' + name);
    console.log('bridge sent ' + name);
  }
  function parseReply(value) {
    if (typeof value !== 'string') return value || {};
    try { return JSON.parse(value) || {}; } catch (e) { return {}; }
  }
  function showReply(key, text) {
    sdkLines[key] = text;
    panelDirty = true;
  }
  // Replies arrive as calls of the window function named after the event.
  var replies = {
    __login: function (reply) {
      if (reply.code !== 0 && reply.code !== '0') {
        showReply('login', 'failed');
        // As a real game does: ask again after a pause (longer than the SDK's 3 s guard).
        setTimeout(function () { sendToHost('__login', { from: 'sample', again: true }); }, LOGIN_RETRY_MS);
        return;
      }
      var token = reply.token || {};
      showReply('login', 'ok ' + (token.super_user_id || ''));
      sendToHost('__checkServer', { serverId: role.serverId, serverName: role.serverName });
    },
    __checkServer: function (reply) {
      var open = reply.code === 1 || reply.code === '1';
      showReply('server', open ? 'open' : 'closed');
      if (!open) return;
      // As a real game does: its server screen (with the age-rating badge the SDK shows
      // there) stays a moment before the player enters and the role is reported.
      console.log('sample entering ' + role.serverName + ' in ' + ENTER_DELAY_MS + ' ms');
      setTimeout(function () { sendToHost('__onLogin', role); }, ENTER_DELAY_MS);
    },
    __pay: function (reply) {
      var result = (reply.code === 0 || reply.code === '0' ? 'paid' : 'failed') + (paying ? ' ' + paying : '');
      paying = '';
      showReply('pay', result);
      console.log('sample pay result: ' + result);
    },
    __openGmShop: function () { showReply('mall', 'recharge asked'); },
    __clipboard_rs: function () {}
  };
  // The log shows each reply on one line, as the game read it, with the login token
  // itself left out.
  function logged(key, v) { return key === 'token' && typeof v === 'string' ? '***' : v; }
  Object.keys(replies).forEach(function (name) {
    window[name] = function (value) {
      var reply = parseReply(value);
      bridgeLog.push('reply ' + name + ' ' + value);
      console.log('bridge reply ' + name + ': ' + JSON.stringify(reply, logged));
      replies[name](reply);
    };
  });
  function pay(label, item) {
    paying = label;
    showReply('pay', 'ordering ' + label);
    sendToHost('__pay', item);
  }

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

  // ---- layout ---------------------------------------------------------------
  // The page fits the screen it is given, held in portrait or in landscape: the title at
  // the top, the SDK panel under it, and a grid of SDK buttons, four to a row, whose
  // centres lie at the same shares of the screen in both orientations (columns at 1/8,
  // 3/8, 5/8 and 7/8 of the width, rows at 62% and 74% of the height).
  var landscape = width > height;
  var hudTop = Math.round(height * 0.05);
  var columns = 4;
  var rowShares = [0.62, 0.74];
  var buttonHeight = landscape ? 38 : 50;

  // ---- the HUD: canvas 2D text uploaded as a texture ------------------------
  var hud = document.createElement('canvas');
  // As wide as the screen allows, so the title is never cut on a narrow phone.
  hud.width = Math.min(512, width);
  hud.height = landscape ? 100 : 128;
  var ctx = hud.getContext('2d');
  function drawHud() {
    ctx.clearRect(0, 0, hud.width, hud.height);
    ctx.fillStyle = 'rgba(0,0,0,0.35)';
    ctx.fillRect(0, 0, hud.width, hud.height);
    ctx.fillStyle = '#ffd84a';
    ctx.font = 'bold 44px Arial';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText('Nimbo Sample', hud.width / 2, hud.height * 0.31);
    ctx.fillStyle = '#ffffff';
    ctx.font = '30px Arial';
    ctx.fillText('Score ' + score + '   Best ' + best, hud.width / 2, hud.height * 0.75);
  }

  // ---- the SDK panel: the replies, and the buttons of every SDK entry --------
  // Pay 6 goes through the channel's pay centre, Sheet 12 through the publisher's own pay
  // sheet (its server answers that order with its sheet); Gifts, Discount and Hall open
  // the props mall's three windows.
  var buttons = [
    { label: 'Login', send: function () { showReply('login', 'asking'); sendToHost('__login', { from: 'sample' }); } },
    { label: 'Pay 6', send: function () {
      pay('Pay 6', { itemId: 'star-pack', itemName: 'Star pack', billNo: 'sample-' + Date.now(), pay: 6 });
    } },
    { label: 'Sheet 12', send: function () {
      pay('Sheet 12', { itemId: 'moon-pack', itemName: 'Moon pack', billNo: 'sample-' + Date.now(), pay: 12 });
    } },
    { label: 'Logout', send: function () { sendToHost('__logout', {}); } },
    { label: 'Gifts', send: function () { sendToHost('__openGmShop', {}); } },
    { label: 'Discount', send: function () { sendToHost('__openSuperDiscount', {}); } },
    { label: 'Hall', send: function () { sendToHost('__openResourceStore', {}); } },
    { label: 'Copy', send: function () { sendToHost('__clipboard', 'best ' + best); } }
  ];
  var panelTop = hudTop + hud.height + 8;
  var linesHeight = landscape ? 84 : 100;
  var gridTop = Math.round(height * rowShares[0] - buttonHeight / 2);
  var panel = document.createElement('canvas');
  panel.width = width;
  panel.height = Math.round(height * rowShares[rowShares.length - 1] + buttonHeight / 2 + 6) - panelTop;
  // Each button's rectangle on the screen.
  buttons.forEach(function (b, i) {
    var cell = width / columns;
    b.w = Math.min(cell - 10, 130);
    b.h = buttonHeight;
    b.x = Math.round(cell * (i % columns) + (cell - b.w) / 2);
    b.y = Math.round(height * rowShares[Math.floor(i / columns)] - buttonHeight / 2);
  });
  var pctx = panel.getContext('2d');
  function drawPanel() {
    pctx.clearRect(0, 0, panel.width, panel.height);
    pctx.fillStyle = 'rgba(0,0,0,0.35)';
    pctx.fillRect(0, 0, panel.width, linesHeight);
    pctx.fillStyle = '#ffffff';
    pctx.font = (landscape ? 20 : 22) + 'px Arial';
    pctx.textAlign = 'left';
    pctx.textBaseline = 'middle';
    var left = Math.max(12, (width - 512) / 2 + 12);
    var line = linesHeight / 3;
    pctx.fillText('Login: ' + sdkLines.login + '   Server: ' + sdkLines.server, left, line * 0.5);
    pctx.fillText('Pay: ' + sdkLines.pay, left, line * 1.5);
    pctx.fillText('Gifts: ' + sdkLines.mall, left, line * 2.5);
    pctx.textAlign = 'center';
    pctx.font = (landscape ? 18 : 20) + 'px Arial';
    for (var i = 0; i < buttons.length; i++) {
      var b = buttons[i];
      pctx.fillStyle = '#2a6fdb';
      pctx.fillRect(b.x, b.y - panelTop, b.w, b.h);
      pctx.fillStyle = '#ffffff';
      pctx.fillText(b.label, b.x + b.w / 2, b.y - panelTop + b.h / 2);
    }
  }
  // The button under a screen point, or null.
  function buttonAt(x, y) {
    for (var i = 0; i < buttons.length; i++) {
      var b = buttons[i];
      if (x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h) return b;
    }
    return null;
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
  function makeTexture() {
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return texture;
  }
  var hudTexture = makeTexture();
  var panelTexture = makeTexture();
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
    drawRect(textureProgram, (width - hud.width) / 2, hudTop, hud.width, hud.height, null);
    if (panelDirty) {
      drawPanel();
      gl.bindTexture(gl.TEXTURE_2D, panelTexture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, panel);
      panelDirty = false;
    }
    gl.bindTexture(gl.TEXTURE_2D, panelTexture);
    drawRect(textureProgram, 0, panelTop, panel.width, panel.height, null);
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
    if (e.type === 'touchstart') {
      var button = buttonAt(t.clientX, t.clientY);
      if (button) return button.send();
    }
    paddle.x = Math.max(0, Math.min(width - paddle.w, t.clientX - paddle.w / 2));
    playTap();
    if (e.type === 'touchstart' && t.clientY > height - 100 && t.clientX > width - 100) sendToHost('__clipboard', 'best ' + best);
  }
  // On the stage itself: the runtime hands touches to the listeners of canvases.
  canvas.addEventListener('touchstart', onTouch);
  canvas.addEventListener('touchmove', onTouch);

  window.sampleGame = { bridgeLog: bridgeLog, sdkLines: sdkLines, score: function () { return score; } };
  console.log('sample game started ' + width + 'x' + height + ' best ' + best);
  requestAnimationFrame(tick);
})();
