// The check pane in headless Chromium: the built-in exercises against their
// right and wrong programs, an exercise file with a passing and a failing
// test, texts in both encodings, refused exercise files, a check that is
// superseded, and a check while the main window's program runs.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import {
  byName,
  click,
  loadFile,
  programm,
  root,
  selectView,
  waitForState,
  writeSource,
  pageFixture,
} from "./support.mjs";

const OPEN_EXERCISE = "Open exercise\u2026";
const exercises = join(root, "examples/exercises");

const fixture = pageFixture();
const withPage = (use) => fixture.withPage(use, { viewport: { width: 1400, height: 800 } });

const summary = (page) => page.$eval(".check-summary", (p) => p.textContent);
// Waits for the summary to match a pattern, or to be a text.
const waitForSummary = (page, expected) =>
  page.waitForFunction(
    (source, text) => {
      const shown = document.querySelector(".check-summary").textContent;
      return source !== null ? new RegExp(source).test(shown) : shown === text;
    },
    { timeout: 30_000 },
    expected instanceof RegExp ? expected.source : null,
    expected instanceof RegExp ? "" : expected,
  );
const READY = /^Check \(Ctrl\+T\) runs its \d+ tests\.$/;
const POINTS = /^\d+\/\d+ points$/;

async function chooseExercise(page, name) {
  await page.waitForSelector(`#check-exercises option[value="${name}"]`);
  await page.select("#check-exercises", name);
  await waitForSummary(page, READY);
}

async function openExercise(page, path) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), click(page, OPEN_EXERCISE)]);
  await chooser.accept([path]);
}

// The results list: [test, result, first difference, result colour] per row.
const rows = (page) =>
  page.$$eval(".check-results tbody tr", (trs) =>
    trs.map((tr) => {
      const cells = [...tr.cells];
      return [...cells.map((td) => td.textContent), getComputedStyle(cells[1]).color];
    }),
  );
const GREEN = "rgb(0, 128, 0)";
const RED = "rgb(192, 0, 0)";

async function check(page) {
  await click(page, "Check");
  await waitForSummary(page, POINTS);
  return { rows: await rows(page), summary: await summary(page) };
}

describe("exercise checks", () => {
  // Each built-in exercise with its model solution and its typical mistake.
  const BUILT_IN = [
    {
      exercise: "add_two.toml",
      title: "Add two numbers (add_two.toml)",
      right: "4/4 points",
      wrong: "0/4 points",
      failure: ["2 + 3", "FAIL", "Parser Error: [Line: 7] Invalid numerical/constant: ADDU a"],
    },
    {
      exercise: "count_down.toml",
      title: "Count down (count_down.toml)",
      right: "4/4 points",
      wrong: "1/4 points",
      failure: ["from 3", "FAIL", "Port A: expected 3 2 1 0, got 3 2 1"],
    },
    {
      exercise: "running_light.toml",
      title: "Running light (running_light.toml)",
      right: "6/6 points",
      wrong: "1/6 points",
      failure: [
        "one light",
        "FAIL",
        "Port B: expected 1 2 4 8 16 32 64 128 1, got 1 2 4 8 16 32 64 128 256",
      ],
    },
    // On the extended board, with input events and the timer on the virtual
    // clock: the same points and differences as tavrin-run --check.
    {
      exercise: "press_count.toml",
      title: "Count the presses (press_count.toml)",
      right: "4/4 points",
      wrong: "1/4 points",
      failure: ["three presses", "FAIL", "Port B: expected 1 2 3 4 5 6 7 8 9 10, got 1 2"],
    },
    {
      exercise: "tick_sum.toml",
      title: "Sum while the timer ticks (tick_sum.toml)",
      right: "3/3 points",
      wrong: "1/3 points",
      failure: ["a long sum, many ticks", "FAIL", "Port B: expected 2001000, got 169"],
    },
  ];
  for (const c of BUILT_IN) {
    test(`built-in ${c.exercise}: the right program passes, the wrong one fails`, () =>
      withPage(async (page) => {
        await chooseExercise(page, c.exercise);
        const shown = await page.$eval(".check-exercise", (p) => p.textContent);
        assert.equal(shown.split("\n")[0], c.title);

        const base = c.exercise.replace(".toml", "");
        await loadFile(page, join(exercises, `${base}.asm`));
        const right = await check(page);
        assert.equal(right.summary, c.right);
        assert.ok(right.rows.length > 0);
        for (const row of right.rows) assert.deepEqual(row.slice(1), ["PASS", "", GREEN], row[0]);

        await loadFile(page, join(exercises, `${base}_wrong.asm`));
        const wrong = await check(page);
        assert.equal(wrong.summary, c.wrong);
        assert.deepEqual(wrong.rows[0], [...c.failure, RED]);
      }));
  }

  test("a source brings the built-in exercise of its name until the user chooses one", () =>
    withPage(async (page) => {
      const shownTitle = () => page.$eval(".check-exercise", (p) => p.textContent.split("\n")[0]);
      await page.waitForSelector('#check-exercises option[value="count_down.toml"]');
      await loadFile(page, join(exercises, "count_down.asm"));
      await waitForSummary(page, READY);
      assert.equal(await shownTitle(), "Count down (count_down.toml)");
      assert.equal((await check(page)).summary, "4/4 points");

      // Another name: no exercise of that name, so none.
      await loadFile(page, join(exercises, "count_down_wrong.asm"));
      await page.waitForFunction(() => /^No exercise\./.test(document.querySelector(".check-exercise").textContent));
      assert.equal(await page.$eval("#check-pane button", (b) => b.disabled), true);

      // Chosen by the user, an exercise stays whatever source comes.
      await chooseExercise(page, "add_two.toml");
      await loadFile(page, join(exercises, "count_down.asm"));
      // Checked against add_two, not count_down's own exercise.
      assert.equal((await check(page)).summary, "0/4 points");
      assert.equal(await shownTitle(), "Add two numbers (add_two.toml)");
    }));

  test("a file with a passing and a failing test, texts in both encodings, a line to show", () =>
    withPage(async (page) => {
      // UTF-8, as exercise files are.
      const toml = [
        'title = "Zähler"',
        'description = """',
        '  Lies eine Zahl und schreibe ihr Doppeltes.  """',
        "[[test]]",
        'name = "zwei"',
        "input = [2]",
        "points = 2",
        "[test.expect]",
        "output = [4]",
        "[[test]]",
        'name = "größer als null? nein"',
        "input = [-3]",
        "points = 3",
        "[test.expect]",
        "output = [-6]",
        "",
      ].join("\n");
      const exercise = writeSource("double.toml", "");
      writeFileSync(exercise, toml, "utf8");
      await openExercise(page, exercise);
      await waitForSummary(page, /runs its 2 tests\.$/);
      assert.equal(
        await page.$eval(".check-exercise", (p) => p.textContent),
        "Zähler (double.toml)\nLies eine Zahl und schreibe ihr Doppeltes.",
      );

      // Adds 2 rather than doubling: right for 2 only.
      await loadFile(page, writeSource("plus2.asm", "        IN\n        ADDU 2\n        OUT\n        STOP\n"));
      const result = await check(page);
      assert.deepEqual(result.rows, [
        ["zwei", "PASS", "", GREEN],
        ["größer als null? nein", "FAIL", "output: expected -6, got -1", RED],
      ]);
      assert.equal(result.summary, "2/5 points");

      // Source bytes are Latin-1: "\xe4" is "ä" in the parser's message.
      await loadFile(page, writeSource("bad.asm", "        IN\n        ADDU \xe4\n"));
      const failed = await check(page);
      assert.equal(failed.summary, "0/5 points");
      for (const row of failed.rows) {
        assert.deepEqual(row.slice(1), ["FAIL", "Parser Error: [Line: 2] Invalid numerical/constant: ADDU ä", RED]);
      }
      // Activating the failure asks for its line, by mouse and by keyboard.
      await page.evaluate(() => {
        window.requested = [];
        document
          .getElementById("check-pane")
          .addEventListener("check-line", (event) => window.requested.push(event.detail));
      });
      const first = await page.$(".check-results tbody tr");
      await first.click({ count: 2 });
      await first.focus();
      await page.keyboard.press("Enter");
      assert.deepEqual(await page.evaluate(() => window.requested), [2, 2]);
    }));

  // Refused files: the pane shows one line per problem, and Check stays off.
  const REFUSED = [
    {
      name: "wrong keys",
      text: 'title = 5\n\n[[test]]\nnme = "x"\n',
      error: [
        "refused.toml:1: title: expected a string, not an integer",
        "refused.toml:3: test.name: missing; every test needs a name",
        "refused.toml:4: test.nme: unknown key",
      ],
    },
    {
      name: "not TOML",
      text: 'title = "open\n',
      error: [
        "refused.toml:1: Error while parsing string: unescaped control characters other than TAB (U+0009) are explicitly prohibited",
      ],
    },
    {
      name: "empty",
      text: "",
      error: [
        "refused.toml:1: title: missing; every exercise needs a title",
        "refused.toml:1: test: missing; an exercise needs at least one [[test]]",
      ],
    },
  ];
  test("a refused exercise file shows its problems", () =>
    withPage(async (page) => {
      // After a good exercise, so that the refusal visibly replaces it.
      await chooseExercise(page, "add_two.toml");
      for (const c of REFUSED) {
        await openExercise(page, writeSource("refused.toml", c.text));
        await waitForSummary(page, ["The exercise file was refused:", ...c.error].join("\n"));
        assert.match(await page.$eval(".check-exercise", (p) => p.textContent), /^No exercise\./, c.name);
        assert.equal(await page.$eval("#check-pane button", (b) => b.disabled), true, c.name);
      }
    }));

  test("Check on a fresh page checks the editor's untitled starter", () =>
    withPage(async (page) => {
      await chooseExercise(page, "count_down.toml");
      const result = await check(page);
      assert.equal(result.summary, "0/4 points");
      assert.ok(result.rows.length > 0 && result.rows.every((row) => row[1] === "FAIL"), JSON.stringify(result.rows));
    }));

  test("a check that never ends gives way to the next", () =>
    withPage(async (page) => {
      const forever = "title = \"Forever\"\nsteps = 9000000000000000000\n[[test]]\nname = \"endless\"\n[test.expect]\nhalt = \"limit\"\n";
      await openExercise(page, writeSource("forever.toml", forever));
      await waitForSummary(page, READY);
      await loadFile(page, writeSource("loop.asm", "loop:\n        JMP loop\n"));
      await click(page, "Check");
      await waitForSummary(page, /^Checking\.\.\.$/);
      // Opening an exercise ends the endless check; its results never arrive.
      await chooseExercise(page, "count_down.toml");
      await loadFile(page, join(exercises, "count_down.asm"));
      const result = await check(page);
      assert.equal(result.summary, "4/4 points");
    }));

  test("a check leaves the main window's running program alone", () =>
    withPage(async (page) => {
      const flood = "        IOPTU 65537\nloop:\n        ADDU 1\n        OUT\n        JMP loop\n";
      await loadFile(page, writeSource("flood.asm", flood));
      await programm(page);
      await selectView(page, "Port A", "Direct");
      await click(page, "Run");
      await waitForState(page, "running");

      // The check reads the same source and runs it on its own machine.
      await chooseExercise(page, "count_down.toml");
      const result = await check(page);
      assert.equal(result.summary, "0/4 points");
      assert.equal(result.rows[0][2], "halt: expected stop, got limit after 100000 steps");

      // The main window's run went on all the while, and still does.
      const field = await byName(page, "Port A value", "textbox");
      const seen = await field.evaluate((f) => f.value);
      await page.waitForFunction((f, seen) => f.value !== seen, {}, field, seen);
      assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
      await click(page, "Stop");
      await waitForState(page, "idle");
      assert.equal(await page.$eval("#programmed", (p) => p.textContent), "Programmed: flood.asm");
    }));
});
