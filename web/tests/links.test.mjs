// Share links and the embedded page, in headless Chromium: a link made by
// "Share" opens the same source and exercise in a fresh browser context and
// checks to the same points, the board travels with a link, a link from
// today's format still opens, a damaged
// link changes nothing, a link over 64 KiB is refused, tavrin-run --link gives
// the page's link, and "?embed" shows the main window and the editor only.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import {
  answerDialog,
  byName,
  click,
  fakeSavePicker,
  loadFile,
  openPage,
  pageFixture,
  root,
  webDir,
  writeSource,
} from "./support.mjs";

const fixture = pageFixture();
// Screenshots to look at, beside the page tests' own.
const shots = join(root, "build/web-test");
mkdirSync(shots, { recursive: true });
const exercises = join(root, "examples/exercises");
const OPEN_EXERCISE = "Open exercise\u2026";
const UNREADABLE =
  "This link could not be read: it is damaged, cut short or not a link made by Tavrin. Nothing was changed.";

// The clipboard, recording what is copied in window.copied (refusing while
// window.clipboardRefuses is set); with the save picker of the editor tests.
function fakeClipboard() {
  window.copied = [];
  Object.defineProperty(navigator, "clipboard", {
    value: {
      writeText: async (text) => {
        if (window.clipboardRefuses) throw new DOMException("Not allowed", "NotAllowedError");
        window.copied.push(text);
      },
    },
  });
}
async function fakeSaveAndCopy(page) {
  await page.evaluateOnNewDocument(fakeSavePicker);
  await page.evaluateOnNewDocument(fakeClipboard);
}
const VIEWPORT = { width: 1400, height: 900 };
const withPage = (use) =>
  fixture.withPage(use, { viewport: VIEWPORT, beforeLoad: fakeSaveAndCopy });

// A page in a fresh browser context (nothing stored) opened at `url`.
async function freshPage(url) {
  const page = await openPage(fixture.browser, fixture.server.url, {
    beforeLoad: fakeSaveAndCopy,
  });
  await page.setViewport(VIEWPORT);
  await page.goto(url, { waitUntil: "load" });
  await page.waitForSelector("body[data-state=idle]");
  return page;
}

async function openExercise(page, path) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), click(page, OPEN_EXERCISE)]);
  await chooser.accept([path]);
  await waitForSummary(page, /^Check \(Ctrl\+T\) runs its \d+ tests\.$/);
}

const waitForSummary = (page, pattern) =>
  page.waitForFunction((source) => new RegExp(source).test(document.querySelector(".check-summary").textContent), {}, pattern.source);

async function check(page) {
  await click(page, "Check");
  await waitForSummary(page, /^\d+\/\d+ points$/);
  return page.evaluate(() => ({
    summary: document.querySelector(".check-summary").textContent,
    rows: [...document.querySelectorAll(".check-results tbody tr")].map((tr) => [...tr.cells].map((c) => c.textContent)),
  }));
}

async function chooseBoard(page, name) {
  const choice = await byName(page, "Board:", "combobox");
  await choice.evaluate((s, name) => {
    s.value = [...s.options].find((o) => o.text === name).value;
    s.dispatchEvent(new Event("change"));
  }, name);
}

const boardShown = (page) =>
  page.evaluate(() => ({
    choice: document.querySelector("#board").selectedOptions[0].text,
    title: document.querySelector("#window-title-text").textContent,
  }));

const heading = (page) => page.$eval(".editor-title", (h) => h.textContent);
const editorLines = (page) =>
  page.$$eval(".editor-text .cm-line", (lines) => lines.map((line) => line.textContent));

// The bytes the editor would save: through Save and the recording picker.
async function savedBytes(page) {
  const before = await page.evaluate(() => window.savedFiles.length);
  await click(page, "Save");
  await page.waitForFunction((n) => window.savedFiles.length > n, {}, before);
  return page.evaluate(() => {
    const file = window.savedFiles.at(-1);
    return { name: file.name, text: String.fromCharCode(...file.bytes) };
  });
}

async function share(page) {
  await click(page, "Share");
  await page.waitForSelector(".editor-share:not([hidden])");
  return page.$eval("#editor-share-link", (field) => field.value);
}

// tavrin-run --link on the WebAssembly runner of this build, and on each
// native one that was built.
function runnerLinks(args) {
  const runners = [["node", join(webDir, "tavrin-run.mjs")]];
  for (const dir of ["build", "build/test-release", "build/release"]) {
    const native = join(root, dir, "cli/tavrin-run");
    if (existsSync(native)) runners.push([native]);
  }
  return runners.map(([command, ...first]) => execFileSync(command, [...first, ...args], { encoding: "latin1" }).trim());
}

// A source with every kind of line end and 8-bit bytes that fails one test of
// count_down.toml.
const SOURCE =
  readFileSync(join(exercises, "count_down_wrong.asm"), "latin1").replaceAll("\n", "\r\n") + "# \xe9\xff end\n\r";

describe("share links", () => {
  test("a link made by Share opens the same source and exercise in a fresh context and checks the same", async () => {
    let link;
    let checked;
    await withPage(async (page) => {
      await loadFile(page, writeSource("mine.asm", SOURCE));
      await openExercise(page, join(exercises, "count_down.toml"));
      checked = await check(page);
      link = await share(page);
      assert.ok(link.startsWith(`${fixture.server.url}#v1.`), link);
      assert.deepEqual(await page.evaluate(() => window.copied), [link]);
      assert.equal(await page.$eval(".editor-message", (m) => m.textContent), "Copied the link to the clipboard.");
      // Where the browser refuses the clipboard, the field is the way.
      await page.evaluate(() => (window.clipboardRefuses = true));
      assert.equal(await share(page), link);
      await page.waitForFunction(() => document.querySelector(".editor-message").textContent === "Copy the link from the field above.");
      assert.equal(await page.evaluate(() => document.activeElement.id), "editor-share-link");
    });
    const page = await freshPage(link);
    try {
      await page.waitForSelector("body[data-link=opened]");
      assert.equal(await heading(page), "Tavrin Editor - mine.asm*");
      assert.equal(await page.$eval("#file", (f) => f.value), "mine.asm");
      assert.equal(await page.evaluate(() => location.hash), "", "the fragment is taken out of the address");
      assert.equal(await page.$eval(".check-title", (t) => t.textContent), "Count down (count_down.toml)");
      assert.deepEqual(await check(page), checked);
      assert.equal(checked.summary, "1/4 points");
      // After a reload the unsaved text comes back from the browser's storage.
      const lines = await editorLines(page);
      await page.reload({ waitUntil: "load" });
      await page.waitForSelector("body[data-state=idle]");
      assert.equal(await heading(page), "Tavrin Editor - mine.asm*");
      assert.deepEqual(await editorLines(page), lines);
      // Untitled: Save asks for a name, and writes the bytes as they came.
      assert.deepEqual(await savedBytes(page), { name: "mine.asm", text: SOURCE });
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });

  test("a built-in exercise travels by its name", async () => {
    let link;
    await withPage(async (page) => {
      await page.waitForSelector('#check-exercises option[value="add_two.toml"]');
      await page.select("#check-exercises", "add_two.toml");
      await waitForSummary(page, /runs its/);
      link = await share(page);
    });
    const page = await freshPage(link);
    try {
      await page.waitForSelector("body[data-link=opened]");
      assert.equal(await page.$eval("#check-exercises", (s) => s.value), "add_two.toml");
      assert.match(await page.$eval(".check-title", (t) => t.textContent), /\(add_two\.toml\)$/);
      assert.equal(await heading(page), "Tavrin Editor - untitled.asm*");
    } finally {
      await page.close();
    }
  });

  // Made by the first release with links; every later one must open it.
  test("a link of the first format still opens", () =>
    withPage(async (page) => {
      const FIRST =
        "#v1.8-NIyyxL1Usszg1W8XFxDFUw5eXy9A8ICVUwMzU1Nufl8g8NUVBWeMnLFRziH8DL5coJVl-Sn5sTYVOSWZKTqmCroOQGFFPi" +
        "io4uSS0uiY3lykvMBQuDlAKFQaJ6qRUFqcklsVyOQIlo01guPQA";
      await page.goto(`${fixture.server.url}${FIRST}`, { waitUntil: "load" });
      await page.waitForSelector("body[data-link=opened]");
      assert.equal(await heading(page), "Tavrin Editor - five.asm*");
      assert.deepEqual(await savedBytes(page), { name: "five.asm", text: "LDAU 5\r\nIOPTU 65537\r\nOUT # \xe9\r\nSTOP\r\n" });
      assert.equal(await page.$eval(".check-title", (t) => t.textContent), "Five (five.toml)");
      assert.equal((await check(page)).summary, "1/1 points");
    }));

  test("opening a link over unsaved text asks first", () =>
    withPage(async (page) => {
      const [link] = runnerLinks(["--link", join(exercises, "add_two.toml"), join(exercises, "add_two.asm"), "--base", fixture.server.url]);
      await loadFile(page, writeSource("mine.asm", "STOP\n"));
      await page.waitForFunction(() => document.querySelector(".editor-title").textContent === "Tavrin Editor - mine.asm");
      const content = await byName(page, "Source text", "textbox");
      await content.click();
      await page.keyboard.type("LDAU 1\n");
      const question = "mine.asm has unsaved changes.\nDo you want to save them?";
      await page.evaluate((hash) => (location.hash = hash), link.slice(link.indexOf("#")));
      assert.equal(await answerDialog(page, "Tavrin Editor", "Cancel"), question);
      await page.waitForFunction(() => document.querySelector(".editor-message").textContent === "Kept the unsaved text; the link was not opened.");
      assert.equal(await heading(page), "Tavrin Editor - mine.asm*");
      assert.equal(await page.$eval(".check-exercise", (p) => p.textContent.startsWith("No exercise.")), true);
      await page.evaluate(() => window.dispatchEvent(new HashChangeEvent("hashchange")));
      assert.equal(await answerDialog(page, "Tavrin Editor", "Discard"), question);
      await page.waitForSelector("body[data-link=opened]");
      assert.equal(await heading(page), "Tavrin Editor - add_two.asm*");
      assert.equal(await page.evaluate(() => window.savedFiles.length), 0);
    }));

  test("a damaged, cut or foreign link opens the page as usual and says so", () =>
    withPage(async (page) => {
      const [link] = runnerLinks(["--link", join(exercises, "add_two.toml"), join(exercises, "add_two.asm"), "--base", "x"]);
      const fragment = link.slice(link.indexOf("#"));
      const middle = Math.floor(fragment.length / 2);
      const flipped = fragment.slice(0, middle) + (fragment[middle] === "A" ? "B" : "A") + fragment.slice(middle + 1);
      const damaged = [
        ["cut short", fragment.slice(0, fragment.length - 12)],
        ["a changed character", flipped],
        ["a foreign fragment", "#section-2"],
        ["a later format", "#v2.AAAA"],
        ["no DEFLATE data", "#v1.AAAA"],
        ["characters outside base64url", "#v1.%E2%82%AC+/="],
      ];
      await loadFile(page, writeSource("mine.asm", "STOP\n"));
      const content = await byName(page, "Source text", "textbox");
      await content.click();
      await page.keyboard.type("LDAU 9\n");
      await page.waitForFunction(() => localStorage.getItem("tavrin-editor")?.includes("LDAU 9"));
      const mine = await editorLines(page);
      // Each opens as a new document (the address alternates between two names
      // of the page), the kept text coming back from the browser's storage.
      for (const [i, [name, bad]] of damaged.entries()) {
        await page.goto(`${fixture.server.url}${i % 2 === 0 ? "index.html" : ""}${bad}`, { waitUntil: "load" });
        await page.waitForSelector("body[data-state=idle]");
        assert.equal(await answerDialog(page, "Error"), UNREADABLE, name);
        assert.equal(await heading(page), "Tavrin Editor - mine.asm*", name);
        assert.deepEqual(await editorLines(page), mine, name);
      }
    }));

  test("a link over 64 KiB is refused at Share", () =>
    withPage(async (page) => {
      // Bytes at random hardly compress: the link would be about 90 KiB.
      const noise = String.fromCharCode(...randomBytes(64000).map((b) => 32 + (b % 224)));
      await loadFile(page, writeSource("noise.asm", noise));
      await page.waitForFunction(() => document.querySelector(".editor-title").textContent === "Tavrin Editor - noise.asm");
      await click(page, "Share");
      assert.match(
        await answerDialog(page, "Error"),
        /^No link was made: the link would be \d+ KiB long, more than the 64 KiB a link may have\. Hand out the files instead\.$/,
      );
      assert.equal(await page.$eval(".editor-share", (line) => line.hidden), true);
    }));

  // The board chosen where the link was made opens with it; a link made on
  // the classic board (and every link from before the choice) carries none
  // and opens on the classic board even where Extended was kept.
  test("the extended board travels with a link, and a link without a board opens on the classic one", async () => {
    let extendedLink;
    let classicLink;
    await withPage(async (page) => {
      await loadFile(page, writeSource("timer.asm", "NOP\nSTOP\n"));
      classicLink = await share(page);
      await chooseBoard(page, "Extended");
      extendedLink = await share(page);
    });
    assert.notEqual(extendedLink, classicLink);
    const opened = await freshPage(extendedLink);
    try {
      await opened.waitForSelector("body[data-link=opened]");
      assert.deepEqual(await boardShown(opened), { choice: "Extended", title: "Tavrin (Extended board)" });
      assert.deepEqual(opened.errors, []);
    } finally {
      await opened.close();
    }
    // A page that kept the extended board from an earlier visit.
    const page = await openPage(fixture.browser, fixture.server.url, {
      beforeLoad: async (page) => {
        await fakeSaveAndCopy(page);
        await page.evaluateOnNewDocument(() => localStorage.setItem("tavrin-board", "extended"));
      },
    });
    try {
      assert.deepEqual(await boardShown(page), { choice: "Extended", title: "Tavrin (Extended board)" });
      await page.goto(classicLink, { waitUntil: "load" });
      await page.waitForSelector("body[data-link=opened]");
      assert.deepEqual(await boardShown(page), { choice: "Classic", title: "Tavrin" });
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });

  test("tavrin-run --link gives the link that Share gives", () =>
    withPage(async (page) => {
      const source = writeSource("my program.asm", SOURCE);
      await loadFile(page, source);
      await openExercise(page, join(exercises, "running_light.toml"));
      const link = await share(page);
      const made = runnerLinks(["--link", join(exercises, "running_light.toml"), source, "--base", fixture.server.url]);
      assert.ok(made.length >= 1);
      for (const runnerLink of made) assert.equal(runnerLink, link);
    }));
});

describe("embedded", () => {
  const visible = (page, selector) =>
    page.$eval(selector, (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden");

  for (const viewport of [
    { width: 1100, height: 700, name: "side by side" },
    { width: 640, height: 900, name: "stacked" },
  ]) {
    test(`?embed shows the main window and the editor, fitted to the frame: ${viewport.name}`, () =>
      withPage(async (page) => {
        await page.setViewport(viewport);
        await page.goto(`${fixture.server.url}?embed`, { waitUntil: "load" });
        await page.waitForSelector("body[data-state=idle]");
        for (const shown of [".window", "#editor-pane"]) assert.equal(await visible(page, shown), true, shown);
        for (const hidden of ["#check-pane", "#inspector-pane", ".extras", ".inspector-open-line"])
          assert.equal(await visible(page, hidden), false, hidden);
        const size = await page.evaluate(() => ({
          width: document.documentElement.scrollWidth,
          height: document.documentElement.scrollHeight,
          editorBottom: document.querySelector("#editor-pane").getBoundingClientRect().bottom,
        }));
        assert.ok(size.width <= viewport.width, `no sideways scrolling: ${size.width}`);
        assert.ok(size.height <= viewport.height, `no scrolling down: ${size.height}`);
        assert.ok(size.editorBottom >= viewport.height - 2, `the editor reaches the frame's bottom: ${size.editorBottom}`);
        await page.screenshot({ path: join(shots, `embed-${viewport.width}.png`) });
      }));
  }

  test("a link may carry ?embed, and the embedded page programs what it opened", () =>
    withPage(async (page) => {
      const [link] = runnerLinks(["--link", join(exercises, "add_two.toml"), join(exercises, "add_two.asm"), "--embed", "--base", fixture.server.url]);
      assert.ok(link.startsWith(`${fixture.server.url}?embed#v1.`), link);
      await page.goto(link, { waitUntil: "load" });
      await page.waitForSelector("body[data-link=opened]");
      assert.equal(await visible(page, "#check-pane"), false);
      assert.equal(await page.$eval("#file", (f) => f.value), "add_two.asm");
      await click(page, "Programm");
      assert.equal(await answerDialog(page, "Ok"), "Source loaded and \u00b5C programmed ;)");
      assert.equal(await page.$eval("#programmed", (p) => p.textContent), "Programmed: add_two.asm");
    }));
});
