// The web page in Debian's chromium, headless, driven over the DevTools
// protocol: it loads without an exception and draws; after a pinned start
// its canvas is the native headless run's screen pixel for pixel; settings
// typed into its dialog are kept, byte for byte as the native program writes
// control.ini, and come back after a reload; the password prompt opens only
// when protection is on, and the password ends the saver; the screen follows
// the window at a whole scale and the settings stand in its middle on black;
// the page has its icons and a hint, and reloads offline. Figures of how
// fast the page is are printed, not judged.
//
//   node page_test.mjs WEB_FOLDER REFERENCE_PROGRAM
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";

// Node has WebSocket built in from version 22; before that (Debian's is 18)
// Debian's node-ws gives the same interface.
const WebSocket = globalThis.WebSocket ?? createRequire(import.meta.url)("ws");

const [webFolder, referenceProgram] = process.argv.slice(2).map((p) => path.resolve(p));
const width = 640;
const height = 480;
const clock = "700000000.500";

// ---- A static server for the page, on the loopback only -----------------------------
const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".json": "application/json",
};
let server;
let origin;

function serve(port = 0) {
  server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(webFolder, path.normalize(name));
    if (!file.startsWith(path.resolve(webFolder)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) =>
    server.listen(port, "127.0.0.1", () => {
      origin = `http://127.0.0.1:${server.address().port}`;
      resolve();
    }),
  );
}

// ---- Chromium and the DevTools protocol ------------------------------------------------
let browser;
let profileFolder;
let cdp;

class DevTools {
  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
    socket.addEventListener("message", (event) => {
      const message = JSON.parse(event.data);
      if (message.id && this.pending.has(message.id)) {
        const { resolve, reject } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(`${message.error.message} (${message.error.code})`));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    });
  }
  static connect(url) {
    const socket = new WebSocket(url);
    return new Promise((resolve, reject) => {
      socket.addEventListener("open", () => resolve(new DevTools(socket)));
      socket.addEventListener("error", () => reject(new Error(`cannot reach ${url}`)));
    });
  }
  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
  on(listener) {
    this.listeners.push(listener);
  }
}

async function launch() {
  profileFolder = fs.mkdtempSync(path.join(os.tmpdir(), "molvane-chromium-"));
  const flags = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profileFolder}`,
    "--remote-debugging-port=0",
    `--window-size=${width},${height}`,
  ];
  // Chromium's sandbox refuses root; as anyone else it stays on.
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  browser = spawn("chromium", [...flags, "about:blank"], { stdio: ["ignore", "ignore", "pipe"] });
  const url = await new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`chromium did not start:\n${text}`)), 30000);
    browser.stderr.on("data", (chunk) => {
      text += chunk;
      const found = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
    browser.on("exit", (code) => reject(new Error(`chromium ended (${code}):\n${text}`)));
  });
  cdp = await DevTools.connect(url);
}

// One tab, its exceptions and errors kept.
class Tab {
  static async open() {
    const tab = new Tab();
    const { targetId } = await cdp.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await cdp.send("Target.attachToTarget", { targetId, flatten: true });
    tab.session = sessionId;
    tab.problems = [];
    tab.loaded = null;
    cdp.on((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === "Runtime.exceptionThrown")
        tab.problems.push(message.params.exceptionDetails.exception?.description || message.params.exceptionDetails.text);
      if (message.method === "Runtime.consoleAPICalled" && message.params.type === "error")
        tab.problems.push(message.params.args.map((a) => a.value ?? a.description).join(" "));
      if (message.method === "Page.loadEventFired" && tab.loaded) tab.loaded();
    });
    await tab.send("Runtime.enable");
    await tab.send("Page.enable");
    // A tab in the background gets no animation frames.
    await tab.send("Page.bringToFront");
    await tab.send("Emulation.setFocusEmulationEnabled", { enabled: true });
    await tab.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: false });
    return tab;
  }
  send(method, params) {
    return cdp.send(method, params, this.session);
  }
  async go(query) {
    const loaded = new Promise((resolve) => (this.loaded = resolve));
    await this.send("Page.navigate", { url: `${origin}/index.html${query}` });
    await loaded;
  }
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression,
      returnByValue: true,
      awaitPromise: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  }
  async until(expression, what, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      if (await this.evaluate(`(() => { try { return !!(${expression}); } catch (e) { return false; } })()`)) return;
      if (Date.now() > end) {
        const state = await this.evaluate("JSON.stringify(typeof Module === 'object' && Module.molvane ? Module.molvane.stats : null)");
        throw new Error(`timed out waiting for ${what}; the page's figures: ${state}; its problems: ${this.problems.join("; ")}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  async resize(w, h) {
    await this.send("Emulation.setDeviceMetricsOverride", { width: w, height: h, deviceScaleFactor: 1, mobile: false });
    await this.until(`innerWidth === ${w} && innerHeight === ${h}`, `a window of ${w}x${h}`);
    await this.evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))");
  }
  // Where the canvas lies on the page: left, top, width, height.
  canvasBox() {
    return this.evaluate(`(() => {
      const r = document.getElementById("screen").getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    })()`);
  }
  // What the page shows, as the browser draws it: the box around every
  // pixel that is not black (the page's own button aside), and how many of
  // the desktop's teal there are.
  async shown() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return this.evaluate(`(async () => {
      const image = new Image();
      image.src = "data:image/png;base64,${data}";
      await image.decode();
      const c = new OffscreenCanvas(image.width, image.height);
      const g = c.getContext("2d");
      g.drawImage(image, 0, 0);
      const d = g.getImageData(0, 0, image.width, image.height).data;
      const bar = document.getElementById("bar").getBoundingClientRect();
      let box = null, teal = 0;
      for (let y = 0; y < image.height; y++)
        for (let x = 0; x < image.width; x++) {
          if (x >= bar.left - 1 && x < bar.right + 1 && y >= bar.top - 1 && y < bar.bottom + 1) continue;
          const i = 4 * (y * image.width + x);
          if (d[i] === 0 && d[i + 1] === 0x80 && d[i + 2] === 0x80) teal++;
          if (d[i] || d[i + 1] || d[i + 2]) {
            if (!box) box = [x, y, x + 1, y + 1];
            box = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x + 1), Math.max(box[3], y + 1)];
          }
        }
      return { box, teal, width: image.width, height: image.height };
    })()`);
  }
  // The canvas as RGB, three bytes a pixel.
  async pixels() {
    const text = await this.evaluate(`(() => {
      const c = document.getElementById("screen");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let s = "";
      for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
      return btoa(s);
    })()`);
    return Buffer.from(text, "base64");
  }
  async key(code, key, { alt = false, text = undefined } = {}) {
    const modifiers = alt ? 1 : 0;
    const vk = code.startsWith("Key") || code.startsWith("Digit") ? code.at(-1).charCodeAt(0) : { Enter: 13, Escape: 27 }[code] || 0;
    const common = { code, key, modifiers, windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk };
    await this.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", text, ...common });
    await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...common });
  }
  async typeText(s) {
    for (const ch of s) {
      const code = /[0-9]/.test(ch) ? `Digit${ch}` : `Key${ch.toUpperCase()}`;
      await this.key(code, ch, { text: ch });
    }
  }
  async mnemonic(letter) {
    await this.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Alt", code: "AltLeft", modifiers: 1, windowsVirtualKeyCode: 18 });
    await this.key(`Key${letter.toUpperCase()}`, letter, { alt: true });
    await this.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Alt", code: "AltLeft", windowsVirtualKeyCode: 18 });
  }
}

// ---- The native side --------------------------------------------------------------------
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "molvane-page-"));
function folder(name) {
  const f = path.join(scratch, name);
  fs.mkdirSync(f, { recursive: true });
  return f;
}
function reference(...args) {
  execFileSync(referenceProgram, args, { stdio: "inherit" });
}
function nativeScreen(ms, settingsFolder, command) {
  const out = path.join(scratch, `screen-${ms}-${path.basename(settingsFolder)}.ppm`);
  reference("frame", String(width), String(height), clock, String(ms), settingsFolder, command, out);
  const data = fs.readFileSync(out);
  // The header "P6\nW H\n255\n", then the pixels.
  let at = 0;
  for (let lines = 0; lines < 3; at++) if (data[at] === 10) lines++;
  return data.subarray(at);
}
function differingPixels(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 3) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  return n;
}
// Pixels of the dialogs' grey: the saver itself has none.
function greyPixels(rgb) {
  let n = 0;
  for (let i = 0; i < rgb.length; i += 3) if (rgb[i] === 0xc0 && rgb[i + 1] === 0xc0 && rgb[i + 2] === 0xc0) n++;
  return n;
}
// On the page: whether a dialog's grey shows on the screen (the prompt over the saver).
const promptShows = `(() => {
  const c = document.getElementById("screen");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) n += d[i] === 0xc0 && d[i + 1] === 0xc0 && d[i + 2] === 0xc0;
  return n > 2000;
})()`;
const profileKey = "molvane:control.ini";
const storedProfile = (tab) => tab.evaluate(`localStorage.getItem(${JSON.stringify(profileKey)})`);

before(async () => {
  await serve();
  await launch();
});

after(async () => {
  if (browser && browser.exitCode === null) {
    const ended = new Promise((resolve) => browser.on("exit", resolve));
    browser.kill();
    await ended;
  }
  if (server) server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  // Chromium's helpers may still be writing into its folder as they end.
  if (profileFolder) {
    try {
      fs.rmSync(profileFolder, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (e) {
      console.log(`note: ${profileFolder} left behind: ${e.message}`);
    }
  }
});

test("the page loads without an exception, draws, and after a pinned start shows what the native run shows", async () => {
  const tab = await Tab.open();
  const stop = 2000;
  await tab.go(`?size=${width}x${height}&clock=${clock}&until=${stop}`);
  await tab.until(`Module._web_clock() >= ${stop} && Module.molvane.stats.frames > 0`, "the saver's first two seconds");
  // One more frame, so that what the last tick drew is on the canvas.
  await tab.evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))");
  assert.deepEqual(tab.problems, []);
  const page = await tab.pixels();
  const native = nativeScreen(stop, folder("defaults"), "/s");
  assert.equal(page.length, native.length);
  assert.equal(differingPixels(page, native), 0, "pixels that differ from the native run's");
  const size = fs.statSync(path.join(webFolder, "molvane.wasm")).size;
  const firstFrame = await tab.evaluate("Module.molvane.stats.firstFrame");
  console.log(`figure: molvane.wasm ${(size / 1024).toFixed(0)} KiB; first frame ${firstFrame.toFixed(0)} ms after the page's start`);
});

test("settings typed into the dialog are stored as the native program writes them and are there after a reload", async () => {
  const tab = await Tab.open();
  await tab.go(`?size=${width}x${height}#settings`);
  await tab.until("Module.molvane.stats.runs === 1 && Module.molvane.stats.firstFrame >= 0", "the settings");
  await tab.mnemonic("n");
  await tab.typeText("77");
  await tab.mnemonic("b");
  await tab.typeText("345");
  await tab.key("Enter", "Enter", { text: "\r" });
  // Closing the settings starts the saver again.
  await tab.until("Module.molvane.stats.runs === 2", "the saver after the settings");
  const typedFolder = folder("typed");
  reference("typed", typedFolder);
  assert.equal(await storedProfile(tab), fs.readFileSync(path.join(typedFolder, "control.ini"), "latin1"));

  // The settings wait for input with no timer running: once drawn they stay
  // as they are, as the native dialog is at any time after its start.
  await tab.go(`?size=${width}x${height}&clock=${clock}#settings`);
  await tab.until("Module.molvane.stats.runs === 1 && Module.molvane.stats.firstFrame >= 0", "the settings after a reload");
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(differingPixels(await tab.pixels(), nativeScreen(1000, typedFolder, "/c")), 0,
    "pixels of the reopened settings that differ from the native dialog's with that control.ini");
  assert.deepEqual(tab.problems, []);
});

test("the prompt opens only when protection is on, and the password ends the saver", async () => {
  const tab = await Tab.open();
  // Protection off (as the settings above left it): a key ends the saver.
  await tab.go(`?size=${width}x${height}`);
  await tab.until("Module.molvane.stats.frames > 2", "the saver");
  await tab.key("KeyX", "x", { text: "x" });
  await tab.until("Module.molvane.stats.runs === 2", "the settings after a key");

  const protectedFolder = folder("protected");
  reference("protect", "secret", protectedFolder);
  const bytes = fs.readFileSync(path.join(protectedFolder, "control.ini"), "latin1");
  await tab.evaluate(`localStorage.setItem(${JSON.stringify(profileKey)}, ${JSON.stringify(bytes)})`);
  await tab.go(`?size=${width}x${height}`);
  await tab.until("Module.molvane.stats.frames > 2", "the protected saver");
  assert.equal(greyPixels(await tab.pixels()), 0);
  await tab.key("KeyX", "x", { text: "x" });
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await tab.evaluate("Module.molvane.stats.runs"), 1, "the saver ended without its password");
  assert.ok(greyPixels(await tab.pixels()) > 2000, "no prompt on the screen");
  await tab.typeText("secret");
  await tab.key("Enter", "Enter", { text: "\r" });
  await tab.until("Module.molvane.stats.runs === 2", "the end of the saver after its password");
  assert.equal(await storedProfile(tab), bytes, "the prompt changed control.ini");
  assert.deepEqual(tab.problems, []);
});

test("a jitter of the mouse keeps the saver, a real movement ends it or opens the prompt, wherever the pointer first was", async () => {
  const tab = await Tab.open();
  await tab.resize(1024, 768);
  await tab.go("?size=1024x768");
  const protectedFolder = folder("jitter-protected");
  reference("protect", "secret", protectedFolder);
  const profiles = {
    off: "[ScreenSaver.Molvane]\nNumberOfBalls=10\n",
    on: fs.readFileSync(path.join(protectedFolder, "control.ini"), "latin1"),
  };
  // Where the page first sees the pointer, the movement after it, and whether it ends the saver.
  const rows = [
    { name: "at 100,100, 1 right", at: [100, 100], by: [1, 0], ends: false },
    { name: "at 100,100, 1 down", at: [100, 100], by: [0, 1], ends: false },
    { name: "at 900,700, 1 right 1 down", at: [900, 700], by: [1, 1], ends: false },
    { name: "at the centre, 1 right", at: [512, 384], by: [1, 0], ends: false },
    { name: "at 100,100, 4 right", at: [100, 100], by: [4, 0], ends: true },
    { name: "at 900,700, 2 right 2 down", at: [900, 700], by: [2, 2], ends: true },
  ];
  const move = (x, y) => tab.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
  const frames = () => tab.evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))");
  for (const protection of ["off", "on"])
    for (const row of rows) {
      const name = `${row.name}, protection ${protection}`;
      await tab.evaluate(`localStorage.setItem(${JSON.stringify(profileKey)}, ${JSON.stringify(profiles[protection])})`);
      await tab.go("?size=1024x768");
      await tab.until("Module.molvane.stats.frames > 2", `the saver, ${name}`);
      await move(...row.at);
      await frames();
      await move(row.at[0] + row.by[0], row.at[1] + row.by[1]);
      if (row.ends && protection === "off") {
        await tab.until("Module.molvane.stats.runs === 2", `the end of the saver, ${name}`);
        continue;
      }
      await new Promise((resolve) => setTimeout(resolve, row.ends ? 0 : 500));
      if (row.ends) await tab.until(promptShows, `the prompt, ${name}`);
      else assert.equal(greyPixels(await tab.pixels()), 0, `a prompt, ${name}`);
      assert.equal(await tab.evaluate("Module.molvane.stats.runs"), 1, `the saver ended, ${name}`);
    }
  assert.deepEqual(tab.problems, []);
  await tab.resize(width, height);
});

test("keys that no US character names end the saver as on the desktop", async () => {
  const tab = await Tab.open();
  await tab.go(`?size=${width}x${height}`);
  await tab.evaluate(`localStorage.setItem(${JSON.stringify(profileKey)}, "[ScreenSaver.Molvane]\\nNumberOfBalls=10\\n")`);
  // Each as the browser reports it: its place, and its key.
  const rows = [
    { name: "Num Lock", code: "NumLock", key: "NumLock" },
    { name: "Scroll Lock", code: "ScrollLock", key: "ScrollLock" },
    { name: "the context menu key", code: "ContextMenu", key: "ContextMenu" },
    { name: "keypad 4 without Num Lock", code: "Numpad4", key: "ArrowLeft" },
    { name: "a dead key", code: "Quote", key: "Dead" },
    { name: "an input method's key", code: "KeyA", key: "Process" },
    { name: "the Windows key", code: "MetaLeft", key: "Meta" },
  ];
  for (const row of rows) {
    await tab.go(`?size=${width}x${height}`);
    await tab.until("Module.molvane.stats.frames > 2", `the saver, before ${row.name}`);
    await tab.send("Input.dispatchKeyEvent", { type: "rawKeyDown", code: row.code, key: row.key });
    await tab.send("Input.dispatchKeyEvent", { type: "keyUp", code: row.code, key: row.key });
    await tab.until("Module.molvane.stats.runs === 2", `the end of the saver after ${row.name}`, 5);
  }
  assert.deepEqual(tab.problems, []);
});

test("how far: frames and ticks a second at 100 balls", async () => {
  const tab = await Tab.open();
  await tab.go("?size=640x480");
  await tab.evaluate(`localStorage.setItem(${JSON.stringify(profileKey)}, "[ScreenSaver.Molvane]\\nNumberOfBalls=100\\n")`);
  await tab.go(`?size=${width}x${height}`);
  await tab.until("Module.molvane.stats.frames > 10", "the saver");
  const sample = () => tab.evaluate("[performance.now(), Module.molvane.stats.frames, Module._web_ticks_run()]");
  const [t0, f0, k0] = await sample();
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const [t1, f1, k1] = await sample();
  const seconds = (t1 - t0) / 1000;
  const presentMs = await tab.evaluate("Module._web_present_ms()");
  console.log(`figure: ${((f1 - f0) / seconds).toFixed(1)} frames and ${((k1 - k0) / seconds).toFixed(1)} ticks a second at 100 balls; ${(presentMs * 1000).toFixed(0)} us a frame to show`);
  assert.deepEqual(tab.problems, []);
});

test("the screen follows the window at a whole scale, centred on black, and the settings stand in its middle", async () => {
  const tab = await Tab.open();
  await tab.go(`?size=${width}x${height}`);
  await tab.until("Module.molvane.stats.frames > 2", "the saver");
  // A screen of a fixed size, in windows larger and smaller than it.
  const rows = [
    { name: "the same size", window: [640, 480], box: [0, 0, 640, 480] },
    { name: "larger, by less than twice", window: [1000, 700], box: [180, 110, 640, 480] },
    { name: "twice as large and more", window: [1300, 1000], box: [10, 20, 1280, 960] },
    { name: "smaller, the one fraction", window: [320, 300], box: [0, 30, 320, 240] },
  ];
  for (const row of rows) {
    await tab.resize(...row.window);
    assert.deepEqual(await tab.canvasBox(), row.box, row.name);
  }

  // Without a fixed size, each run takes the window's; the settings show
  // the dialog alone, in the middle, on black.
  await tab.resize(900, 700);
  await tab.go("");
  const screenSize = "[document.getElementById('screen').width, document.getElementById('screen').height]";
  await tab.until("Module.molvane.stats.frames > 2", "the saver");
  assert.deepEqual(await tab.evaluate(screenSize), [900, 700]);
  await tab.resize(1000, 800);
  await tab.key("KeyX", "x", { text: "x" });
  await tab.until("Module.molvane.stats.runs === 2", "the settings after a key");
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.deepEqual(await tab.evaluate(screenSize), [1000, 800]);
  const { box, teal } = await tab.shown();
  assert.ok(box, "nothing shows");
  assert.equal(teal, 0, "the desktop shows around the dialog");
  const [left, top, right, bottom] = box;
  assert.ok(right - left > 200 && bottom - top > 150, `a dialog of ${right - left}x${bottom - top}`);
  assert.ok(Math.abs(left + right - 1000) <= 1 && Math.abs(top + bottom - 800) <= 1, `not in the middle: ${box}`);
  assert.deepEqual(tab.problems, []);
  await tab.resize(width, height);
});

test("the page has its icons and a manifest, a hint until the first settings, and reloads offline", async () => {
  const tab = await Tab.open();
  await tab.go(`?size=${width}x${height}`);
  await tab.until("Module.molvane.stats.frames > 2", "the saver");

  // Each icon the page names is a picture of its size.
  const icons = await tab.evaluate(`Promise.all([...document.querySelectorAll('link[rel~="icon"]')].map(async (link) => {
    const response = await fetch(link.href);
    const bitmap = await createImageBitmap(await response.blob());
    return [link.getAttribute("sizes"), response.headers.get("Content-Type"), bitmap.width + "x" + bitmap.height];
  }))`);
  assert.deepEqual(icons, [["16x16", "image/png", "16x16"], ["32x32", "image/png", "32x32"]]);
  const manifest = await tab.send("Page.getAppManifest");
  assert.deepEqual(manifest.errors, [], "the manifest's errors");
  const sizes = await tab.evaluate(`fetch("manifest.json").then((r) => r.json()).then((m) => Promise.all(m.icons.map(async (icon) =>
    [icon.sizes, await createImageBitmap(await (await fetch(icon.src)).blob()).then((b) => b.width + "x" + b.height)])))`);
  for (const [said, real] of sizes) assert.equal(real, said, "a manifest icon of another size than it says");

  // The hint shows over the first saver, and is gone once the settings opened.
  const hintShows = `getComputedStyle(document.getElementById("hint")).visibility === "visible"`;
  assert.equal(await tab.evaluate(hintShows), true, "no hint over the first saver");
  assert.match(await tab.evaluate(`document.getElementById("hint").textContent`), /key.*click.*settings/);
  await tab.key("KeyX", "x", { text: "x" });
  await tab.until(`Module.molvane.stats.runs === 2 && !(${hintShows})`, "the settings, without the hint");
  await tab.evaluate(`document.getElementById("start").click()`);
  await tab.until("Module.molvane.stats.runs === 3", "the saver again");
  assert.equal(await tab.evaluate(hintShows), false, "the hint came back");

  // Once the page has its worker, it loads without the server.
  await tab.until("navigator.serviceWorker.controller !== null", "the page's service worker");
  const port = server.address().port;
  await new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  try {
    await tab.go(`?size=${width}x${height}`);
    await tab.until("Module.molvane.stats.frames > 2", "the saver, offline");
    assert.deepEqual(tab.problems, []);
  } finally {
    await serve(port);
  }
});
