// The inspector in headless Chromium, driven through accessible names: steps
// and step back with the registers and the record at cp, the stack and the
// internal cells, breakpoints in full speed and slowed runs, breakpoints set
// aside while it is hidden, a slowed run stopped from either window, and port
// 0's dialog during a slowed run.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  answerDialog,
  byName,
  click,
  enabledButtons,
  loadFile,
  programm,
  waitForState,
  writeSource,
  pageFixture,
} from "./support.mjs";

const IDLE_BUTTONS = ["Load", "Programm", "Clear", "Run", "Reset"];
const RUNNING_BUTTONS = ["Load", "Stop"];

// x is placed after the code, at record 4.
const STEPS = "x = 0\n        LDAU 5\n        ADDU 2\n        STAD x\n        STOP\n";
const LOOP = "loop:\n        ADDU 1\n        SUBU 1\n        JMP loop\n";
const ASK = "        IN\n        ADDU 1\n        STOP\n";
// Pushes -2, and writes -2 to cell 5 and then 9 to cell 3.
const CELLS = [
  "        LDAU $FFFFFFFE",
  "        IOPTU 5",
  "        OUT",
  "        PUSH",
  "        LDAU 9",
  "        IOPTU 3",
  "        OUT",
  "        STOP",
  "",
].join("\n");

const fixture = pageFixture();

// A page with the inspector shown and the source programmed.
function withInspector(source, use) {
  return fixture.withPage(use, {
    viewport: { width: 1500, height: 900 },
    setup: async (page) => {
      await click(page, "Inspector");
      await page.waitForSelector("#inspector-pane:not([hidden])");
      await loadFile(page, writeSource("inspected.asm", source));
      await programm(page);
    },
  });
}

// The inspector's own controls: its Stop shares its name with the main window's.
async function press(page, name) {
  const pane = await page.$("#inspector-pane");
  const control = await pane.waitForSelector(`aria/${name}[role="button"]`);
  await control.click();
}

async function inspectorEnabled(page) {
  return page.$$eval("#inspector-pane .inspector-command", (buttons) =>
    buttons.filter((b) => !b.disabled).map((b) => b.textContent),
  );
}

const waitForStatus = (page, text) =>
  page
    .waitForFunction(
      (text) => document.querySelector("#inspector-status").textContent === text,
      { timeout: 30_000 },
      text,
    )
    .catch(async (error) => {
      const shown = await page.$eval("#inspector-status", (s) => s.textContent);
      throw new Error(`status "${shown}", not "${text}"`, { cause: error });
    });

const statusText = (page) => page.$eval("#inspector-status", (s) => s.textContent);

// The decimal and hex texts of a register's row.
function register(page, name) {
  return page.$$eval(
    "#inspector-pane table[aria-label=Registers] tbody tr",
    (rows, name) => {
      const row = rows.find((r) => r.cells[0].textContent === name);
      return [row.cells[1].textContent, row.cells[2].textContent];
    },
    name,
  );
}

// The rows of one of the word tables (Stack, the cells), their cells' texts.
const wordRows = (page, label) =>
  page.$$eval(`#inspector-pane table[aria-label="${label}"] tbody tr`, (rows) =>
    rows.map((r) => [...r.cells].map((c) => c.textContent)),
  );

// The texts of a memory record's row, by column heading.
function record(page, address) {
  return page.$eval(
    "#inspector-pane [role=table][aria-label=Memory]",
    (table, address) => {
      const headings = [...table.querySelectorAll("[role=columnheader]")].map((c) => c.textContent);
      const cells = table.querySelectorAll(`[data-address="${address}"] > *`);
      return Object.fromEntries(headings.map((h, i) => [h, cells[i].textContent]));
    },
    address,
  );
}

const currentRecords = (page) =>
  page.$$eval("#inspector-pane .inspector-current", (rows) => rows.map((r) => Number(r.dataset.address)));

async function chooseSpeed(page, text) {
  const select = await byName(page, "Speed:", "combobox");
  await select.evaluate((s, text) => {
    s.value = [...s.options].find((o) => o.text === text).value;
    s.dispatchEvent(new Event("change"));
  }, text);
}

async function toggleBreakpoint(page, address) {
  const pane = await page.$("#inspector-pane");
  const cell = await pane.waitForSelector(`aria/Breakpoint at record ${address}[role="button"]`);
  await cell.click();
  await page.waitForFunction((c) => c.getAttribute("aria-pressed") === "true", {}, cell);
}

describe("inspector", () => {
  test("the Inspector button and Ctrl+I show and hide it", () =>
    fixture.withPage(async (page) => {
      const pane = await page.$("#inspector-pane");
      const hidden = () => pane.evaluate((p) => p.hidden);
      assert.equal(await hidden(), true);
      await click(page, "Inspector");
      assert.equal(await hidden(), false);
      assert.equal(await pane.evaluate((p) => p.querySelector("#inspector-title").textContent), "Tavrin Inspector");
      await page.keyboard.down("Control");
      await page.keyboard.press("i");
      await page.keyboard.up("Control");
      assert.equal(await hidden(), true);
      await page.keyboard.down("Control");
      await page.keyboard.press("i");
      await page.keyboard.up("Control");
      assert.equal(await hidden(), false);
      await click(page, "Close the inspector");
      assert.equal(await hidden(), true);
    }));

  test("a step shows the next record and the registers; step back undoes it", () =>
    withInspector(STEPS, async (page) => {
      await waitForStatus(page, "Ready; next is record 0  \u00b7  0 instructions  \u00b7  0 to step back");
      const { Opcode, ...first } = await record(page, 0);
      assert.match(Opcode, /^\d+$/);
      assert.deepEqual(first, { Bp: "", Address: "0", Mnemonic: "LDAU", Operand: "5", Line: "2", Source: "LDAU 5" });
      assert.deepEqual(await currentRecords(page), [0]);
      assert.deepEqual(await inspectorEnabled(page), ["Step", "Run to breakpoint"]);

      await press(page, "Step");
      await waitForStatus(page, "Stepped; next is record 1  \u00b7  1 instructions  \u00b7  1 to step back");
      assert.deepEqual(await register(page, "akku"), ["5", "$00000005"]);
      assert.deepEqual(await register(page, "cp"), ["1", "$00000001"]);
      assert.deepEqual(await currentRecords(page), [1]);
      // The keyboard's step, as on the desktop.
      await page.keyboard.press("F10");
      await waitForStatus(page, "Stepped; next is record 2  \u00b7  2 instructions  \u00b7  2 to step back");
      await press(page, "Step");
      await waitForStatus(page, "Stepped; next is record 3  \u00b7  3 instructions  \u00b7  3 to step back");
      assert.deepEqual(await register(page, "akku"), ["7", "$00000007"]);
      assert.equal((await record(page, 4)).Operand, "7", "STAD x wrote into x's record");
      assert.deepEqual(await enabledButtons(page), IDLE_BUTTONS);

      await press(page, "Step back");
      await waitForStatus(page, "Ready; next is record 2  \u00b7  2 instructions  \u00b7  2 to step back");
      assert.equal((await record(page, 4)).Operand, "0", "the store is undone");
      assert.deepEqual(await currentRecords(page), [2]);
      await page.keyboard.down("Shift");
      await page.keyboard.press("F10");
      await page.keyboard.up("Shift");
      await waitForStatus(page, "Ready; next is record 1  \u00b7  1 instructions  \u00b7  1 to step back");
      assert.deepEqual(await register(page, "akku"), ["5", "$00000005"]);
      await press(page, "Step back");
      await waitForStatus(page, "Ready; next is record 0  \u00b7  0 instructions  \u00b7  0 to step back");
      assert.deepEqual(await register(page, "akku"), ["0", "$00000000"]);
      assert.deepEqual(await inspectorEnabled(page), ["Step", "Run to breakpoint"]);
    }));

  describe("a breakpoint stops a run at its record, and the next run leaves from it", () => {
    for (const speed of ["Full speed", "1000 instructions/s"]) {
      test(speed, () =>
        withInspector(LOOP, async (page) => {
          await chooseSpeed(page, speed);
          await toggleBreakpoint(page, 2);
          for (const steps of [2, 5, 8]) {
            await press(page, "Run to breakpoint");
            await waitForState(page, "idle");
            await waitForStatus(
              page,
              `Breakpoint before record 2  \u00b7  ${steps} instructions  \u00b7  ${steps} to step back`,
            );
            assert.deepEqual(await currentRecords(page), [2]);
            assert.deepEqual(await enabledButtons(page), IDLE_BUTTONS);
          }
          // The main window's Run stops there too while the inspector is shown.
          await click(page, "Run");
          await waitForState(page, "idle");
          await waitForStatus(page, "Breakpoint before record 2  \u00b7  11 instructions  \u00b7  11 to step back");
          // Every run is recorded: step back goes into a full-speed run too.
          await press(page, "Step back");
          await page.waitForFunction(() =>
            / {2}\u00b7 {2}10 instructions {2}\u00b7 {2}10 to step back$/.test(
              document.querySelector("#inspector-status").textContent,
            ),
          );
        }),
      );
    }
  });

  test("the stack and the internal cells show what the steps pushed and wrote", () =>
    withInspector(CELLS, async (page) => {
      for (let step = 1; step <= 7; ++step) {
        await press(page, "Step");
        await waitForStatus(
          page,
          `Stepped; next is record ${step}  \u00b7  ${step} instructions  \u00b7  ${step} to step back`,
        );
      }
      // From the free cell at sp to the top of memory; bp stays at the top.
      assert.deepEqual(await wordRows(page, "Stack"), [
        ["1022", "0", "$00000000", "\u2190 sp"],
        ["1023", "-2", "$FFFFFFFE", "\u2190 bp"],
      ]);
      // In port order, each with its own value.
      assert.deepEqual(await wordRows(page, "Internal I/O cells used"), [
        ["3", "9", "$00000009", ""],
        ["5", "-2", "$FFFFFFFE", ""],
      ]);
    }));

  test("a machine fault is reported with its record; the note names step back's reach", () =>
    withInspector("        LDAU 1\n        DIVU 0\n        STOP\n", async (page) => {
      await press(page, "Step");
      await waitForStatus(page, "Stepped; next is record 1  \u00b7  1 instructions  \u00b7  1 to step back");
      await press(page, "Step");
      await page.waitForFunction(
        () => document.querySelector("#inspector-status").classList.contains("inspector-fault"),
        { timeout: 30_000 },
      );
      assert.match(
        await statusText(page),
        /^Machine fault: division by zero at record 1 \(address 1\)  \u00b7  1 instructions/,
      );
      const note = await page.$eval("#inspector-pane .inspector-note", (n) => n.textContent);
      assert.match(note, /^Step back goes back one instruction at a time, to the start of the run/);
    }));

  test("while it is hidden its breakpoints do not stop the main window's Run", () =>
    withInspector(STEPS, async (page) => {
      await toggleBreakpoint(page, 1);
      await click(page, "Close the inspector");
      await click(page, "Run");
      await waitForState(page, "idle");
      await click(page, "Inspector");
      await waitForStatus(page, "Stopped at the STOP in record 3  \u00b7  4 instructions  \u00b7  4 to step back");
      // Shown again, the breakpoint is back.
      await click(page, "Reset");
      await press(page, "Run to breakpoint");
      await waitForState(page, "idle");
      await waitForStatus(page, "Breakpoint before record 1  \u00b7  1 instructions  \u00b7  1 to step back");
    }));

  test("from the keyboard a record is chosen and its breakpoint set", () =>
    withInspector(STEPS, async (page) => {
      await page.focus(".inspector-memory-scroll");
      // The focus starts at cp's record, 0.
      for (const key of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp", "Space"]) await page.keyboard.press(key);
      const bp = await page.$('[aria-label="Breakpoint at record 2"]');
      assert.equal(await bp.evaluate((c) => c.getAttribute("aria-pressed")), "true");
      await press(page, "Run to breakpoint");
      await waitForState(page, "idle");
      await waitForStatus(page, "Breakpoint before record 2  \u00b7  2 instructions  \u00b7  2 to step back");
      // Enter clears it again.
      await page.focus(".inspector-memory-scroll");
      await page.keyboard.press("Enter");
      assert.equal(await bp.evaluate((c) => c.getAttribute("aria-pressed")), "false");
    }));

  test("the listing draws the records it scrolls to, with their breakpoints", () =>
    withInspector(STEPS, async (page) => {
      const scrollTo = (where) =>
        page.$eval(".inspector-memory-scroll", (s, where) => (s.scrollTop = where === "end" ? s.scrollHeight : 0), where);
      await scrollTo("end");
      await toggleBreakpoint(page, 1023);
      const last = await record(page, 1023);
      assert.deepEqual([last.Address, last.Opcode, last.Mnemonic], ["1023", "0", "STOP"]);
      await scrollTo("top");
      await page.waitForSelector('[data-address="0"]');
      assert.equal(await page.$('[data-address="1023"]'), null);
      await scrollTo("end");
      const bp = await page.waitForSelector('[aria-label="Breakpoint at record 1023"]');
      assert.equal(await bp.evaluate((c) => c.getAttribute("aria-pressed")), "true");
    }));

  describe("a slowed run can be stopped", () => {
    for (const from of ["the inspector", "the main window"]) {
      test(`from ${from}`, () =>
        withInspector(LOOP, async (page) => {
          await chooseSpeed(page, "1 instructions/s");
          await press(page, "Run to breakpoint");
          await waitForState(page, "running");
          await page.waitForFunction(() =>
            document.querySelector("#inspector-status").textContent.startsWith("Running at 1 instructions/s  \u00b7  "),
          );
          // Both windows follow the run.
          assert.deepEqual(await enabledButtons(page), RUNNING_BUTTONS);
          assert.deepEqual(await inspectorEnabled(page), ["Stop"]);
          if (from === "the inspector") await press(page, "Stop");
          else await click(page, "Stop");
          await waitForState(page, "idle");
          await page.waitForFunction(() =>
            document.querySelector("#inspector-status").textContent.startsWith("Stopped by request"),
          );
          // Every instruction of a slowed run can be stepped back.
          const [, cp, steps, undo] = (await statusText(page)).match(
            /^Stopped by request before record (\d+) {2}\u00b7 {2}(\d+) instructions {2}\u00b7 {2}(\d+) to step back$/,
          );
          assert.ok(Number(steps) >= 1);
          assert.equal(undo, steps);
          assert.equal(Number(cp), Number(steps) % 3);
          assert.deepEqual(await inspectorEnabled(page), ["Step", "Step back", "Run to breakpoint"]);
          assert.deepEqual(await enabledButtons(page), IDLE_BUTTONS);
        }),
      );
    }
  });

  test("port 0's dialog works during a slowed run", () =>
    withInspector(ASK, async (page) => {
      await chooseSpeed(page, "100 instructions/s");
      await press(page, "Run to breakpoint");
      const field = await byName(page, "Input", "textbox");
      await field.evaluate((f) => f.select());
      await field.type("41");
      await answerDialog(page, "Input", "OK");
      await waitForState(page, "idle");
      await waitForStatus(page, "Stopped at the STOP in record 2  \u00b7  3 instructions  \u00b7  3 to step back");
      assert.deepEqual(await register(page, "akku"), ["42", "$0000002A"]);
    }));
});
