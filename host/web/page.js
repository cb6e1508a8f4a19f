// The page around the program: the canvas it draws on, the input it is fed,
// the storage control.ini is kept in, and which run comes next (see
// web_host.cpp). Figures for the benchmarks are kept in Module.molvane.stats.
//
// Each run's screen is the window's size in device pixels, divided by the
// scale a native run would choose (each pixel a block of 2 by 2 beyond 2560
// device pixels across); the page shows it at a whole scale, centred on
// black, and lays it out again when the window changes. The settings show
// the dialogs alone, centred when they open.
"use strict";

var Module = (function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const bar = document.getElementById("bar");
  const message = document.getElementById("message");
  const hint = document.getElementById("hint");
  const storageKey = "molvane:control.ini";

  const size = /^(\d+)x(\d+)$/.exec(params.get("size") || "");
  const clock = /^(\d+)(?:\.(\d{1,3}))?$/.exec(params.get("clock") || "");
  const settings = {
    firstRun: location.hash === "#settings" ? 1 : 0,
    clockSeconds: clock ? Number(clock[1]) : -1,
    clockMillis: clock && clock[2] ? Number(clock[2].padEnd(3, "0")) : 0,
    until: params.has("until") ? Number(params.get("until")) : -1,
  };

  // Kept in memory as well, for a browser that refuses its storage.
  let storedProfile = null;
  function loadProfile() {
    try {
      return localStorage.getItem(storageKey);
    } catch (e) {
      return storedProfile;
    }
  }

  // ---- Layout ------------------------------------------------------------------------
  const ratio = () => window.devicePixelRatio || 1;
  const deviceSize = () => [Math.max(1, Math.round(innerWidth * ratio())), Math.max(1, Math.round(innerHeight * ratio()))];
  // As the native --scale auto: the largest that leaves the screen wider than 1280.
  function autoScale(deviceWidth) {
    let n = 1;
    while (n < 8 && deviceWidth > (n + 1) * 1280) n++;
    return n;
  }
  // The next run's screen, fixed by "?size=WxH" or the window's.
  function nextScreen() {
    if (size) return [Number(size[1]), Number(size[2])];
    const [w, h] = deviceSize();
    const n = autoScale(w);
    return [Math.max(1, Math.floor(w / n)), Math.max(1, Math.floor(h / n))];
  }

  let runKind = -1;
  let view = null;    // [left, top, right, bottom]: the part of the screen shown
  let origin = null;  // where the screen's corner lies on the page, in device pixels
  let scale = 1;      // device pixels a screen pixel
  function layOut(again) {
    const style = canvas.style;
    if (!view || view[2] <= view[0] || view[3] <= view[1]) {
      style.visibility = "hidden";
      return;
    }
    const [dw, dh] = deviceSize();
    const vw = view[2] - view[0];
    const vh = view[3] - view[1];
    if (again || !origin) {
      // The largest whole scale that shows it all (the settings no larger
      // than a native run would make them); a window smaller than the
      // screen itself leaves only a fraction.
      scale = Math.min(Math.floor(dw / vw), Math.floor(dh / vh));
      if (runKind === 1) scale = Math.min(scale, autoScale(dw));
      if (scale < 1) scale = Math.min(dw / vw, dh / vh);
      origin = [Math.round((dw - vw * scale) / 2) - view[0] * scale, Math.round((dh - vh * scale) / 2) - view[1] * scale];
    }
    const unit = scale / ratio();
    const px = (n) => `${n}px`;
    style.width = px(canvas.width * unit);
    style.height = px(canvas.height * unit);
    style.left = px(origin[0] / ratio());
    style.top = px(origin[1] / ratio());
    style.clipPath = `inset(${px(view[1] * unit)} ${px((canvas.width - view[2]) * unit)} ${px((canvas.height - view[3]) * unit)} ${px(view[0] * unit)})`;
    style.visibility = "visible";
  }
  window.addEventListener("resize", () => layOut(true));

  // A word for whoever meets the saver first: it fades after a while, and
  // goes at once when the settings open.
  let hintTimer = 0;
  function hideHint(atOnce) {
    clearTimeout(hintTimer);
    if (atOnce) hint.classList.add("now");
    hint.classList.add("gone");
  }

  if (settings.firstRun) hideHint(true);

  // Once loaded, the page works offline (sw.js).
  if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});

  let wake = null;
  let inputCame = false;
  function woken() {
    if (wake) wake();
    else inputCame = true;
  }

  let image = null;
  let imageAt = 0;
  const stats = { firstFrame: -1, frames: 0, runs: 0, ticks: () => Module._web_ticks_run() };

  const molvane = {
    stats: stats,
    setting: (name) => {
      if (name === "width") {
        const [w, h] = nextScreen();
        if (canvas.width !== w) canvas.width = w;
        if (canvas.height !== h) canvas.height = h;
        return w;
      }
      return name === "height" ? canvas.height : settings[name];
    },
    sleep: (forever) => {
      if (inputCame) {
        inputCame = false;
        return Promise.resolve();
      }
      return new Promise((resolve) => {
        let done = false;
        const finish = () => {
          if (done) return;
          done = true;
          wake = null;
          resolve();
        };
        wake = finish;
        if (!forever)
          requestAnimationFrame(() => {
            stats.frames++;
            finish();
          });
      });
    },
    put: (rgba, width, height, x, y, w, h) => {
      const heap = Module.HEAPU8;
      if (!image || imageAt !== rgba || image.data.buffer !== heap.buffer || image.width !== width) {
        image = new ImageData(new Uint8ClampedArray(heap.buffer, rgba, width * height * 4), width, height);
        imageAt = rgba;
      }
      context.putImageData(image, 0, 0, x, y, w, h);
      if (stats.firstFrame < 0) stats.firstFrame = performance.now();
    },
    cursor: (visible) => {
      canvas.style.cursor = visible ? "default" : "none";
    },
    // control.ini's bytes, one character each.
    profileSize: () => {
      const text = loadProfile();
      return text === null ? -1 : text.length;
    },
    profileRead: (at) => {
      const text = loadProfile();
      for (let i = 0; i < text.length; i++) Module.HEAPU8[at + i] = text.charCodeAt(i) & 0xff;
    },
    profileStore: (at, size) => {
      let text = "";
      for (let i = 0; i < size; i++) text += String.fromCharCode(Module.HEAPU8[at + i]);
      storedProfile = text;
      try {
        localStorage.setItem(storageKey, text);
      } catch (e) {
        message.textContent = "The settings cannot be kept: this browser refuses the page its storage.";
      }
    },
    view: (left, top, right, bottom) => {
      const first = !view || view[2] <= view[0];
      view = [left, top, right, bottom];
      layOut(first);
    },
    runBegins: (kind) => {
      stats.runs++;
      runKind = kind;
      origin = null;
      if (kind !== 0 || stats.runs > 1) hideHint(true);
      else hintTimer = setTimeout(() => hideHint(false), 6000);
      bar.style.display = kind === 1 ? "block" : "none";
      document.title = kind === 1 ? "Molvane: settings" : "Molvane";
      canvas.focus();
    },
    // Leaving the saver opens the settings; closing them starts it again.
    nextRun: (ended) => (ended === 0 ? 1 : 0),
  };

  // ---- Input -------------------------------------------------------------------------
  const heldKeys = new Map();  // each key's virtual key, to let it go with
  const browserKeys = new Set(["F5", "F11", "F12"]);
  function ready() {
    return typeof Module._web_key_down === "function";
  }
  window.addEventListener("keydown", (e) => {
    if (!ready()) return;
    if (e.target.tagName === "BUTTON" && (e.key === "Enter" || e.key === " ")) return;
    // Not through the stack: it is the program's while it waits.
    Module.stringToUTF8(e.code, Module._web_key_buffer(0), 64);
    Module.stringToUTF8(e.key, Module._web_key_buffer(1), 64);
    const vk = Module._web_key_down(e.shiftKey ? 1 : 0, e.getModifierState && e.getModifierState("CapsLock") ? 1 : 0);
    if (vk) heldKeys.set(e.code, vk);
    if (!browserKeys.has(e.code) && !e.ctrlKey && !e.metaKey) e.preventDefault();
    woken();
  });
  window.addEventListener("keyup", (e) => {
    if (!ready()) return;
    // Some systems give the page Print Screen's release alone: the key was
    // pressed all the same.
    if (e.code === "PrintScreen" && !heldKeys.has(e.code)) {
      Module.stringToUTF8(e.code, Module._web_key_buffer(0), 64);
      Module.stringToUTF8(e.key, Module._web_key_buffer(1), 64);
      heldKeys.set(e.code, Module._web_key_down(0, 0));
    }
    const vk = heldKeys.get(e.code);
    heldKeys.delete(e.code);
    if (vk) Module._web_key_up(vk);
    woken();
  });
  function screenPoint(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor(((e.clientX - r.left) * canvas.width) / r.width), Math.floor(((e.clientY - r.top) * canvas.height) / r.height)];
  }
  // Anywhere on the page: a dialog dragged by its caption may leave what shows.
  // Where the pointer was last seen on the screen, for the next run to start
  // from (null until the page has seen it).
  let pointer = null;
  molvane.pointer = () => pointer;
  window.addEventListener("mousemove", (e) => {
    const [x, y] = (pointer = screenPoint(e));
    if (!ready()) return;
    Module._web_mouse_move(x, y);
    woken();
  });
  const buttons = [0, 2, 1];  // the DOM's left, middle, right as the platform's
  // On the black around the screen too, where a button still ends the saver
  // and a drag that began on the screen ends; the page's own button aside.
  for (const [type, down] of [["mousedown", 1], ["mouseup", 0]])
    window.addEventListener(type, (e) => {
      if (!ready() || e.button > 2 || e.target.tagName === "BUTTON") return;
      const [x, y] = (pointer = screenPoint(e));
      Module._web_mouse_move(x, y);
      Module._web_mouse_button(buttons[e.button], down);
      canvas.focus();
      e.preventDefault();
      woken();
    });
  window.addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("blur", () => {
    if (ready()) Module._web_activate(0);
    woken();
  });
  window.addEventListener("focus", () => {
    if (ready()) Module._web_activate(1);
    woken();
  });
  document.getElementById("start").addEventListener("click", () => {
    if (ready()) Module._web_end_run();
    woken();
  });

  return {
    molvane: molvane,
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
})();
