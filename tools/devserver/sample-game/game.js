// The sample game: catch the falling stars. WebGL draws the stage, an off-screen canvas
// 2D draws the title and score into a texture, a tap plays a sound and scores, the best
// score stays in localStorage, and the host bridge carries the SDK road (login, server
// check, role report, pay, gift centre, logout) and the clipboard.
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
  // role, then pay, open the gift centre or log out from the buttons under the title.
  // Each reply shows on the SDK panel.
  var bridgeLog = [];
  var sdkLines = { login: 'waiting', server: '-', pay: '-', mall: '-' };
  var role = { userId: 'r1', name: 'Sample Hero', level: 12, serverId: 's1', serverName: 'Server 1', rank: 300, balance: 0 };
  var panelDirty = true;
  var LOGIN_RETRY_MS = 4000;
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
      if (open) sendToHost('__onLogin', role);
    },
    __pay: function (reply) { showReply('pay', reply.code === 0 || reply.code === '0' ? 'paid' : 'failed'); },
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

  // ---- the SDK panel: the replies and the pay, gift-centre and logout buttons --
  var panel = document.createElement('canvas');
  panel.width = hud.width;
  panel.height = 200;
  var panelTop = 200;
  var buttonTop = 140, buttonHeight = 50;
  var buttons = [
    { label: 'Pay 6', send: function () {
      showReply('pay', 'ordering');
      sendToHost('__pay', { itemId: 'star-pack', itemName: 'Star pack', billNo: 'sample-' + Date.now(), pay: 6 });
    } },
    { label: 'Gifts', send: function () { sendToHost('__openGmShop', {}); } },
    { label: 'Logout', send: function () { sendToHost('__logout', {}); } }
  ];
  var pctx = panel.getContext('2d');
  function drawPanel() {
    pctx.clearRect(0, 0, panel.width, panel.height);
    pctx.fillStyle = 'rgba(0,0,0,0.35)';
    pctx.fillRect(0, 0, panel.width, panel.height);
    pctx.fillStyle = '#ffffff';
    pctx.font = '22px Arial';
    pctx.textAlign = 'left';
    pctx.textBaseline = 'middle';
    pctx.fillText('Login: ' + sdkLines.login + '   Server: ' + sdkLines.server, 12, 24);
    pctx.fillText('Pay: ' + sdkLines.pay, 12, 58);
    pctx.fillText('Gifts: ' + sdkLines.mall, 12, 92);
    var w = panel.width / buttons.length;
    pctx.textAlign = 'center';
    for (var i = 0; i < buttons.length; i++) {
      pctx.fillStyle = '#2a6fdb';
      pctx.fillRect(i * w + 6, buttonTop, w - 12, buttonHeight);
      pctx.fillStyle = '#ffffff';
      pctx.fillText(buttons[i].label, i * w + w / 2, buttonTop + buttonHeight / 2);
    }
  }
  // The button under a screen point, or null.
  function buttonAt(x, y) {
    var left = (width - panel.width) / 2;
    var py = y - panelTop - buttonTop;
    if (py < 0 || py > buttonHeight || x < left || x > left + panel.width) return null;
    return buttons[Math.min(buttons.length - 1, Math.floor((x - left) / (panel.width / buttons.length)))];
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
    drawRect(textureProgram, (width - hud.width) / 2, 60, hud.width, hud.height, null);
    if (panelDirty) {
      drawPanel();
      gl.bindTexture(gl.TEXTURE_2D, panelTexture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, panel);
      panelDirty = false;
    }
    gl.bindTexture(gl.TEXTURE_2D, panelTexture);
    drawRect(textureProgram, (width - panel.width) / 2, panelTop, panel.width, panel.height, null);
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
