// Shared by the browser tests and the benchmark: a plain static server for
// build/web on a free loopback port, Debian's Chromium driven by
// puppeteer-core, and helpers that work through accessible names as a person
// with a screen reader would.
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";
import { after, before } from "node:test";
import puppeteer from "puppeteer-core";

export const root = resolve(fileURLToPath(import.meta.url), "../../..");
export const webDir = process.env.TAVRIN_WEB_DIR ?? join(root, "build/web");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
};

// Serves files only, as any static web server does: no special headers, but
// the usual validators (Last-Modified, ETag), so that a browser asks again
// with If-None-Match and gets "304 Not Modified" for a file it has. Counts
// the bytes of the bodies it sends, for the benchmark.
export async function serve(dir = webDir) {
  let bytes = 0;
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    let file = join(dir, path);
    try {
      if (statSync(file).isDirectory()) file = join(file, "index.html");
      const stat = statSync(file);
      const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
      if (request.headers["if-none-match"] === tag) {
        response.writeHead(304, { ETag: tag });
        response.end();
        return;
      }
      const body = readFileSync(file);
      bytes += body.length;
      response.writeHead(200, {
        "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
        "Content-Length": body.length,
        "Last-Modified": stat.mtime.toUTCString(),
        ETag: tag,
      });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    bytesSent: () => bytes,
    resetBytes: () => (bytes = 0),
    close: () => new Promise((done) => server.close(done)),
  };
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "tavrin-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      `--user-data-dir=${profile}`,
    ],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A fresh page on the served edition, with its worker up and its panels built.
// A browser gives each page a fresh context of its own, so that no test sees
// another's stored text or service worker; closing the page closes it.
// `beforeLoad(page)` runs before the page is opened (scripts to add to it).
export async function openPage(browser, url, { beforeLoad } = {}) {
  let page;
  if (typeof browser.createBrowserContext === "function") {
    const context = await browser.createBrowserContext();
    page = await context.newPage();
    const close = page.close.bind(page);
    page.close = async () => {
      await close();
      await context.close();
    };
  } else {
    page = await browser.newPage();
  }
  await beforeLoad?.(page);
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.errors = errors;
  await page.setViewport({ width: 680, height: 640 });
  await page.goto(url, { waitUntil: "load" });
  await page.waitForSelector("body[data-state=idle]");
  return page;
}

export const byName = (page, name, role) =>
  page.waitForSelector(role ? `aria/${name}[role="${role}"]` : `aria/${name}`);

export async function click(page, name, role = "button") {
  const element = await byName(page, name, role);
  await element.click();
}

// The open modal dialog with this title (or, untitled, this text); returns its
// text and closes it with the button named `answer`.
export async function answerDialog(page, name, answer = "OK") {
  const dialog = await page.waitForSelector(`dialog[open]`);
  const found = await dialog.evaluate((d) => ({
    name:
      d.getAttribute("aria-label") ??
      document.getElementById(d.getAttribute("aria-labelledby"))?.textContent,
    text: d.querySelector("p")?.textContent ?? d.querySelector("label")?.textContent ?? "",
  }));
  if (name !== undefined && found.name !== name) {
    throw new Error(`dialog "${found.name}" is open, not "${name}"`);
  }
  const buttons = await dialog.$$("button");
  for (const button of buttons) {
    if ((await button.evaluate((b) => b.textContent)) === answer) {
      await button.click();
      await page.waitForFunction((d) => !d.isConnected, {}, dialog);
      return found.text;
    }
  }
  throw new Error(`no button "${answer}" in dialog "${found.name}"`);
}

// Chooses the file in the page's file picker as "Load" does.
export async function loadFile(page, path) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), click(page, "Load")]);
  await chooser.accept([path]);
  await page.waitForFunction(
    (name) => document.getElementById("file").value === name,
    {},
    path.split("/").pop(),
  );
}

export async function chooseExample(page, name) {
  await page.waitForSelector(`#examples option[value="${name}"]`);
  await page.select("#examples", name);
}

export async function programm(page) {
  await click(page, "Programm");
  return answerDialog(page);
}

export async function selectView(page, port, view) {
  const select = await byName(page, `${port} view`, "combobox");
  await select.evaluate((s, text) => {
    const option = [...s.options].find((o) => o.text === text);
    s.value = option.value;
    s.dispatchEvent(new Event("change"));
  }, view);
}

export const waitForState = (page, state) =>
  page.waitForSelector(`body[data-state=${state}]`, { timeout: 30_000 });

// The colour at (x, y) of a panel's display canvas, in canvas pixels.
export async function pixel(page, port, x, y) {
  const canvas = await byName(page, `${port} display`);
  return canvas.evaluate(
    (c, x, y) => {
      const ratio = c.width / c.clientWidth;
      const d = c.getContext("2d").getImageData(Math.floor((x + 0.5) * ratio), Math.floor((y + 0.5) * ratio), 1, 1).data;
      return [d[0], d[1], d[2]];
    },
    x,
    y,
  );
}

export async function enabledButtons(page) {
  return page.evaluate(() =>
    ["Load", "Programm", "Clear", "Run", "Stop", "Reset"].filter(
      (name) => [...document.querySelectorAll("button")].find((b) => b.textContent === name)?.disabled === false,
    ),
  );
}

// Writes a source file of bytes (one character, one byte) in a fresh folder.
export function writeSource(name, text) {
  const path = join(mkdtempSync(join(tmpdir(), "tavrin-src-")), name);
  writeFileSync(path, Buffer.from(text, "latin1"));
  return path;
}

// One server and one browser for a test file. `withPage(use, options)` gives a
// test a fresh page (options: `viewport`, `beforeLoad`, and `setup(page)` run
// once the page is up), and checks at the end that it logged no script errors.
export function pageFixture() {
  let server;
  let browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
  return {
    get server() {
      return server;
    },
    get browser() {
      return browser;
    },
    async withPage(use, { viewport, beforeLoad, setup } = {}) {
      const page = await openPage(browser, server.url, { beforeLoad });
      try {
        if (viewport) await page.setViewport(viewport);
        await setup?.(page);
        await use(page);
        assert.deepEqual(page.errors, [], "no script errors in the page");
      } finally {
        await page.close();
      }
    },
  };
}

// The browser's save picker, standing in for the user's choice of file: every
// file written is recorded in window.savedFiles as {name, bytes}. It runs in
// the page: give it to page.evaluateOnNewDocument.
export function fakeSavePicker() {
  window.savedFiles = [];
  window.showSaveFilePicker = async ({ suggestedName }) => ({
    name: suggestedName,
    createWritable: async () => {
      const parts = [];
      return {
        write: async (data) => parts.push(...new Uint8Array(data)),
        close: async () => window.savedFiles.push({ name: suggestedName, bytes: parts }),
      };
    },
  });
}
