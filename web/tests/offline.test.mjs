// Offline use: after one visit the page, its workers, the WebAssembly and the
// examples come from the service worker's cache with the server gone, and the
// manifest makes the page installable as an app.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  answerDialog,
  chooseExample,
  click,
  launch,
  openPage,
  root,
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

test("a new build takes over once no page of the old one is open, whole", async () => {
  // A copy of the build to change: the examples' list stands for any file.
  const dir = mkdtempSync(join(tmpdir(), "tavrin-build-"));
  cpSync(webDir, dir, { recursive: true });
  const server = await serve(dir);
  const inDefaultProfile = { newPage: () => browser.newPage() };
  const examples = (page) => page.$$eval("#examples option", (o) => o.map((e) => e.value).slice(1));
  try {
    const first = await openPage(inDefaultProfile, server.url);
    await cached(first);
    const before = await examples(first);
    await first.close();

    writeFileSync(join(dir, "examples/index.json"), JSON.stringify(["counter.asm"]));
    execFileSync("bash", ["-c", `source "${root}/scripts/common.sh" && tavrin_build_service_worker "${dir}"`]);

    // The old build's page still comes from its cache, and finds the new one.
    const second = await openPage(inDefaultProfile, server.url);
    assert.deepEqual(await examples(second), before);
    await second.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      const next = registration.installing ?? registration.waiting;
      if (next !== null && next.state !== "installed") {
        await new Promise((done) => next.addEventListener("statechange", () => next.state === "installed" && done()));
      }
    });
    await second.close();

    // The new build's worker activates once the browser has seen the last
    // page go; a page opened before that still gets the old build, whole.
    let third;
    for (let visit = 0; ; ++visit) {
      third = await openPage(inDefaultProfile, server.url);
      await third.waitForFunction(() => document.querySelectorAll("#examples option").length > 1);
      const shown = await examples(third);
      if (shown.length === 1 || visit === 20) break;
      assert.deepEqual(shown, before);
      await third.close();
    }
    assert.deepEqual(await examples(third), ["counter.asm"]);
    // Only the new build's cache is left.
    assert.equal((await third.evaluate(() => caches.keys())).length, 1);
    assert.deepEqual(third.errors, []);
    await third.close();
  } finally {
    await server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
