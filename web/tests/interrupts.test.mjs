// The extended board in headless Chromium: the "Board" choice and the title,
// port input that raises a line during a run (a toggle in "Taster", a number
// entered in "Direct"), the inspector's interrupt view and "Raise", a
// breakpoint in a handler, and a 1 ms timer that leaves the page answering.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import {
  byName,
  click,
  loadFile,
  pageFixture,
  programm,
  root,
  selectView,
  waitForState,
  writeSource,
} from "./support.mjs";

const fixture = pageFixture();
const shots = join(root, "build/web-test");
mkdirSync(shots, { recursive: true });

// Port A's input raises line 1, whose handler (record 9) counts the raises on
// Port B; the main loop only waits.
const PRESSES =
  "presses = 0\n" +
  "        JMP main\n" +
  "        JMP on_press            # record 1: line 1's vector\n" +
  "main:\n" +
  "        IOPTU 32774\n" +
  "        LDAU 1\n" +
  "        OUT\n" +
  "        IOPTU 32775\n" +
  "        LDAU 1\n" +
  "        OUT\n" +
  "loop:\n" +
  "        JMP loop\n" +
  "on_press:\n" +
  "        PUSH\n" +
  "        LDAD presses\n" +
  "        ADDU 1\n" +
  "        STAD presses\n" +
  "        IOPTU 65538\n" +
  "        OUT\n" +
  "        POP\n" +
  "        RETN $FFFFFFFF\n";
const HANDLER_RECORD = 9;

// The timer every 1 ms on line 0; its handler counts the ticks on Port B.
const TICKS =
  "ticks = 0\n" +
  "        JMP main\n" +
  "        JMP on_tick\n" +
  "main:\n" +
  "        IOPTU 32774\n" +
  "        LDAU 0\n" +
  "        OUT\n" +
  "        IOPTU 32775\n" +
  "        LDAU 1\n" +
  "        OUT\n" +
  "        IOPTU 32777\n" +
  "        LDAU 1\n" +
  "        OUT\n" +
  "loop:\n" +
  "        JMP loop\n" +
  "on_tick:\n" +
  "        PUSH\n" +
  "        LDAD ticks\n" +
  "        ADDU 1\n" +
  "        STAD ticks\n" +
  "        IOPTU 65538\n" +
  "        OUT\n" +
  "        POP\n" +
  "        RETN $FFFFFFFF\n";

async function chooseBoard(page, name) {
  const choice = await byName(page, "Board:", "combobox");
  await choice.evaluate((s, name) => {
    s.value = [...s.options].find((o) => o.text === name).value;
    s.dispatchEvent(new Event("change"));
  }, name);
}

const title = (page) => page.$eval("#window-title-text", (t) => t.textContent);

// A page on the extended board with the source programmed and Port B's value
// shown as a number.
function withProgram(source, use, { board = "Extended", inspector = false } = {}) {
  return fixture.withPage(use, {
    viewport: { width: 1500, height: 1000 },
    setup: async (page) => {
      await chooseBoard(page, board);
      if (inspector) {
        await click(page, "Inspector");
        await page.waitForSelector("#inspector-pane:not([hidden])");
      }
      await loadFile(page, writeSource("interrupts.asm", source));
      assert.equal(await programm(page), "Source loaded and \u00b5C programmed ;)");
      await selectView(page, "Port B", "Direct");
    },
  });
}

const portB = (page) => byName(page, "Port B value", "textbox");
// Waits until test(field, ...values) holds in the page.
const waitForValue = async (page, field, test, ...values) =>
  page.waitForFunction(test, { timeout: 30_000 }, await field, ...values);

// The interrupt section's facts and rows as shown.
const interrupts = (page) =>
  page.$eval(".inspector-interrupts", (part) => ({
    facts: [...part.querySelectorAll(".inspector-interrupt-fact")].filter((f) => !f.hidden).map((f) => f.textContent),
    rows: [...part.querySelectorAll("tbody tr")].map((r) => [...r.cells].map((c) => c.textContent)),
    empty: part.querySelector(".inspector-interrupt-empty").hidden
      ? ""
      : part.querySelector(".inspector-interrupt-empty").textContent,
  }));

const waitForInterrupts = (page, expected) =>
  page
    .waitForFunction(
      (expected) => {
        const part = document.querySelector(".inspector-interrupts");
        const rows = [...part.querySelectorAll("tbody tr")].map((r) => [...r.cells].map((c) => c.textContent));
        return JSON.stringify(rows) === expected;
      },
      { timeout: 30_000 },
      JSON.stringify(expected),
    )
    .catch(async (error) => {
      throw new Error(`interrupts ${JSON.stringify(await interrupts(page))}`, { cause: error });
    });

async function pressInInspector(page, name) {
  const pane = await page.$("#inspector-pane");
  const control = await pane.waitForSelector(`aria/${name}[role="button"]`);
  await control.click();
}

describe("the board choice", () => {
  test("Extended is named in the title, kept across a reload, and Classic takes it back", () =>
    fixture.withPage(async (page) => {
      assert.equal(await title(page), "Tavrin");
      const choice = await byName(page, "Board:", "combobox");
      assert.equal(await choice.evaluate((s) => s.selectedOptions[0].text), "Classic");
      await chooseBoard(page, "Extended");
      assert.equal(await title(page), "Tavrin (Extended board)");
      await page.reload({ waitUntil: "load" });
      await waitForState(page, "idle");
      assert.equal(await title(page), "Tavrin (Extended board)");
      await chooseBoard(page, "Classic");
      assert.equal(await title(page), "Tavrin");
      await page.reload({ waitUntil: "load" });
      await waitForState(page, "idle");
      assert.equal(await title(page), "Tavrin");
    }));

  test("the choice cannot change during a run", () =>
    withProgram(PRESSES, async (page) => {
      await click(page, "Run");
      await waitForState(page, "running");
      assert.equal(await page.$eval("#board", (s) => s.disabled), true);
      await click(page, "Stop");
      await waitForState(page, "idle");
      assert.equal(await page.$eval("#board", (s) => s.disabled), false);
    }));
});

describe("port input raises a line", () => {
  test("a toggle clicked during a run enters the handler, whose output shows", () =>
    withProgram(PRESSES, async (page) => {
      const field = portB(page);
      await click(page, "Run");
      await waitForState(page, "running");
      await selectView(page, "Port A", "Taster");
      await click(page, "Port A bit 3");
      await waitForValue(page, field, (f) => f.value === "1");
      await click(page, "Port A bit 3");
      await waitForValue(page, field, (f) => f.value === "2");
      await click(page, "Stop");
      await waitForState(page, "idle");
      assert.equal(await (await field).evaluate((f) => f.value), "2");
      await page.screenshot({ path: join(shots, "extended-board.png") });
    }));

  test("a number entered in Direct raises once per Enter, and leaving the field after typing", () =>
    withProgram(PRESSES, async (page) => {
      const field = portB(page);
      await click(page, "Run");
      await waitForState(page, "running");
      await selectView(page, "Port A", "Direct");
      const direct = await byName(page, "Port A value", "textbox");
      await direct.click();
      // Typing alone raises nothing.
      await direct.type("17");
      await direct.press("Enter");
      await waitForValue(page, field, (f) => f.value === "1");
      await direct.press("Enter");
      await waitForValue(page, field, (f) => f.value === "2");
      // Leaving after typing takes the number; leaving again without typing does not.
      await direct.type("5");
      await page.$eval("#file", (f) => f.focus());
      await waitForValue(page, field, (f) => f.value === "3");
      await direct.focus();
      await page.$eval("#file", (f) => f.focus());
      await direct.press("Enter");
      await waitForValue(page, field, (f) => f.value === "4");
      await click(page, "Stop");
      await waitForState(page, "idle");
      assert.equal(await (await field).evaluate((f) => f.value), "4");
    }));

  test("on the classic board a toggle raises nothing", () =>
    withProgram(
      PRESSES,
      async (page) => {
        const field = portB(page);
        // The devices read 0 and ignore writes: the vector is never set.
        await click(page, "Run");
        await waitForState(page, "running");
        await selectView(page, "Port A", "Taster");
        await click(page, "Port A bit 0");
        await page.waitForSelector('button[aria-label="Port A bit 0"][aria-pressed="true"]');
        await click(page, "Stop");
        await waitForState(page, "idle");
        assert.equal(await (await field).evaluate((f) => f.value), "0");
      },
      { board: "Classic" },
    ));
});

describe("the inspector's interrupts", () => {
  test("lines with vectors, pending raises, Raise by hand, a breakpoint in the handler and step back", () =>
    withProgram(
      PRESSES,
      async (page) => {
        assert.deepEqual(await interrupts(page), {
          facts: ["Nesting depth: 0", "Selected line: 0", "Timer: stopped"],
          rows: [],
          empty: "No line is enabled or pending.",
        });
        // Step over the set-up: line 1 gets its vector.
        for (let i = 0; i < 7; ++i) {
          await pressInInspector(page, "Step");
          await waitForState(page, "idle");
        }
        await waitForInterrupts(page, [["1", "1", ""]]);
        assert.deepEqual((await interrupts(page)).facts, ["Nesting depth: 0", "Selected line: 1", "Timer: stopped"]);

        // Raised by hand while idle, the line is pending until the next step.
        const line = await byName(page, "Line:", "spinbutton");
        await line.click({ clickCount: 3 });
        await line.type("1");
        await pressInInspector(page, "Raise");
        await waitForInterrupts(page, [["1", "1", "yes"]]);
        await pressInInspector(page, "Step");
        await waitForInterrupts(page, [["1", "1", ""]]);
        await page.waitForFunction(() =>
          [...document.querySelectorAll(".inspector-interrupt-fact")].some((f) => f.textContent === "Nesting depth: 1"),
        );
        await waitForState(page, "idle");
        await page.screenshot({ path: join(shots, "inspector-interrupts.png") });
        // Step back undoes the entry; stepping forward again raises the line
        // at the same step, so the handler is entered again.
        const depthShown = (depth) =>
          page.waitForFunction(
            (text) => [...document.querySelectorAll(".inspector-interrupt-fact")].some((f) => f.textContent === text),
            {},
            `Nesting depth: ${depth}`,
          );
        await pressInInspector(page, "Step back");
        await depthShown(0);
        await pressInInspector(page, "Step");
        await depthShown(1);
        await waitForInterrupts(page, [["1", "1", ""]]);

        // A breakpoint on the handler's first record stops a run there when
        // a toggle raises the line.
        await pressInInspector(page, "Step");
        await waitForState(page, "idle");
        const pane = await page.$("#inspector-pane");
        const breakpoint = await pane.waitForSelector(`aria/Breakpoint at record ${HANDLER_RECORD}[role="button"]`);
        await breakpoint.click();
        await page.waitForFunction((c) => c.getAttribute("aria-pressed") === "true", {}, breakpoint);
        await pressInInspector(page, "Run to breakpoint");
        await waitForState(page, "running");
        await selectView(page, "Port A", "Taster");
        await click(page, "Port A bit 1");
        await page.waitForFunction(
          (text) => document.querySelector("#inspector-status").textContent.startsWith(text),
          { timeout: 30_000 },
          `Breakpoint before record ${HANDLER_RECORD}`,
        );
        await waitForState(page, "idle");
        assert.equal((await interrupts(page)).facts[0], "Nesting depth: 1");
      },
      { inspector: true },
    ));

  test("a slowed run shows the handler being entered when a toggle raises its line", () =>
    withProgram(
      PRESSES,
      async (page) => {
        await page.select("#inspector-speed", "10");
        await pressInInspector(page, "Run to breakpoint");
        await waitForState(page, "running");
        // The main loop: the current record is the JMP loop.
        await page.waitForSelector('.inspector-current[data-address="8"]', { timeout: 30_000 });
        await selectView(page, "Port A", "Taster");
        await click(page, "Port A bit 0");
        await page.waitForSelector(`.inspector-current[data-address="${HANDLER_RECORD}"]`, { timeout: 30_000 });
        await page.waitForFunction(() =>
          [...document.querySelectorAll(".inspector-interrupt-fact")].some((f) => f.textContent === "Nesting depth: 1"),
        );
        await pressInInspector(page, "Stop");
        await waitForState(page, "idle");
      },
      { inspector: true },
    ));

  test("the classic board says it has no interrupt devices, and Raise is off", () =>
    withProgram(
      PRESSES,
      async (page) => {
        await page.waitForFunction(() => !document.querySelector(".inspector-interrupt-empty").hidden);
        assert.deepEqual(await interrupts(page), {
          facts: [],
          rows: [],
          empty: "The classic board has no interrupt devices; choose the Extended board to use them.",
        });
        assert.equal(await page.$eval(".inspector-raise-button", (b) => b.disabled), true);
      },
      { board: "Classic", inspector: true },
    ));
});

describe("a 1 ms timer", () => {
  test("ticks during a run while the page answers input and Stop", () =>
    withProgram(
      TICKS,
      async (page) => {
        const field = portB(page);
        await click(page, "Run");
        await waitForState(page, "running");
        await waitForValue(page, field, (f) => Number(f.value) >= 20);
        await page.waitForFunction(() => /^Timer: every 1 ms, next tick in \d+ ms$/.test(document.querySelector("#inspector-timer").textContent));
        // The page still answers: a toggle is taken and shown during the run.
        await selectView(page, "Port A", "Taster");
        await click(page, "Port A bit 5");
        await page.waitForSelector('button[aria-label="Port A bit 5"][aria-pressed="true"]');
        const before = Number(await (await field).evaluate((f) => f.value));
        await waitForValue(page, field, (f, before) => Number(f.value) > before, before);
        await click(page, "Stop");
        await waitForState(page, "idle");
        await page.waitForFunction(() => document.querySelector("#inspector-status").textContent.startsWith("Stopped by request"));
      },
      { inspector: true },
    ));
});
