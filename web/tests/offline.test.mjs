// Offline use: after one visit the page, its workers, the WebAssembly and the
// examples come from the service worker's cache with the server gone, and the
// manifest makes the page installable as an app.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { after, before, test } from "node:test";
import {
  answerDialog,
  chooseExample,
  click,
  launch,
  openPage,
  serve,
  waitForState,
  webDir,
} from "./support.mjs";

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// Resolves when the service worker is active and has stored every file.
function cached(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const cache = await caches.open(names.find((n) => n.startsWith("tavrin-")));
    return (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1));
  });
}

test("after one visit the page works with the server stopped", async () => {
  const server = await serve();
  const page = await openPage(browser, server.url);
  try {
    const files = await cached(page);
    // Every file the page may ask for; not the Node runner's.
    const expected = readdirSync(webDir, { recursive: true, withFileTypes: true })
      .filter((e) => e.isFile() && !e.name.startsWith("tavrin-run.") && e.name !== "sw.js")
      .map((e) => `${e.parentPath.slice(webDir.length + 1)}/${e.name}`.replace(/^\//, ""));
    assert.deepEqual([...files].filter((f) => f !== "").sort(), expected.sort());

    await server.close();
    await page.reload({ waitUntil: "load" });
    await page.waitForSelector("body[data-state=idle]");
    await chooseExample(page, "counter.asm");
    await click(page, "Programm");
    assert.equal(await answerDialog(page, "Ok"), "Source loaded and \u00b5C programmed ;)");
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
    await server.close().catch(() => {});
  }
});

test("the page is installable, with the Tavrin icon", async () => {
  const server = await serve();
  // The browser's own profile: a private context never offers installing.
  const page = await openPage({ newPage: () => browser.newPage() }, server.url);
  try {
    await cached(page);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const { errors } = await cdp.send("Page.getAppManifest");
    assert.deepEqual(errors, []);
    // Each icon is the size the manifest says.
    const icons = await page.evaluate(async () => {
      const manifest = await (await fetch("manifest.webmanifest")).json();
      return Promise.all(
        manifest.icons.map(async (icon) => {
          const image = await createImageBitmap(await (await fetch(icon.src)).blob());
          return [icon.sizes, `${image.width}x${image.height}`];
        }),
      );
    });
    assert.ok(icons.length > 0);
    for (const [declared, actual] of icons) assert.equal(actual, declared);
  } finally {
    await page.close();
    await server.close();
  }
});
