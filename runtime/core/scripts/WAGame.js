/* WAGame.js: the mini-game adapter. It gives the game the global `wx` object on top of
 * `nimbo_native`, starting with the show and hide events of the runtime's resume and pause. */
(function (global) {
    'use strict';
    var nimbo = global.nimbo_native;
    var wx = global.wx = global.wx || {};

    var showListeners = [];
    var hideListeners = [];
    function add(list, listener) { if (typeof listener === 'function' && list.indexOf(listener) < 0) list.push(listener); }
    function remove(list, listener) { var at = list.indexOf(listener); if (at >= 0) list.splice(at, 1); }
    function call(list, value) { list.slice().forEach(function (listener) { listener(value); }); }

    wx.onShow = function (listener) { add(showListeners, listener); };
    wx.offShow = function (listener) { remove(showListeners, listener); };
    wx.onHide = function (listener) { add(hideListeners, listener); };
    wx.offHide = function (listener) { remove(hideListeners, listener); };

    if (!nimbo) return;
    // In the mode with a page the page environment's handlers run first.
    var pagePause = nimbo.onPause, pageResume = nimbo.onResume;
    nimbo.onPause = function () {
        if (typeof pagePause === 'function') pagePause();
        call(hideListeners);
    };
    nimbo.onResume = function () {
        if (typeof pageResume === 'function') pageResume();
        call(showListeners, {});
    };
})(this);
// @include CanvasFacade.js
