// Takes the pictures in docs/: web.png, the main window after
// examples/ports.asm has run, with the panels in the views of the desktop's
// screenshot; workbench.png, the whole page with a wrong solution of an
// exercise in the editor, checked, and stepped in the inspector; dark.png, the
// same in the dark colour scheme; phone.png, the first screen of a phone
// after ports.asm has run; and timeline-web.png, the timeline of
// examples/timer_blink.asm on the extended board, run slowed and stopped, with
// the machine put at a moment of it. Build first with scripts/web.sh --build;
// then: node web/screenshot.mjs [PICTURE...] (all of them without a name)
import { join } from "node:path";
import {
  answerDialog,
  byName,
  chooseExample,
  click,
  launch,
  loadFile,
  openPage,
  root,
  selectView,
  serve,
  waitForState,
} from "./tests/support.mjs";

async function showPorts(page) {
  await chooseExample(page, "ports.asm");
  await selectView(page, "Port A", "Leds");
  await selectView(page, "Port B", "7 Segment");
  await selectView(page, "Port C", "7 Segment + Dec2BCD Encoder");
  await selectView(page, "Port D", "Direct");
  await click(page, "Programm");
  await answerDialog(page, "Ok");
  await click(page, "Run");
  await waitForState(page, "idle");
  await page.evaluate(() => document.activeElement?.blur());
}

async function mainWindow(page) {
  await page.setViewport({ width: 680, height: 600 });
  await showPorts(page);
  await page.screenshot({ path: join(root, "docs/web.png") });
}

async function phone(page) {
  await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  await waitForState(page, "idle");
  await showPorts(page);
  await page.screenshot({ path: join(root, "docs/phone.png") });
}

async function workbench(page, picture) {
  await page.setViewport({ width: 1380, height: 1180 });
  await loadFile(page, join(root, "examples/exercises/count_down_wrong.asm"));
  await page.waitForFunction(() => document.querySelector(".editor-text .cm-line")?.textContent);
  await page.waitForSelector('#check-exercises option[value="count_down.toml"]');
  await page.select("#check-exercises", "count_down.toml");
  await page.waitForFunction(() => /^Check /.test(document.querySelector(".check-summary").textContent));
  await click(page, "Check");
  await page.waitForFunction(() => / points$/.test(document.querySelector(".check-summary").textContent));
  await click(page, "Programm");
  await answerDialog(page, "Ok");
  await click(page, "Inspector");
  await page.waitForSelector("#inspector-pane:not([hidden])");
  const pane = await page.$("#inspector-pane");
  const step = await pane.waitForSelector('aria/Step[role="button"]');
  // The first record reads n from port 0: 3.
  await step.click();
  const input = await page.waitForSelector("dialog[open] input");
  await input.evaluate((field) => (field.value = "3"));
  await answerDialog(page, undefined, "OK");
  for (let n = 2; n <= 6; ++n) {
    await step.click();
    await page.waitForFunction(
      (n) => document.querySelector("#inspector-status").textContent.includes(`${n} instructions`),
      {},
      n,
    );
  }
  await page.evaluate(() => document.activeElement?.blur());
  await page.screenshot({ path: join(root, `docs/${picture}`), fullPage: true });
}

async function timeline(page) {
  await page.setViewport({ width: 1180, height: 900 });
  const board = await byName(page, "Board:", "combobox");
  await board.evaluate((s) => {
    s.value = [...s.options].find((o) => o.text === "Extended").value;
    s.dispatchEvent(new Event("change"));
  });
  // The timer ticks in real time: slowed down, the main loop lets it tick
  // every hundred or so steps.
  await click(page, "Inspector");
  await page.select("#inspector-speed", "1000");
  await click(page, "Timeline");
  await chooseExample(page, "timer_blink.asm");
  await click(page, "Programm");
  await answerDialog(page, "Ok");
  await click(page, "Run");
  await waitForState(page, "running");
  await page.waitForFunction(
    () => {
      const model = window.tavrinTimeline.model();
      const lane = model?.lanes().find((l) => l.name === "Port A");
      const end = model?.extent()?.lastUs ?? 0;
      return lane !== undefined && model.drawing(lane, 0, end + 1, end + 1).entries.length > 12;
    },
    { timeout: 60_000 },
  );
  await page.$eval("#stop", (stop) => stop.click());
  await waitForState(page, "idle");
  await click(page, "Close the inspector");
  // The machine put at a moment two thirds into the run.
  const pane = await page.$("#timeline-pane");
  const canvas = await page.$(".timeline-canvas");
  await canvas.evaluate((c) => c.scrollIntoView({ block: "center" }));
  const box = await canvas.boundingBox();
  await page.mouse.click(box.x + box.width * 0.66, box.y + box.height / 2);
  await page.waitForFunction(() => /^The machine is at step/.test(document.querySelector(".timeline-note").textContent));
  await page.evaluate(() => document.activeElement?.blur());
  await pane.screenshot({ path: join(root, "docs/timeline-web.png") });
}

const PICTURES = {
  "web.png": mainWindow,
  "workbench.png": (page) => workbench(page, "workbench.png"),
  "dark.png": async (page) => {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await workbench(page, "dark.png");
  },
  "phone.png": phone,
  "timeline-web.png": timeline,
};
const wanted = process.argv.slice(2);
for (const name of wanted) if (!(name in PICTURES)) throw new Error(`no picture ${name}: ${Object.keys(PICTURES)}`);

const server = await serve();
const browser = await launch();
try {
  for (const [name, take] of Object.entries(PICTURES)) {
    if (wanted.length > 0 && !wanted.includes(name)) continue;
    const page = await openPage(browser, server.url);
    await take(page);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
