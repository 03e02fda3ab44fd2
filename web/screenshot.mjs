// Takes the pictures in docs/: web.png, the main window after
// examples/ports.asm has run, with the panels in the views of the desktop's
// screenshot; workbench.png, the whole page with a wrong solution of an
// exercise in the editor, checked, and stepped in the inspector; dark.png, the
// same in the dark colour scheme; and phone.png, the first screen of a phone
// after ports.asm has run. Build first with scripts/web.sh --build; then:
// node web/screenshot.mjs
import { join } from "node:path";
import {
  answerDialog,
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

const server = await serve();
const browser = await launch();
try {
  const first = await openPage(browser, server.url);
  await mainWindow(first);
  await first.close();
  const second = await openPage(browser, server.url);
  await workbench(second, "workbench.png");
  await second.close();
  const dark = await openPage(browser, server.url);
  await dark.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  await workbench(dark, "dark.png");
  await dark.close();
  await phone(await openPage(browser, server.url));
} finally {
  await browser.close();
  await server.close();
}
