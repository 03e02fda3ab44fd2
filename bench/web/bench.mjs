// The browser edition's speed and size, in one run, in headless Chromium:
//  - the counting loop (LDAD, ADDU, STAD, CMPU, JNZ) in the page's worker
//    against the native tavrin-run on this machine,
//  - the same loop with the inspector shown (refreshed at frame rate) against
//    hidden,
//  - a flood of OUTs to Port A (in the "Leds" view): OUTs per second, and the
//    frames per second the page paints meanwhile,
//  - Stop during that flood: from the click to the idle buttons,
//  - the same flood with the timeline shown: frames painted and Stop,
//  - a 1 ms timer on the extended board: ticks taken per second, and Stop
//    while it ticks,
//  - time to interactive and every byte the page loads, from a local server.
// Usage: node bench/web/bench.mjs [--native PATH] [--turns N] [--rounds R] [--flood-seconds S]
// Build first: scripts/web.sh --build, and a native tavrin-run (scripts/run.sh
// or scripts/test.sh build one).
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import {
  answerDialog,
  click,
  launch,
  loadFile,
  root,
  selectView,
  serve,
  waitForState,
  writeSource,
} from "../../web/tests/support.mjs";

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}

const turns = Number(option("--turns", "50000000"));
const floodSeconds = Number(option("--flood-seconds", "3"));
const rounds = Number(option("--rounds", "3"));
const native =
  option("--native") ??
  ["build/release", "build/test-release", "build/native", "build/bench"]
    .map((dir) => join(root, dir, "cli/tavrin-run"))
    .find((path) => existsSync(path));

const COUNT = `n = 0\nloop:\n        LDAD n\n        ADDU 1\n        STAD n\n        CMPU ${turns}\n        JNZ loop\n`;
const FLOOD = "        IOPTU 65537\nloop:\n        ADDU 1\n        OUT\n        JMP loop\n";
const instructions = 5 * turns + 1;
// The timer every 1 ms on line 0; its handler counts the ticks on Port A.
const TICKS =
  "ticks = 0\n        JMP main\n        JMP on_tick\nmain:\n" +
  "        LDAU 0\n        IOPTU 32774\n        OUT\n        LDAU 1\n        IOPTU 32775\n        OUT\n" +
  "        IOPTU 32777\n        OUT\nloop:\n        JMP loop\non_tick:\n        PUSH\n" +
  "        LDAD ticks\n        ADDU 1\n        STAD ticks\n        IOPTU 65537\n        OUT\n" +
  "        POP\n        RETN $FFFFFFFF\n";

// Milliseconds from a click on Run to the idle buttons, measured in the page,
// and how often the inspector's status changed meanwhile.
function timeRun(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const run = [...document.querySelectorAll("button")].find((b) => b.textContent === "Run");
        const status = document.querySelector("#inspector-status");
        let refreshes = 0;
        const counter = new MutationObserver(() => ++refreshes);
        counter.observe(status, { childList: true, characterData: true, subtree: true });
        let started = 0;
        const watch = new MutationObserver(() => {
          if (document.body.dataset.state === "idle") {
            watch.disconnect();
            counter.disconnect();
            resolve({ ms: performance.now() - started, refreshes });
          }
        });
        watch.observe(document.body, { attributes: true });
        started = performance.now();
        run.click();
      }),
  );
}

const server = await serve();
const browser = await launch();
const results = [];
const report = (what, value, target, ok) => {
  results.push({ what, value, target, ok });
  console.log(`${ok === undefined ? "  " : ok ? "ok" : "NO"}  ${what}: ${value}${target ? `  (target ${target})` : ""}`);
};

try {
  // Time to interactive and bytes: a cold page, the panels built and the
  // buttons enabled, counted from the start of the navigation.
  const page = await browser.newPage();
  await page.setViewport({ width: 680, height: 640 });
  await page.setCacheEnabled(false);
  server.resetBytes();
  await page.goto(server.url, { waitUntil: "load" });
  await waitForState(page, "idle");
  // The page marks the moment its panels and buttons are ready.
  const interactiveMs = await page.evaluate(
    () => performance.getEntriesByName("tavrin-interactive")[0].startTime,
  );
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
  const bytes = server.bytesSent();
  report("time to interactive", `${interactiveMs.toFixed(0)} ms`, "<= 1000 ms", interactiveMs <= 1000);
  report("bytes the page loads", `${(bytes / 1024).toFixed(1)} KiB`, "< 1.2 MiB", bytes < 1.2 * 1024 * 1024);

  // The counting loop in the worker, from the click on Run to the idle
  // buttons, and in the native runner; alternating, best of `rounds` each, as
  // other work on the machine slows single runs.
  await loadFile(page, writeSource("count.asm", COUNT));
  const countFile = writeSource("count.asm", COUNT);
  let workerMs = Infinity;
  let nativeMs = Infinity;
  for (let round = 0; round < rounds; ++round) {
    await click(page, "Programm");
    await answerDialog(page, "Ok");
    workerMs = Math.min(workerMs, (await timeRun(page)).ms);
    if (native) {
      const started = performance.now();
      execFileSync(native, ["--no-delay", countFile], { stdio: "ignore" });
      nativeMs = Math.min(nativeMs, performance.now() - started);
    }
  }
  const workerRate = instructions / (workerMs / 1000);
  report("counting loop in the worker", `${(workerRate / 1e6).toFixed(1)} M instructions/s (${workerMs.toFixed(0)} ms)`);
  if (native) {
    const nativeRate = instructions / (nativeMs / 1000);
    report("counting loop in native tavrin-run", `${(nativeRate / 1e6).toFixed(1)} M instructions/s (${nativeMs.toFixed(0)} ms)`);
    const ratio = workerRate / nativeRate;
    report("worker / native", `${ratio.toFixed(2)}x`, ">= 0.3x", ratio >= 0.3);
  } else {
    console.log("    (no native tavrin-run found: build one, or name it with --native PATH)");
  }

  // The same loop with the inspector shown, which asks the worker for a copy
  // of the machine every frame, against hidden; alternating, best of each.
  const inspectorShown = () => page.$eval("#inspector-pane", (p) => !p.hidden);
  let hiddenMs = Infinity;
  let shownMs = Infinity;
  let refreshRate = 0;
  for (let round = 0; round < rounds; ++round) {
    for (const show of [false, true]) {
      if ((await inspectorShown()) !== show) await click(page, "Inspector");
      await click(page, "Programm");
      await answerDialog(page, "Ok");
      const { ms, refreshes } = await timeRun(page);
      if (show) {
        if (ms < shownMs) refreshRate = refreshes / (ms / 1000);
        shownMs = Math.min(shownMs, ms);
      } else {
        hiddenMs = Math.min(hiddenMs, ms);
      }
    }
  }
  if (await inspectorShown()) await click(page, "Inspector");
  const shownRatio = hiddenMs / shownMs;
  report(
    "counting loop with the inspector shown",
    `${((instructions / (shownMs / 1000)) / 1e6).toFixed(1)} M instructions/s (${shownMs.toFixed(0)} ms) against ` +
      `${((instructions / (hiddenMs / 1000)) / 1e6).toFixed(1)} M hidden (${hiddenMs.toFixed(0)} ms): ` +
      `${(shownRatio * 100).toFixed(1)} %, ${refreshRate.toFixed(1)} refreshes per second`,
    ">= 90 %",
    shownRatio >= 0.9,
  );

  // The flood: OUTs per second from the count the program reached, and the
  // frames and LED pictures the page painted meanwhile.
  await loadFile(page, writeSource("flood.asm", FLOOD));
  await click(page, "Programm");
  await answerDialog(page, "Ok");
  await selectView(page, "Port A", "Leds");
  await page.waitForSelector('aria/Port A display[role="image"]');
  const flood = await page.evaluate((seconds) => {
    return new Promise((resolve) => {
      const canvas = document.querySelector('canvas[aria-label="Port A display"]');
      const button = (name) => [...document.querySelectorAll("button")].find((b) => b.textContent === name);
      let frames = 0;
      let pictures = 0;
      let last = "";
      let started = 0;
      const frame = (now) => {
        frames += 1;
        const picture = canvas.toDataURL();
        if (picture !== last) pictures += 1;
        last = picture;
        if (now - started < seconds * 1000) {
          requestAnimationFrame(frame);
          return;
        }
        const elapsed = performance.now() - started;
        const stopClicked = performance.now();
        new MutationObserver(() => {
          if (document.body.dataset.state === "idle") {
            resolve({ frames, pictures, stopMs: performance.now() - stopClicked, elapsed: performance.now() - started, runMs: elapsed });
          }
        }).observe(document.body, { attributes: true });
        button("Stop").click();
      };
      started = performance.now();
      button("Run").click();
      requestAnimationFrame(frame);
    });
  }, floodSeconds);
  // The count the program reached is Port A's value: shown in "Direct".
  await selectView(page, "Port A", "Direct");
  const field = await page.waitForSelector('aria/Port A value[role="textbox"]');
  await page.waitForFunction((f) => f.value !== "", {}, field);
  const outs = Number(await field.evaluate((f) => f.value)) >>> 0;
  const outRate = outs / (flood.elapsed / 1000);
  const fps = flood.frames / (flood.runMs / 1000);
  report("OUT flood to Port A", `${(outRate / 1e6).toFixed(2)} M OUTs/s`, ">= 1 M/s", outRate >= 1e6);
  report("frames painted during the flood", `${fps.toFixed(1)} per second, ${(flood.pictures / (flood.runMs / 1000)).toFixed(1)} new LED pictures per second`, ">= 20 fps", fps >= 20);
  report("Stop during the flood", `${flood.stopMs.toFixed(1)} ms from the click to the idle buttons`, "<= 100 ms", flood.stopMs <= 100);

  // The flood again with the timeline shown: its model takes the run's events
  // as the worker posts them (millions a second, thinned to what the record
  // keeps) and the canvas is painted from it at frame rate.
  await click(page, "Timeline");
  await page.waitForSelector("#timeline-pane:not([hidden]) .timeline-row");
  await click(page, "Programm");
  await answerDialog(page, "Ok");
  const timelineFlood = await page.evaluate((seconds) => {
    return new Promise((resolve) => {
      const button = (name) => [...document.querySelectorAll("button")].find((b) => b.textContent === name);
      let frames = 0;
      let started = 0;
      const frame = (now) => {
        frames += 1;
        if (now - started < seconds * 1000) {
          requestAnimationFrame(frame);
          return;
        }
        const runMs = performance.now() - started;
        const stopClicked = performance.now();
        new MutationObserver(() => {
          if (document.body.dataset.state === "idle") {
            const model = window.tavrinTimeline.model();
            const extent = model.extent();
            const lane = model.lanes().find((l) => l.name === "Port A");
            const drawing = model.drawing(lane, extent.firstUs, extent.lastUs + 1, 1000);
            const changes = drawing.entries.reduce((sum, e) => sum + e.changes, 0);
            resolve({ frames, runMs, stopMs: performance.now() - stopClicked, changes });
          }
        }).observe(document.body, { attributes: true });
        button("Stop").click();
      };
      started = performance.now();
      button("Run").click();
      requestAnimationFrame(frame);
    });
  }, floodSeconds);
  const timelineFps = timelineFlood.frames / (timelineFlood.runMs / 1000);
  report(
    "frames painted during the flood with the timeline shown",
    `${timelineFps.toFixed(1)} per second, ${(timelineFlood.changes / 1e6).toFixed(2)} M of Port A's changes on the page at the end`,
    ">= 20 fps",
    timelineFps >= 20,
  );
  report(
    "Stop during the flood with the timeline shown",
    `${timelineFlood.stopMs.toFixed(1)} ms from the click to the idle buttons`,
    "<= 100 ms",
    timelineFlood.stopMs <= 100,
  );
  await click(page, "Timeline");

  // A 1 ms timer: the ticks its handler counted, and Stop while it ticks.
  await page.evaluate(() => {
    const board = document.querySelector("#board");
    board.value = [...board.options].find((o) => o.text === "Extended").value;
    board.dispatchEvent(new Event("change"));
  });
  await loadFile(page, writeSource("ticks.asm", TICKS));
  await click(page, "Programm");
  await answerDialog(page, "Ok");
  const timer = await page.evaluate((seconds) => {
    return new Promise((resolve) => {
      const button = (name) => [...document.querySelectorAll("button")].find((b) => b.textContent === name);
      const started = performance.now();
      button("Run").click();
      setTimeout(() => {
        const runMs = performance.now() - started;
        const stopClicked = performance.now();
        new MutationObserver(() => {
          if (document.body.dataset.state === "idle") resolve({ runMs, stopMs: performance.now() - stopClicked });
        }).observe(document.body, { attributes: true });
        button("Stop").click();
      }, seconds * 1000);
    });
  }, floodSeconds);
  await page.waitForFunction((f) => f.value !== "", {}, field);
  const ticks = Number(await field.evaluate((f) => f.value));
  const tickRate = ticks / (timer.runMs / 1000);
  report("1 ms timer on the extended board", `${tickRate.toFixed(0)} ticks taken per second`, ">= 800/s", tickRate >= 800);
  report("Stop while the timer ticks", `${timer.stopMs.toFixed(1)} ms from the click to the idle buttons`, "<= 100 ms", timer.stopMs <= 100);
} finally {
  await browser.close();
  await server.close();
}

const failed = results.filter((r) => r.ok === false).length;
console.log(failed === 0 ? "All targets met." : `${failed} target(s) missed.`);
