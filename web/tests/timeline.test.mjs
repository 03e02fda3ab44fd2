// The timeline in headless Chromium: examples/timer_blink.asm on the extended
// board shows its ticks, its handler and the LED's changes on Port A, with
// each lane's value and the events around the cursor as text; a click on a
// moment after the run puts the machine there (the inspector, the panels and
// the editor follow); the keyboard moves the cursor and zooms; "Save VCD…"
// downloads a dump that GTKWave's vcd2fst reads; a delay's wait lies between
// its instructions in real time; a flood of a million OUTs is drawn a few
// changes to a pixel. What is shown is read from
// the page's text and from the model the canvas is painted from
// (window.tavrinTimeline), never from its pixels.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";
import {
  answerDialog,
  byName,
  chooseExample,
  click,
  loadFile,
  pageFixture,
  programm,
  selectView,
  waitForState,
  writeSource,
} from "./support.mjs";

const fixture = pageFixture();
// Instructions a second: the timer ticks in real time on the page, so slowed
// down timer_blink's main loop lets it tick every hundred or so steps.
const SPEED = "1000";

async function chooseBoard(page, name) {
  const choice = await byName(page, "Board:", "combobox");
  await choice.evaluate((s, name) => {
    s.value = [...s.options].find((o) => o.text === name).value;
    s.dispatchEvent(new Event("change"));
  }, name);
}

// The model's lanes by name, and what each holds: its changes in the whole
// run, as many as there are (a pixel a microsecond keeps them apart).
const runLanes = (page) =>
  page.evaluate(() => {
    const model = window.tavrinTimeline.model();
    const extent = model.extent();
    if (extent === null) return {};
    const span = extent.lastUs + 1;
    return Object.fromEntries(
      model.lanes().map((lane) => [lane.name, model.drawing(lane, 0, span, span).entries]),
    );
  });

// The values beside the canvas, lane by lane: [name, value].
const shownValues = (page) =>
  page.$$eval(".timeline-row", (rows) =>
    rows.map((row) => [row.firstElementChild.textContent, row.lastElementChild.textContent]),
  );
const eventLines = (page) => page.$$eval(".timeline-event-list li", (items) => items.map((i) => i.textContent));
const note = (page) => page.$eval(".timeline-note", (n) => n.textContent);
const noteSays = (page, text) =>
  page.waitForFunction((text) => document.querySelector(".timeline-note").textContent === text, {}, text);

// timer_blink programmed on the extended board with the inspector and the
// timeline shown, run at 1000 instructions a second (the timer ticks in the
// page's real time) until its LED has changed three times, then stopped.
function withTimerRun(use) {
  return fixture.withPage(use, {
    viewport: { width: 1500, height: 1000 },
    setup: async (page) => {
      await chooseBoard(page, "Extended");
      await click(page, "Inspector");
      await page.waitForSelector("#inspector-pane:not([hidden])");
      await page.select("#inspector-speed", SPEED);
      await click(page, "Timeline");
      await page.waitForSelector("#timeline-pane:not([hidden])");
      await chooseExample(page, "timer_blink.asm");
      await click(page, "Programm");
      await answerDialog(page, "Ok");
      await selectView(page, "Port A", "Direct");
      await click(page, "Run");
      await waitForState(page, "running");
      // Followed as it runs: the latest events are listed before the cursor.
      await page.waitForFunction(
        () => {
          const model = window.tavrinTimeline.model();
          const lane = model?.lanes().find((l) => l.name === "Port A");
          const end = model?.extent()?.lastUs ?? 0;
          return lane !== undefined && model.drawing(lane, 0, end + 1, end + 1).entries.length >= 4;
        },
        { timeout: 30_000 },
      );
      await page.$eval("#stop", (stop) => stop.click());
      await waitForState(page, "idle");
    },
  });
}

describe("the timeline of a timer's run", () => {
  test("shows the ticks, the handler's spans and the LED's changes, each lane's value and the events as text", () =>
    withTimerRun(async (page) => {
      const lanes = await runLanes(page);
      assert.deepEqual(Object.keys(lanes), [
        "Port A",
        "Port B",
        "Port C",
        "Port D",
        "Port 0",
        "Line 0",
        "Ticks and delays",
        "End",
      ]);
      // Port A: its start value 0, then the LED on and off by turns, each
      // after a tick and within the handler's span.
      const led = lanes["Port A"];
      assert.deepEqual(
        led.map((change) => change.value),
        led.map((_, i) => i % 2),
      );
      const ticks = lanes["Ticks and delays"];
      const spans = lanes["Line 0"];
      assert.ok(ticks.length >= led.length - 1, `${ticks.length} ticks for ${led.length - 1} changes`);
      for (const [i, change] of led.slice(1).entries()) {
        assert.ok(ticks[i].timeUs <= change.timeUs, `tick ${i} before change ${i + 1}`);
        const entered = spans[2 * i];
        const left = spans[2 * i + 1] ?? { step: Infinity, value: 0 };
        assert.equal(entered.value, 1, "entered at depth 1");
        assert.ok(entered.step <= change.step && change.step <= left.step, `change ${i + 1} in the handler`);
        assert.equal(left.value, 0);
      }
      // The timer's period is real time on the page: 100 ms between ticks.
      assert.ok(ticks[1].timeUs - ticks[0].timeUs >= 90_000, `ticks ${ticks[0].timeUs}, ${ticks[1].timeUs}`);

      // Beside the canvas: each lane's value at the cursor, at the run's end.
      const values = Object.fromEntries(await shownValues(page));
      assert.equal(values["Port A"], String(led.at(-1).value));
      assert.equal(values["Port B"], String(lanes["Port B"].at(-1).value));
      assert.equal(values["Port 0"], "None yet");
      assert.equal(values["Ticks and delays"], "Tick on line 0");
      // Below it, the last events before the cursor, as a screen reader reads them.
      const lines = await eventLines(page);
      assert.match(lines.at(-1), /^Cursor: \d+\.\d{3} ms, step \d+$/);
      assert.ok(lines.length > 1 && lines.length <= 5, lines.join("\n"));
      for (const line of lines.slice(0, -1)) {
        assert.match(
          line,
          /^\d+\.\d{3} ms, step \d+, (Port A: OUT [01]|Line 0: (Entered, depth 1|Returned)|Ticks and delays: Tick on line 0)$/,
        );
      }
      const canvas = await page.$(".timeline-canvas");
      assert.match(await canvas.evaluate((c) => c.getAttribute("aria-label")), /^Timeline of the run/);
      assert.equal(await canvas.evaluate((c) => c.getAttribute("aria-valuetext")), lines.at(-1).replace("Cursor: ", ""));
    }));

  test("a click on a moment puts the machine there: the inspector, the panels and the editor follow", () =>
    withTimerRun(async (page) => {
      const led = (await runLanes(page))["Port A"];
      // Between the LED's second and third change: the second one's value.
      const moment = (led[2].timeUs + led[3].timeUs) / 2;
      const { firstUs, lastUs, width } = await page.evaluate(() => window.tavrinTimeline.shown());
      const step = await page.evaluate((t) => window.tavrinTimeline.model().stepAt(t), moment);
      assert.ok(led[2].step <= step && step < led[3].step, `step ${step}`);
      const canvas = await page.$(".timeline-canvas");
      await canvas.evaluate((c) => c.scrollIntoView({ block: "center" }));
      const box = await canvas.boundingBox();
      // The canvas's pixel nearest the moment: the travel goes to its step.
      const x = Math.round(((moment - firstUs) / (lastUs - firstUs)) * width);
      const clicked = await page.evaluate(
        (x, width) => {
          const { firstUs, lastUs } = window.tavrinTimeline.shown();
          return window.tavrinTimeline.model().stepAt(firstUs + (x / width) * (lastUs - firstUs));
        },
        x,
        width,
      );
      await page.mouse.click(box.x + x, box.y + box.height / 2);
      await noteSays(page, `The machine is at step ${clicked}.`);
      assert.ok(led[2].step <= clicked && clicked < led[3].step, `step ${clicked}`);

      // The inspector shows that step, the panel that moment's value, and the
      // timeline the same value at its cursor.
      await page.waitForFunction(
        (steps) => document.querySelector("#inspector-status").textContent.includes(` ${steps} instructions`),
        {},
        clicked,
      );
      await page.waitForFunction(
        (value) => document.querySelector('[aria-label="Port A value"]').value === value,
        {},
        String(led[2].value),
      );
      assert.equal(Object.fromEntries(await shownValues(page))["Port A"], String(led[2].value));
      // The editor's cursor is on the source line of the record at cp.
      const current = await page.$eval(".inspector-current", (row) => row.children[5].textContent.trim());
      assert.match(current, /^\d+$/);
      await page.waitForFunction(
        (line) => document.querySelector(".editor-position").textContent === `Line ${line}, Column 1`,
        {},
        current,
      );

      // Stepping on from there is stepping the run again: one step later.
      await (await (await page.$("#inspector-pane")).waitForSelector('aria/Step[role="button"]')).click();
      await page.waitForFunction(
        (steps) => document.querySelector("#inspector-status").textContent.includes(` ${steps} instructions`),
        {},
        clicked + 1,
      );
    }));

  test("the keyboard moves the cursor, zooms and travels", () =>
    withTimerRun(async (page) => {
      const canvas = await page.$(".timeline-canvas");
      await canvas.focus();
      const state = () =>
        page.evaluate(() => {
          const c = document.querySelector(".timeline-canvas");
          const { firstUs, lastUs } = window.tavrinTimeline.shown();
          const number = (name) => Number(c.getAttribute(name));
          return {
            now: number("aria-valuenow"),
            min: number("aria-valuemin"),
            max: number("aria-valuemax"),
            span: lastUs - firstUs,
          };
        });
      const start = await state();
      assert.equal(start.now, start.max, "the cursor starts at the run's end");
      // Each key's effect on the cursor and the shown span: the arrows move
      // the cursor a little, the pages by more, + and - zoom around it.
      const moved = (before, after) => (after.now - before.now) / before.span;
      const cases = [
        { key: "Home", check: (before, after) => after.now === after.min },
        { key: "ArrowRight", check: (b, a) => moved(b, a) > 0 && moved(b, a) < 0.05 && a.span === b.span },
        { key: "PageDown", check: (b, a) => moved(b, a) >= 0.05 && a.span === b.span },
        { key: "ArrowLeft", check: (b, a) => moved(b, a) < 0 && moved(b, a) > -0.05 },
        { key: "+", check: (before, after) => after.span < before.span && after.now === before.now },
        { key: "-", check: (before, after) => after.span > before.span && after.now === before.now },
        { key: "End", check: (before, after) => after.now === after.max },
      ];
      for (const { key, check } of cases) {
        const before = await state();
        await page.keyboard.press(key);
        const after = await page
          .waitForFunction((b) => {
            const c = document.querySelector(".timeline-canvas");
            const { firstUs, lastUs } = window.tavrinTimeline.shown();
            return Number(c.getAttribute("aria-valuenow")) !== b.now || lastUs - firstUs !== b.span;
          }, {}, before)
          .then(state);
        assert.ok(check(before, after), `${key}: ${JSON.stringify(before)} -> ${JSON.stringify(after)}`);
      }
      await page.keyboard.press("Home");
      await page.keyboard.press("Enter");
      const first = await page.evaluate(() => window.tavrinTimeline.model().extent().firstStep);
      await noteSays(page, `The machine is at step ${first}.`);
      // The panel shows Port A's start.
      await page.waitForFunction(() => document.querySelector('[aria-label="Port A value"]').value === "0");
    }));

  test("Save VCD\u2026 downloads the run, which GTKWave's vcd2fst reads", () =>
    withTimerRun(async (page) => {
      const folder = mkdtempSync(join(tmpdir(), "tavrin-vcd-"));
      try {
        // Downloads go into the folder, for the page's own browser context.
        const session = await page.createCDPSession();
        await session.send("Browser.setDownloadBehavior", {
          behavior: "allow",
          downloadPath: folder,
          eventsEnabled: true,
          ...(page.browserContext().id ? { browserContextId: page.browserContext().id } : {}),
        });
        const name = new Promise((done) => session.on("Browser.downloadWillBegin", (e) => done(e.suggestedFilename)));
        const finished = new Promise((done, failed) =>
          session.on("Browser.downloadProgress", (e) => {
            if (e.state === "completed") done();
            else if (e.state === "canceled") failed(new Error("download canceled"));
          }),
        );
        await click(page, "Save VCD\u2026");
        assert.equal(await name, "timer_blink.vcd");
        await finished;
        const path = join(folder, "timer_blink.vcd");
        const dump = readFileSync(path, "latin1");
        assert.match(dump, /^\$comment tavrin run of \d+ steps \$end\n\$timescale 1 us \$end\n/);
        assert.match(dump, /\$var wire 1 \S+ line_0 \$end/);
        // Port A's wire changes as often as the timeline shows it change.
        const id = /\$var wire 32 (\S+) port_a \$end/.exec(dump)[1];
        const body = dump.slice(dump.indexOf("$dumpvars"));
        const changes = body.split("\n").filter((line) => line.endsWith(` ${id}`));
        const led = (await runLanes(page))["Port A"];
        assert.deepEqual(
          changes.map((line) => parseInt(line.slice(1), 2)),
          led.map((change) => change.value),
        );
        execFileSync("vcd2fst", [path, join(folder, "run.fst")], { stdio: "pipe" });
        assert.match(await note(page), /^Saved the run as timer_blink\.vcd\.$/);
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    }));
});

describe("the run's time", () => {
  // Port A 1, a wait of 200 ms on the delay port, Port A 2.
  const WAIT = "        IOPTU 65537\n        LDAU 1\n        OUT\n        IOPTU 32772\n        LDAU 200\n        OUT\n" +
    "        IOPTU 65537\n        LDAU 2\n        OUT\n        STOP\n";

  test("a delay's wait is real time between its instruction and the next, shown as a mark", () =>
    fixture.withPage(
      async (page) => {
        await click(page, "Timeline");
        await loadFile(page, writeSource("wait.asm", WAIT));
        await programm(page);
        await click(page, "Run");
        await waitForState(page, "idle");
        const lanes = await runLanes(page);
        const [delay] = lanes["Ticks and delays"];
        const [, first, second] = lanes["Port A"];
        assert.deepEqual([first.value, delay.value, second.value], [1, 200, 2]);
        assert.deepEqual([first.step, delay.step, second.step], [3, 6, 9]);
        assert.ok(delay.timeUs >= first.timeUs, "the delay after the first OUT");
        assert.ok(second.timeUs - delay.timeUs >= 200_000, `${delay.timeUs} to ${second.timeUs}`);
        assert.equal(lanes.End.at(-1).step, 10);
      },
      { viewport: { width: 1280, height: 900 } },
    ));
});

describe("a flood of events", () => {
  // An OUT to Port A every third instruction, endlessly.
  const FLOOD = "        IOPTU 65537\nloop:\n        ADDU 1\n        OUT\n        JMP loop\n";

  test("a million OUTs are in the page's timeline, drawn at most two to a pixel, and Stop still answers", () =>
    fixture.withPage(
      async (page) => {
        await click(page, "Timeline");
        await loadFile(page, writeSource("flood.asm", FLOOD));
        await programm(page);
        await click(page, "Run");
        await waitForState(page, "running");
        // Port A's changes in the whole run as the canvas gets them: a few
        // entries a pixel, each dense one counting the changes it stands for.
        const portA = () => {
          const model = window.tavrinTimeline.model();
          const { width } = window.tavrinTimeline.shown();
          const extent = model?.extent();
          if (!extent) return { entries: 0, changes: 0, pixels: width };
          const lane = model.lanes().find((l) => l.name === "Port A");
          const { entries } = model.drawing(lane, extent.firstUs, extent.lastUs + 1, width);
          return { entries: entries.length, changes: entries.reduce((sum, e) => sum + e.changes, 0), pixels: width };
        };
        await page.waitForFunction(`(${portA})().changes >= 1000000`, { timeout: 60_000 });
        const drawn = await page.evaluate(portA);
        assert.ok(drawn.entries <= 2 * drawn.pixels, `${drawn.entries} entries on ${drawn.pixels} pixels`);
        await page.$eval("#stop", (stop) => stop.click());
        await waitForState(page, "idle");
      },
      { viewport: { width: 1280, height: 900 } },
    ));
});
