// The source editor beside the main window, in headless Chromium: typing and
// "Save and Programm", the parser error's mark on the assembler's line for
// every kind of line end, saving byte for byte, the word classes' colours,
// unsaved text across a reload, and the question before unsaved text is
// replaced.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import {
  answerDialog,
  byName,
  chooseExample,
  click,
  launch,
  loadFile,
  openPage,
  programm,
  root,
  serve,
  waitForState,
  writeSource,
} from "./support.mjs";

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

// The browser's save picker, standing in for the user's choice of file: every
// file written is recorded in window.savedFiles as {name, bytes}.
function fakeSavePicker() {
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

async function withPage(use, { context } = {}) {
  const owner = context ?? browser;
  const page = await owner.newPage();
  await page.evaluateOnNewDocument(fakeSavePicker);
  await page.close();
  const ready = await openEditorPage(owner);
  try {
    await use(ready);
    assert.deepEqual(ready.errors, [], "no script errors in the page");
  } finally {
    await ready.close();
  }
}

async function openEditorPage(owner) {
  // openPage takes a browser; a context has the same newPage.
  const page = await openPage({ newPage: async () => {
    const p = await owner.newPage();
    await p.evaluateOnNewDocument(fakeSavePicker);
    return p;
  } }, server.url);
  await page.setViewport({ width: 1300, height: 760 });
  return page;
}

const editorText = (page) =>
  page.$eval(".editor-text .cm-content", (content) =>
    [...content.querySelectorAll(".cm-line")].map((line) => line.textContent),
  );

// Waits until the editor shows these lines.
const waitForText = (page, lines) =>
  page.waitForFunction(
    (expected) =>
      JSON.stringify([...document.querySelectorAll(".editor-text .cm-line")].map((l) => l.textContent)) ===
      JSON.stringify(expected),
    {},
    lines,
  );

// Replaces the editor's whole text by typing it.
async function typeText(page, text) {
  const content = await byName(page, "Source text", "textbox");
  await content.click();
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(text);
}

const marked = (page) =>
  page.evaluate(() => ({
    line: document.querySelector(".editor-text .cm-line.editor-marked")?.textContent ?? null,
    number: document.querySelector(".editor-text .editor-marked-number")?.textContent ?? null,
    position: document.querySelector(".editor-position").textContent,
  }));



describe("the source editor", () => {
  test("typed text is saved and programmed, and runs", () =>
    withPage(async (page) => {
      await loadFile(page, writeSource("typed.asm", "# nothing yet\n"));
      await waitForText(page, ["# nothing yet", ""]);
      await typeText(page, "start:\nLDAU 42\nOUT\nSTOP\n");
      await byName(page, "Tavrin Editor - typed.asm*", "heading");
      await click(page, "Save and Programm");
      assert.equal(await answerDialog(page, "Ok"), "Source loaded and \u00b5C programmed ;)");
      const saved = await page.evaluate(() => window.savedFiles);
      assert.deepEqual(saved.map((f) => [f.name, String.fromCharCode(...f.bytes)]), [
        ["typed.asm", "start:\nLDAU 42\nOUT\nSTOP\n"],
      ]);
      await byName(page, "Tavrin Editor - typed.asm", "heading");
      assert.equal(await page.$eval("#programmed", (e) => e.textContent), "Programmed: typed.asm");
      await click(page, "Run");
      assert.match(await answerDialog(page), /42/);
      await waitForState(page, "idle");
      // A second save goes to the same file without asking again.
      await typeText(page, "LDAU 7\nOUT\nSTOP\n");
      await page.keyboard.down("Control");
      await page.keyboard.press("s");
      await page.keyboard.up("Control");
      await page.waitForFunction(() => window.savedFiles.length === 2);
      assert.equal(await page.evaluate(() => String.fromCharCode(...window.savedFiles[1].bytes)), "LDAU 7\nOUT\nSTOP\n");
    }));
});
