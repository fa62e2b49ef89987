#include "html_page.h"

namespace cuekit::cueplot {

// The time control of the page. With every entry kept, the plane is drawn
// again from the data so that it shows the entries up to the chosen time,
// the most recent brighter; past the limit the plane holds the counts of the
// whole script and the control moves only the timeline's cursor. Any error
// goes into the page's title and its body's data-error attribute, where a
// test can read it.
const char* const page_script = R"js((function () {
  "use strict";
  var D = window.cueplotData;
  var SVG = "http://www.w3.org/2000/svg";
  function fail(message) {
    document.title = "cueplot error: " + message;
    document.body.setAttribute("data-error", String(message));
  }
  window.addEventListener("error", function (event) { fail(event.message); });

  function make(name, attributes, parent) {
    var node = document.createElementNS(SVG, name);
    for (var key in attributes) node.setAttribute(key, attributes[key]);
    parent.appendChild(node);
    return node;
  }
  function planeX(x) { return D.plane.left + (x - D.plane.x) / D.plane.span * D.plane.size; }
  function planeY(y) { return D.plane.top + D.plane.size - (y - D.plane.y) / D.plane.span * D.plane.size; }
  function lineX(t) { return D.timeline.left + (t - D.timeline.from) / D.timeline.span * D.timeline.width; }
  function rowOf(kind) {
    var i = D.kinds.indexOf(kind);
    return i >= 0 ? i : D.kinds.length;
  }
  // A real as printf's "%f" writes it.
  function real(v) {
    if (isNaN(v)) return "nan";
    if (!isFinite(v)) return v > 0 ? "inf" : "-inf";
    return v.toFixed(6);
  }
  var names = ["kind", "time", "d", "x", "y", "angle", "zx", "zy", "flag"];
  function describe(i) {
    var e = D.entries, parts = [];
    for (var f = 0; f < 9; ++f) {
      var v = e[i * 9 + f];
      parts.push(names[f] + " " + (f >= 5 && f <= 7 ? real(v) : String(v)));
    }
    return "entry " + (i + 1) + ": " + parts.join("  ");
  }

  function start() {
    var picture = document.getElementById("picture");
    var slider = document.getElementById("time");
    var label = document.getElementById("time-label");
    var play = document.getElementById("play");
    var fields = document.getElementById("fields");
    var count = D.entries.length / 9;
    var span = D.maxTime - D.minTime;
    // Entries within this much of the chosen time are the recent ones.
    var recent = Math.max(1, span / 20);
    // Each entry is drawn twice, faded in the lower layer and in full colour
    // in the upper one, and shown in one of them: faded colours are opaque,
    // so that many old entries at one place never add up to a bright one.
    var marks = [];

    function faded(colour) {
      var rgb = [1, 3, 5].map(function (i) { return parseInt(colour.substr(i, 2), 16); });
      return "rgb(" + rgb.map(function (c) { return Math.round(0.35 * c + 0.65 * 255); }).join(",") + ")";
    }
    function drawEntry(i, layer, colour) {
      var e = i * 9, x = planeX(D.entries[e + 3]), y = planeY(D.entries[e + 4]), a = D.entries[e + 5];
      var g = make("g", {display: "none"}, layer);
      if (isFinite(a)) {
        make("line", {x1: x, y1: y, x2: x + Math.cos(a) * D.mark.stroke, y2: y - Math.sin(a) * D.mark.stroke,
                      stroke: colour, "stroke-width": 1.5}, g);
      }
      make("circle", {cx: x, cy: y, r: D.mark.radius, fill: colour}, g);
      return g;
    }
    if (!D.binned && count > 0) {
      var drawn = document.getElementById("plane-marks");
      drawn.setAttribute("display", "none");
      var old = make("g", {id: "plane-old", "clip-path": "url(#plane-clip)"}, drawn.parentNode);
      var latest = make("g", {id: "plane-recent", "clip-path": "url(#plane-clip)"}, drawn.parentNode);
      for (var i = 0; i < count; ++i) {
        var colour = D.colours[rowOf(D.entries[i * 9])];
        marks.push([drawEntry(i, old, faded(colour)), drawEntry(i, latest, colour)]);
      }
    }
    var timeline = document.getElementById("timeline");
    var top = D.timeline.top, bottom = D.timeline.top + D.timeline.height;
    var future = make("rect", {id: "time-future", y: top, height: D.timeline.height, fill: "#ffffff",
                               "fill-opacity": 0.75}, timeline);
    var cursor = make("line", {id: "time-cursor", y1: top, y2: bottom, stroke: "#000000", "stroke-width": 1.5}, timeline);

    var shown = D.maxTime;
    function show(t) {
      shown = t;
      for (var i = 0; i < marks.length; ++i) {
        var time = D.entries[i * 9 + 1];
        var state = time > t ? 0 : t - time < recent ? 2 : 1;
        if (marks[i].state === state) continue;
        marks[i].state = state;
        marks[i][0].setAttribute("display", state === 1 ? "inline" : "none");
        marks[i][1].setAttribute("display", state === 2 ? "inline" : "none");
      }
      var x = Math.min(Math.max(lineX(t + 0.5), D.timeline.left), D.timeline.left + D.timeline.width);
      cursor.setAttribute("x1", x);
      cursor.setAttribute("x2", x);
      future.setAttribute("x", x);
      future.setAttribute("width", D.timeline.left + D.timeline.width - x);
      slider.value = String(t);
      label.textContent = "time " + t;
      document.body.setAttribute("data-time", String(t));
    }
    function clamp(t) { return Math.min(Math.max(t, D.minTime), D.maxTime); }
    function fromFragment() {
      var match = /(?:^#|&)t=(-?\d+)/.exec(window.location.hash);
      return match ? clamp(parseInt(match[1], 10)) : null;
    }
    function remember(t) {
      try { window.history.replaceState(null, "", "#t=" + t); } catch (ignored) { /* file: pages may refuse */ }
    }

    slider.addEventListener("input", function () { stop(); show(parseInt(slider.value, 10)); remember(shown); });
    window.addEventListener("hashchange", function () { var t = fromFragment(); if (t !== null) show(t); });

    var playing = false, last = 0;
    function stop() { playing = false; play.textContent = "Play"; }
    function frame(now) {
      if (!playing) return;
      // The whole span in about ten seconds.
      var step = Math.max(1, Math.round(span * (now - last) / 10000));
      last = now;
      var t = Math.min(shown + step, D.maxTime);
      show(t);
      if (t >= D.maxTime) { stop(); remember(t); return; }
      window.requestAnimationFrame(frame);
    }
    play.addEventListener("click", function () {
      if (playing) { stop(); remember(shown); return; }
      if (shown >= D.maxTime) show(D.minTime);
      playing = true;
      play.textContent = "Pause";
      last = window.performance.now();
      window.requestAnimationFrame(frame);
    });

    // The fields of the visible entry nearest the pointer, in the plane or
    // on its timeline row.
    picture.addEventListener("mousemove", function (event) {
      var matrix = picture.getScreenCTM();
      if (!matrix || count === 0 || D.binned) return;
      var point = picture.createSVGPoint();
      point.x = event.clientX;
      point.y = event.clientY;
      point = point.matrixTransform(matrix.inverse());
      var best = -1, bestDistance = 64;
      var inTimeline = point.x >= D.timeline.left && point.y >= top && point.y <= bottom;
      var row = Math.floor((point.y - top) / (D.timeline.height / D.colours.length));
      for (var i = 0; i < count; ++i) {
        var e = i * 9;
        if (D.entries[e + 1] > shown) continue;
        var dx, dy;
        if (inTimeline) {
          if (rowOf(D.entries[e]) !== row) continue;
          dx = lineX(D.entries[e + 1]) - point.x;
          dy = 0;
        } else {
          dx = planeX(D.entries[e + 3]) - point.x;
          dy = planeY(D.entries[e + 4]) - point.y;
        }
        var distance = dx * dx + dy * dy;
        // The later of two entries at one place: the one drawn on top.
        if (distance <= bestDistance) { best = i; bestDistance = distance; }
      }
      fields.textContent = best >= 0 ? describe(best) : "";
    });

    var initial = fromFragment();
    show(initial !== null ? initial : D.maxTime);
    document.body.setAttribute("data-ready", "yes");
  }

  try { start(); } catch (error) { fail(error && error.message ? error.message : String(error)); }
})();
)js";

}  // namespace cuekit::cueplot
