// The source editor beside the main window, in headless Chromium: typing and
// "Save and Programm", the parser error's mark on the assembler's line for
// every kind of line end, saving byte for byte, the word classes' colours,
// unsaved text across a reload, and the question before unsaved text is
// replaced.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, test } from "node:test";
import {
  answerDialog,
  byName,
  chooseExample,
  click,
  loadFile,
  programm,
  root,
  waitForState,
  writeSource,
  pageFixture,
  fakeSavePicker,
} from "./support.mjs";

const fixture = pageFixture();

function withPage(use) {
  return fixture.withPage(use, {
    viewport: { width: 1300, height: 760 },
    beforeLoad: (page) => page.evaluateOnNewDocument(fakeSavePicker),
  });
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

  // The assembler's line ends: LF, CR LF, LF CR and CR LF CR; a lone CR is an
  // ordinary byte, shown as a sign.
  const ERROR_CASES = [
    { name: "LF", bytes: "LDAU 1\nOUT\nBOGUS 3\nSTOP\n", line: 3 },
    { name: "CR LF", bytes: "LDAU 1\r\nOUT\r\nBOGUS 3\r\nSTOP\r\n", line: 3 },
    { name: "LF CR and CR LF CR", bytes: "LDAU 1\n\rOUT\r\n\rBOGUS 3\n\rSTOP", line: 3 },
    { name: "a lone CR in a line", bytes: "# one\rline\nLDAU 1\nOUT\nBOGUS 3\n", line: 4 },
  ];
  for (const c of ERROR_CASES) {
    test(`a parser error marks its line: ${c.name}`, () =>
      withPage(async (page) => {
        await loadFile(page, writeSource("error.asm", c.bytes));
        await byName(page, "Tavrin Editor - error.asm", "heading");
        assert.match(await programm(page), new RegExp(`\\[Line: ${c.line}\\] Unknown command: BOGUS 3`));
        await page.waitForSelector(".editor-marked");
        assert.deepEqual(await marked(page), {
          line: "BOGUS 3",
          number: String(c.line),
          position: `Line ${c.line}, Column 1`,
        });
      }));
  }

  test("the mark moves with its line, goes when the line is edited or programmed", () =>
    withPage(async (page) => {
      await loadFile(page, writeSource("mark.asm", "LDAU 1\nBOGUS 3\nSTOP\n"));
      await byName(page, "Tavrin Editor - mark.asm", "heading");
      await programm(page);
      await page.waitForSelector(".editor-marked");
      // The cursor is on the marked line: a new line above moves the mark down.
      await page.keyboard.press("ArrowUp");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.querySelector(".editor-marked-number")?.textContent === "3");
      assert.equal((await marked(page)).line, "BOGUS 3");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Delete");
      await page.waitForFunction(() => document.querySelector(".editor-marked") === null);
      assert.equal((await marked(page)).number, null);
      // Marked again, then a good program clears it.
      await typeText(page, "LDAU 1\nBOGUS 3\n");
      await click(page, "Save and Programm");
      await answerDialog(page, "Error");
      await page.waitForSelector(".editor-marked");
      await typeText(page, "LDAU 1\nSTOP\n");
      await page.waitForFunction(() => document.querySelector(".editor-marked") === null);
      await click(page, "Save and Programm");
      await answerDialog(page, "Ok");
    }));

  test("saving gives back the file's bytes; new lines end as the first line", () =>
    withPage(async (page) => {
      const bytes = "a:\r\nLDAU 1\n\rOUT # caf\xe9\r\n\r# x\ry\nSTOP";
      await loadFile(page, writeSource("ends.asm", bytes));
      await waitForText(page, ["a:", "LDAU 1", "OUT # caf\xe9", "# x\u240dy", "STOP"]);
      const saved = () => page.evaluate(() => window.savedFiles.map((f) => String.fromCharCode(...f.bytes)));
      await click(page, "Save");
      await page.waitForFunction(() => window.savedFiles.length === 1);
      assert.deepEqual(await saved(), [bytes]);

      // Line 2 broken at its end: its old end follows the new line.
      await page.click(".editor-text .cm-line:nth-child(2)");
      await page.keyboard.press("End");
      await page.keyboard.press("Enter");
      await page.keyboard.type("ADDU 2");
      await click(page, "Save");
      await page.waitForFunction(() => window.savedFiles.length === 2);
      assert.equal((await saved())[1], "a:\r\nLDAU 1\r\nADDU 2\n\rOUT # caf\xe9\r\n\r# x\ry\nSTOP");

      // A character without a byte is refused, and nothing is written.
      await page.keyboard.type("\u20ac");
      await click(page, "Save");
      assert.equal(
        await answerDialog(page, "Error"),
        'Line 3, column 7 holds the character "\u20ac", which a source file cannot hold ' +
          "(only 8-bit characters). Nothing was saved.",
      );
      assert.equal((await saved()).length, 2);
    }));

  test("words are coloured in the assembler's classes", () =>
    withPage(async (page) => {
      await loadFile(page, writeSource("words.asm", "loop:\n  LDAU 12 # twelve\n  JMP loop\n"));
      await page.waitForSelector(".editor-word-mnemonic");
      const words = await page.evaluate(() => {
        const found = {};
        for (const span of document.querySelectorAll(".editor-text [class*=editor-word-]")) {
          const kind = [...span.classList].find((c) => c.startsWith("editor-word-")).slice(12);
          const style = getComputedStyle(span);
          (found[kind] ??= { texts: [], colour: style.color, bold: style.fontWeight === "700", italic: style.fontStyle === "italic" }).texts.push(span.textContent);
        }
        return found;
      });
      assert.deepEqual(
        Object.fromEntries(Object.entries(words).map(([kind, w]) => [kind, w.texts])),
        { label: ["loop:", "loop"], mnemonic: ["LDAU", "JMP"], number: ["12"], comment: ["# twelve"] },
      );
      assert.ok(words.mnemonic.bold && !words.mnemonic.italic);
      assert.ok(words.comment.italic && !words.comment.bold);
      const plain = await page.$eval(".editor-text .cm-content", (e) => getComputedStyle(e).color);
      const colours = new Set([plain, ...Object.values(words).map((w) => w.colour)]);
      assert.equal(colours.size, 5, `distinct colours: ${[...colours]}`);
    }));

  test("unsaved text survives a reload and is what Programm reads", () =>
    withPage(async (page) => {
      await loadFile(page, writeSource("kept.asm", "LDAU 1\n"));
      await waitForText(page, ["LDAU 1", ""]);
      await typeText(page, "LDAU 5\nBOGUS\nSTOP");
      await page.waitForFunction(() => localStorage.getItem("tavrin-editor")?.includes("BOGUS"));
      await page.reload({ waitUntil: "load" });
      await page.waitForSelector("body[data-state=idle]");
      await waitForText(page, ["LDAU 5", "BOGUS", "STOP"]);
      await byName(page, "Tavrin Editor - kept.asm*", "heading");
      assert.equal(await page.$eval("#file", (e) => e.value), "kept.asm");
      assert.match(await programm(page), /\[Line: 2\]/);
      await page.waitForSelector(".editor-marked");
      assert.equal((await marked(page)).line, "BOGUS");
    }));

  test("replacing unsaved text asks first", () =>
    withPage(async (page) => {
      const question = "mine.asm has unsaved changes.\nDo you want to save them?";
      await loadFile(page, writeSource("mine.asm", "STOP\n"));
      await waitForText(page, ["STOP", ""]);
      await typeText(page, "LDAU 3\nSTOP\n");

      await chooseExample(page, "counter.asm");
      assert.equal(await answerDialog(page, "Tavrin Editor", "Cancel"), question);
      await page.waitForFunction(
        () => document.querySelector(".editor-message").textContent ===
          "Kept the unsaved changes to mine.asm; the main window names counter.asm.",
      );
      assert.deepEqual(await editorText(page), ["LDAU 3", "STOP", ""]);

      await chooseExample(page, "numbers.asm");
      assert.equal(await answerDialog(page, "Tavrin Editor", "Save"), question);
      await byName(page, "Tavrin Editor - numbers.asm", "heading");
      assert.deepEqual(
        await page.evaluate(() => window.savedFiles.map((f) => [f.name, String.fromCharCode(...f.bytes)])),
        [["mine.asm", "LDAU 3\nSTOP\n"]],
      );
      const numbers = readFileSync(`${root}/examples/numbers.asm`, "latin1").split("\n");
      assert.deepEqual(await editorText(page), numbers);

      await typeText(page, "STOP");
      await chooseExample(page, "counter.asm");
      assert.equal(await answerDialog(page, "Tavrin Editor", "Discard"), "numbers.asm has unsaved changes.\nDo you want to save them?");
      await byName(page, "Tavrin Editor - counter.asm", "heading");
      assert.equal((await page.evaluate(() => window.savedFiles.length)), 1);
      assert.equal(await page.evaluate(() => localStorage.getItem("tavrin-editor")), null);
    }));

  const STARTER = [
    '# Write your program below, then press "Programm" in the main window.',
    "# Text after a # is a comment: the assembler skips it.",
    "",
  ];

  test("a fresh page holds an untitled source: what is typed appears and is programmed", () =>
    withPage(async (page) => {
      await waitForText(page, STARTER);
      await byName(page, "Tavrin Editor - untitled.asm", "heading");
      assert.equal(await page.$eval("#file", (e) => e.value), "untitled.asm");
      const content = await byName(page, "Source text", "textbox");
      await content.click();
      await page.keyboard.down("Control");
      await page.keyboard.press("End");
      await page.keyboard.up("Control");
      await page.keyboard.type("LDAU 5\nOUT\nSTOP\n");
      await waitForText(page, [...STARTER.slice(0, 2), "LDAU 5", "OUT", "STOP", ""]);
      await byName(page, "Tavrin Editor - untitled.asm*", "heading");
      // The main window's "Programm" reads the text; no file is asked for.
      assert.equal(await programm(page), "Source loaded and \u00b5C programmed ;)");
      assert.equal(await page.$eval("#programmed", (e) => e.textContent), "Programmed: untitled.asm");
      await click(page, "Run");
      assert.equal(await answerDialog(page), "AKKU to Port 0: 5");
      await waitForState(page, "idle");
      // So does "Save and Programm" for an untitled text.
      await (await byName(page, "Source text", "textbox")).click();
      await page.keyboard.down("Control");
      await page.keyboard.press("End");
      await page.keyboard.up("Control");
      await page.keyboard.type("# again");
      await click(page, "Save and Programm");
      assert.equal(await answerDialog(page, "Ok"), "Source loaded and \u00b5C programmed ;)");
      assert.equal(await page.evaluate(() => window.savedFiles.length), 0);
      // The text and its name come back after a reload.
      await page.waitForFunction(() => localStorage.getItem("tavrin-editor")?.includes("# again"));
      await page.reload({ waitUntil: "load" });
      await page.waitForSelector("body[data-state=idle]");
      await waitForText(page, [...STARTER.slice(0, 2), "LDAU 5", "OUT", "STOP", "# again"]);
      await byName(page, "Tavrin Editor - untitled.asm*", "heading");
      assert.equal(await page.$eval("#file", (e) => e.value), "untitled.asm");
      // Save asks for a name, suggesting untitled.asm.
      await click(page, "Save");
      await page.waitForFunction(() => window.savedFiles.length === 1);
      assert.deepEqual(
        await page.evaluate(() => window.savedFiles.map((f) => [f.name, String.fromCharCode(...f.bytes)])),
        [["untitled.asm", `${STARTER.slice(0, 2).join("\n")}\nLDAU 5\nOUT\nSTOP\n# again`]],
      );
    }));

  test("New starts another untitled source, asking first about unsaved text", () =>
    withPage(async (page) => {
      const question = "untitled.asm has unsaved changes.\nDo you want to save them?";
      await waitForText(page, STARTER);
      await typeText(page, "LDAU 1\nSTOP\n");
      const newByKeys = async () => {
        await page.keyboard.down("Control");
        await page.keyboard.down("Alt");
        await page.keyboard.press("n");
        await page.keyboard.up("Alt");
        await page.keyboard.up("Control");
      };
      await newByKeys();
      assert.equal(await answerDialog(page, "Tavrin Editor", "Cancel"), question);
      assert.deepEqual(await editorText(page), ["LDAU 1", "STOP", ""]);
      // The keys work from anywhere in the page.
      await page.focus("#programm");
      await newByKeys();
      assert.equal(await answerDialog(page, "Tavrin Editor", "Discard"), question);
      await waitForText(page, STARTER);
      await byName(page, "Tavrin Editor - untitled.asm", "heading");
      assert.equal(await page.evaluate(() => localStorage.getItem("tavrin-editor")), null);

      await typeText(page, "LDAU 2\nSTOP\n");
      await click(page, "New");
      assert.equal(await answerDialog(page, "Tavrin Editor", "Save"), question);
      await waitForText(page, STARTER);
      assert.deepEqual(
        await page.evaluate(() => window.savedFiles.map((f) => [f.name, String.fromCharCode(...f.bytes)])),
        [["untitled.asm", "LDAU 2\nSTOP\n"]],
      );
      // The starter is unchanged: New asks nothing, and the next dialog is Programm's.
      await click(page, "New");
      assert.equal(await programm(page), "Source loaded and \u00b5C programmed ;)");
      // A loaded file is replaced by New too, and the main window names the new text.
      await loadFile(page, writeSource("mine.asm", "STOP\n"));
      await waitForText(page, ["STOP", ""]);
      await click(page, "New");
      await waitForText(page, STARTER);
      assert.equal(await page.$eval("#file", (e) => e.value), "untitled.asm");
    }));
});
