// The page around the program: the canvas it draws on, the input it is fed,
// the storage control.ini is kept in, and which run comes next (see
// web_host.cpp). Figures for the benchmarks are kept in Module.molvane.stats.
"use strict";

var Module = (function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const bar = document.getElementById("bar");
  const message = document.getElementById("message");
  const storageKey = "molvane:control.ini";

  const size = /^(\d+)x(\d+)$/.exec(params.get("size") || "");
  canvas.width = size ? Number(size[1]) : Math.max(1, Math.floor(window.innerWidth));
  canvas.height = size ? Number(size[2]) : Math.max(1, Math.floor(window.innerHeight));
  const clock = /^(\d+)(?:\.(\d{1,3}))?$/.exec(params.get("clock") || "");
  const settings = {
    width: canvas.width,
    height: canvas.height,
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
    setting: (name) => settings[name],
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
    runBegins: (kind) => {
      stats.runs++;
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
    const vk = heldKeys.get(e.code);
    heldKeys.delete(e.code);
    if (vk) Module._web_key_up(vk);
    woken();
  });
  function screenPoint(e) {
    const r = canvas.getBoundingClientRect();
    // The canvas keeps its shape inside its box (object-fit: contain).
    const scale = Math.min(r.width / canvas.width, r.height / canvas.height);
    const left = r.left + (r.width - canvas.width * scale) / 2;
    const top = r.top + (r.height - canvas.height * scale) / 2;
    return [Math.floor((e.clientX - left) / scale), Math.floor((e.clientY - top) / scale)];
  }
  canvas.addEventListener("mousemove", (e) => {
    if (!ready()) return;
    const [x, y] = screenPoint(e);
    Module._web_mouse_move(x, y);
    woken();
  });
  const buttons = [0, 2, 1];  // the DOM's left, middle, right as the platform's
  for (const [type, down] of [["mousedown", 1], ["mouseup", 0]])
    canvas.addEventListener(type, (e) => {
      if (!ready() || e.button > 2) return;
      const [x, y] = screenPoint(e);
      Module._web_mouse_move(x, y);
      Module._web_mouse_button(buttons[e.button], down);
      canvas.focus();
      e.preventDefault();
      woken();
    });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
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
